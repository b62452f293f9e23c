#pragma once
// What the pass-through's tests through the library share: a root object's GetSQLResult as a caller
// pushes it, and the cases of a table of texts with the values, errors and read-backs they must give.
#include "ByNameProva.h"
#include "fixtures/AnotherProgram.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <string>

namespace passthroughtest {

using bynametest::Object;
using bynametest::Text;
using bynametest::TextOutcome;

// A case of the table of what a caller may send: the packet's v (nullptr: the text fails with
// `error`, nothing of it run), then, when `readBack` is set, a query whose v must be `read`.
struct TableCase {
    std::string sql;
    const char* value;
    std::string error;
    std::string readBack = {};
    const char* read = nullptr;
};

class PassThroughByName : public bynametest::LibraryByName {
protected:
    static TextOutcome Sql(const Object& root, const std::string& sql) {
        return bynametest::WithText(root.Invoke("GetSQLResult", DISPATCH_METHOD, {Text(sql)}));
    }
    // A statement that must be refused (or fail) with a description holding `what`.
    static void ExpectRefused(const Object& root, const std::string& sql, const std::string& what) {
        const TextOutcome o = Sql(root, sql);
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << sql;
        EXPECT_EQ(o.scode, E_UNEXPECTED) << sql;
        EXPECT_NE(o.description.find(what), std::string::npos) << sql << ": " << o.description;
        EXPECT_EQ(o.text, "") << sql;
    }
    // A statement that must answer with a packet holding `row`.
    static void ExpectAnswer(const Object& root, const std::string& sql, const std::string& row) {
        const TextOutcome o = Sql(root, sql);
        EXPECT_EQ(o.hr, S_OK) << sql << ": " << o.description;
        EXPECT_NE(o.text.find(row), std::string::npos) << sql << ": " << o.text;
    }
    // A statement whose packet's one row holds v = `value` (nullptr: it fails with a description
    // holding `error`; "": v is NULL).
    static void ExpectValueOrError(const Object& root, const std::string& sql, const char* value,
                                   const char* error) {
        const TextOutcome o = Sql(root, sql);
        if (value != nullptr) {
            EXPECT_EQ(o.hr, S_OK) << sql << ": " << o.description;
            const std::string row = *value ? std::string("<ROW v=\"") + value + "\"/>" : "<ROW/>";
            EXPECT_NE(o.text.find("<ROWDATA>" + row + "</ROWDATA>"), std::string::npos)
                << sql << ": " << o.text;
        } else {
            EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << sql << ": " << o.text;
            EXPECT_NE(o.description.find(error), std::string::npos) << sql << ": " << o.description;
        }
    }
    // The cases of a table (TableCase), each run and its read-back query then, when it has one: a
    // case with a value or an error gives it, one with neither succeeds; `after` runs after each.
    template <class Cases>
    static void RunCases(const Object& root, const Cases& cases, const std::string& after = "") {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql.substr(0, 200));
            if (c.value != nullptr || !c.error.empty())
                ExpectValueOrError(root, c.sql, c.value, c.error.c_str());
            else
                EXPECT_EQ(Sql(root, c.sql).hr, S_OK) << Sql(root, c.sql).description;
            if (!c.readBack.empty()) ExpectValueOrError(root, c.readBack, c.read, nullptr);
            if (!after.empty()) Sql(root, after);
        }
    }
    // A root object connected to a demo database of its own.
    Object RootOnAnotherDatabase() {
        data::sqlite::ApplyDataFolder(other_.Connection(), fixtures::SchemaFolder() + "/demo");
        other_.Disconnect();
        return RootOn(other_);
    }

    rtl_test::ScratchFolder folder_;
    fixtures::TestDatabase other_;
};

} // namespace passthroughtest
