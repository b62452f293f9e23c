// The statement without a result set (the data side of TSQLW9) on both ways
// to reach a database: the embedded SQLite backend and the ODBC backend over
// the SQLite ODBC driver. A plain statement writes its rows and reports how
// many it touched; a failing one raises the database's text and writes nothing.
#include "platform/data/SqlStatement.h"
#include "odbc/OdbcProva.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class Path> class SqlStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = scratch_.File("statement.db");
        odbc_test::CreateEmptyDatabase(file_);
        db_.Params() = Path::Params(file_);
        db_.Open();
        db_.ExecSQL("CREATE TABLE t_row (c_code VARCHAR(10) NOT NULL PRIMARY KEY, ds_name VARCHAR(40), "
                    "n_qty INTEGER)");
        statement_.SetConnection(&db_);
    }

    // Runs text with its parameters set by setParams; returns the rows affected.
    template <class Set> int64_t Run(const std::string& text, Set setParams) {
        statement_.SQL.SetText(text);
        setParams(statement_);
        statement_.Execute();
        return statement_.RowsAffected();
    }
    int64_t Run(const std::string& text) {
        return Run(text, [](data::SqlStatement&) {});
    }

    // "code:name:qty" of every row, by code.
    std::vector<std::string> Rows() {
        data::Query q;
        q.SetConnection(&db_);
        q.SQL.SetText("SELECT c_code, ds_name, n_qty FROM t_row ORDER BY c_code");
        q.Open();
        std::vector<std::string> out;
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.Fields(0)->AsString() + ":" +
                          (q.Fields(1)->IsNull() ? std::string("<null>") : q.Fields(1)->AsString()) + ":" +
                          q.Fields(2)->AsString());
        return out;
    }

    rtl_test::ScratchFolder scratch_;
    std::string file_;
    data::Connection db_;
    data::SqlStatement statement_;
};

using Paths = ::testing::Types<odbc_test::NativeSqlite, odbc_test::OdbcSqlite>;
class PathNames {
public:
    template <class T> static std::string GetName(int) { return T::kName[0] == 'n' ? "Native" : "Odbc"; }
};
TYPED_TEST_SUITE(SqlStatementTest, Paths, PathNames);

TYPED_TEST(SqlStatementTest, WritesRowsAndReportsTheRowsAffected) {
    EXPECT_EQ(this->Run("INSERT INTO t_row (c_code, ds_name, n_qty) VALUES (:c, :ds_name, :n)",
                        [](data::SqlStatement& s) {
                            ASSERT_EQ(s.ParamCount(), 3);
                            s.ParamByName("c")->SetAsAnsiString("A");
                            s.ParamByName("ds_name")->SetAsAnsiString("first");
                            s.ParamByName("n")->SetAsInteger(3);
                        }),
              1);
    // A repeated name takes one value; a cleared parameter goes as NULL.
    EXPECT_EQ(this->Run("INSERT INTO t_row (c_code, ds_name, n_qty) VALUES (:c, :ds, :n), ('BX', :ds, :n)",
                        [](data::SqlStatement& s) {
                            ASSERT_EQ(s.ParamCount(), 3);
                            s.ParamByName("c")->SetAsAnsiString("B");
                            s.ParamByName("ds")->SetAsAnsiString("");
                            s.ParamByName("ds")->Clear();
                            s.ParamByName("n")->SetAsInteger(7);
                        }),
              2);
    EXPECT_EQ(this->Rows(), (std::vector<std::string>{"A:first:3", "B:<null>:7", "BX:<null>:7"}));

    struct Case {
        const char* text;
        int64_t affected;
        std::vector<std::string> rows;
    } cases[] = {
        {"UPDATE t_row SET n_qty = n_qty + 1 WHERE c_code LIKE 'B%'",
         2,
         {"A:first:3", "B:<null>:8", "BX:<null>:8"}},
        {"UPDATE t_row SET n_qty = 0 WHERE c_code = 'none'", 0, {"A:first:3", "B:<null>:8", "BX:<null>:8"}},
        {"DELETE FROM t_row WHERE n_qty = 8", 2, {"A:first:3"}},
        {"DELETE FROM t_row WHERE n_qty = 8", 0, {"A:first:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const uint64_t before = this->db_.StatementCount();
        EXPECT_EQ(this->Run(c.text), c.affected);
        EXPECT_EQ(this->db_.StatementCount(), before + 1); // one statement sent
        EXPECT_EQ(this->Rows(), c.rows);
    }
}

TYPED_TEST(SqlStatementTest, FailureRaisesTheDatabaseTextAndWritesNothing) {
    this->Run("INSERT INTO t_row (c_code, n_qty) VALUES ('A', 1)");
    ASSERT_EQ(this->statement_.RowsAffected(), 1);
    struct Case {
        const char* text;
        const char* mentions; // part of the database's own text
    } cases[] = {
        {"INSERT INTO t_missing (c_code) VALUES ('B')", "t_missing"},
        {"INSERT INTO t_row (c_code, n_qty) VALUES ('B', 2), ('A', 3)", "t_row"},
        {"INSERT INTO t_row (c_code, n_qty) VALUES (NULL, 2)", "c_code"},
        {"UPDATE t_row SET n_qty = WHERE", "syntax"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            this->Run(c.text);
            ADD_FAILURE() << "no error";
        } catch (const data::EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        // No stale count of an earlier statement is left behind.
        EXPECT_EQ(this->statement_.RowsAffected(), -1);
        EXPECT_EQ(this->Rows(), (std::vector<std::string>{"A:<null>:1"}));
    }
}

TEST(SqlStatement, WithoutConnectionRaises) {
    data::SqlStatement statement;
    statement.SQL.SetText("DELETE FROM t_row");
    EXPECT_THROW(statement.Execute(), data::EDatasetError);
    EXPECT_EQ(statement.RowsAffected(), -1);
}

} // namespace
