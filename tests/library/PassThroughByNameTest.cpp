// The SQL pass-through (GetSQLResult) pushed as a caller would push it, end to end through the
// library loaded with dlopen: statements that would reach another file by a name the engine
// computes, take or give the address of the engine's code, change a setting of the whole process
// or gather rows without end are refused or stopped, with an error that names what stopped them;
// the session and the other root objects of the process go on.
#include "ByNameProva.h"
#include "fixtures/AnotherProgram.h"
#include "fixtures/TextFiles.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

using bynametest::Object;
using bynametest::Text;
using bynametest::TextOutcome;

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
    // A root object connected to a demo database of its own.
    Object RootOnAnotherDatabase() {
        data::sqlite::ApplyDataFolder(other_.Connection(), fixtures::SchemaFolder() + "/demo");
        other_.Disconnect();
        return RootOn(other_);
    }

    rtl_test::ScratchFolder folder_;
    fixtures::TestDatabase other_;
};

// Another program's SQLite file (and the session's own auxiliary file) attached by a name the
// engine computes is refused as a literal name is: nothing of it is read, written or made.
TEST_F(PassThroughByName, AFileAttachedByANameTheEngineComputesIsRefused) {
    const std::string secret = folder_.File("altro.db");
    fixtures::WriteAsAnotherProgram(secret,
                                    "CREATE TABLE secret (x); INSERT INTO secret VALUES ('riservato');");
    const std::string bytes = fixtures::ReadFile(secret);
    const std::string stem = secret.substr(0, secret.size() - 3);
    const std::string nowhere = folder_.File("nuovo");
    const std::pair<const char*, std::string> attaches[] = {
        {"a name joined from two texts", "ATTACH '" + stem + "' || '.db' AS e"},
        {"a URI name by an expression", "ATTACH 'file:" + secret + "?mode=ro' || '' AS e"},
        {"the session's own auxiliary file again", "ATTACH '" + db_.Path() + "-aux' || '' AS e"},
        {"a file that is not there", "ATTACH '" + nowhere + "' || '.db' AS e"},
        {"VACUUM INTO a computed name", "VACUUM INTO '" + nowhere + "' || '.db'"},
    };
    for (const auto& [what, attach] : attaches) {
        SCOPED_TRACE(what);
        ExpectRefused(root_, attach, "ATTACH (or VACUUM INTO) of a file permission denied");
        ExpectRefused(root_, "SELECT x FROM e.secret", "e.secret");
        ExpectRefused(root_, "CREATE TABLE e.planted (y)", "unknown database e");
        EXPECT_EQ(fixtures::ReadFile(secret), bytes);
        EXPECT_FALSE(std::filesystem::exists(nowhere + ".db"));
    }
    ExpectAnswer(root_, "SELECT COUNT(*) AS n FROM tab_numeratori", "<ROW n=");
}

// fts3_tokenizer hands out the address of a tokenizer's code and, with a second argument, takes
// any bytes as one, which a full-text table then calls: it is refused in every statement, a stored
// view's too, and the host goes on.
TEST_F(PassThroughByName, NoStatementTakesOrGivesTheAddressOfTheEnginesCode) {
    const char* const calls[] = {
        "SELECT hex(fts3_tokenizer('simple')) AS h",
        "SELECT fts3_tokenizer('evil', X'4141414141414141') AS h",
        "SELECT upper(FTS3_TOKENIZER('porter')) AS h",
    };
    for (const char* call : calls)
        ExpectRefused(root_, call, "function fts3_tokenizer permission denied");
    // No tokenizer of that name was registered: the table cannot be made, and nothing is called.
    ExpectRefused(root_, "CREATE VIRTUAL TABLE temp.t USING fts3(tokenize=evil)", "evil");
    // A view stored in the database by another program calls it when it is read.
    fixtures::WriteAsAnotherProgram(db_.Path(),
                                    "CREATE VIEW v_tok AS SELECT hex(fts3_tokenizer('simple')) AS h");
    ExpectRefused(root_, "SELECT h FROM v_tok", "fts3_tokenizer");
    ExpectAnswer(root_, "SELECT 1 AS uno", "<ROW uno=\"1\"/>");
}

// The settings of the whole process and the connection's own wait for a lock are refused by name
// when set, and read as before; another root object, on another database, goes on.
TEST_F(PassThroughByName, NoStatementChangesASettingOfTheWholeProcessOrTheWaitForALock) {
    Object other = RootOnAnotherDatabase();
    const std::pair<const char*, const char*> settings[] = {
        {"hard_heap_limit", "1000000"},  {"soft_heap_limit", "1000000"}, {"temp_store_directory", "'/'"},
        {"data_store_directory", "'/'"}, {"busy_timeout", "1"},          {"main.busy_timeout", "1"},
    };
    for (const auto& [name, value] : settings) {
        SCOPED_TRACE(name);
        const std::string setting = std::string(name).substr(std::string(name).find('.') + 1);
        ExpectRefused(root_, std::string("PRAGMA ") + name + " = " + value,
                      "PRAGMA " + setting + " permission denied");
        ExpectRefused(root_, std::string("PRAGMA ") + name + "(" + value + ")",
                      "PRAGMA " + setting + " permission denied");
        EXPECT_EQ(Sql(root_, std::string("PRAGMA ") + name).hr, S_OK);
        ExpectAnswer(other, "SELECT COUNT(*) AS n FROM art_gestionali WHERE c_articolo = 'BASE60'",
                     "<ROW n=\"2\"/>");
    }
    // Unset, the process's settings read as they always were.
    ExpectAnswer(root_, "PRAGMA hard_heap_limit", "<ROW hard_heap_limit=\"0\"/>");
    ExpectAnswer(root_, "PRAGMA soft_heap_limit", "<ROW soft_heap_limit=\"0\"/>");
    // Settings of the connection alone are taken as before.
    ExpectAnswer(root_, "PRAGMA cache_size = -4000", "");
    ExpectAnswer(root_, "PRAGMA cache_size", "<ROW cache_size=\"-4000\"/>");
}

// A statement whose rows the engine gathers without end is stopped once the memory the engine
// took for it passes the cap, named in the error; the session's next statement and another root
// object's statements are answered.
TEST_F(PassThroughByName, AStatementPastTheMemoryCapIsStoppedAndTheSessionGoesOn) {
    rtl_test::ScopedEnv cap("KELO_STATEMENT_MEMORY_MB", "64");
    Object root = RootOn(db_);
    Object other = RootOnAnotherDatabase();
    const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                "SELECT x, randomblob(1000) AS b FROM c ORDER BY random()";
    for (int round = 0; round < 2; ++round) {
        ExpectRefused(root, endless,
                      "passed the cap of 64 MB a statement may take (KELO_STATEMENT_MEMORY_MB)");
        ExpectAnswer(root, "SELECT COUNT(*) AS n FROM art_gestionali WHERE c_articolo = 'BASE60'",
                     "<ROW n=\"2\"/>");
        ExpectAnswer(other, "SELECT COUNT(*) AS n FROM art_gestionali WHERE c_articolo = 'BASE60'",
                     "<ROW n=\"2\"/>");
    }
    // A sort well within the cap is answered whole.
    ExpectAnswer(root,
                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 20000) "
                 "SELECT COUNT(*) AS n FROM (SELECT x, randomblob(1000) AS b FROM c ORDER BY random())",
                 "<ROW n=\"20000\"/>");
}

// The T-SQL a caller writes gives on the embedded engine the value SQL Server gives, or fails with
// an error, never another value: texts joined with "+", ROUND to tens, a DECIMAL column divided by
// a whole number, CAST and CONVERT to a date dropping the time, DATEDIFF counting the boundaries
// it crosses, dates written without seconds, ISNULL in the type of its first argument, the errors
// SQL Server raises, a decimal written as a text with its digits; what the README says the engine
// refuses fails naming it.
TEST_F(PassThroughByName, TSqlGivesSqlServersValueOrAnError) {
    const struct {
        const char* sql;
        const char* value; // the packet's v, or nullptr when the statement fails
        const char* error; // what the failure's description holds
    } cases[] = {
        {"SELECT 'ab'+'cd' AS v", "abcd", nullptr},
        {"SELECT c_articolo+'-'+c_griglia_varianti AS v FROM art_generali WHERE c_articolo = 'BASE60'",
         "BASE60-BASI", nullptr},
        {"SELECT 'N'+CAST(12 AS VARCHAR) AS v", "N12", nullptr},
        {"SELECT COUNT(DISTINCT c_articolo+'') AS v FROM art_generali", "17", nullptr},
        {"SELECT 1 + 2 * 3 - 4 / 2 AS v", "5", nullptr},
        {"SELECT '5' + 1 AS v", "6", nullptr},
        {"SELECT 'a' + 1 AS v", nullptr,
         "Conversion failed when converting the varchar value 'a' to data type int."},
        {"SELECT NULL + 'a' AS v", "", nullptr},
        {"SELECT DATEDIFF(day, '2026-12-16', CAST('2026-12-16 10:00' AS DATETIME) + 2) AS v", "2", nullptr},
        {"SELECT ROUND(123.456,-1) AS v", "120", nullptr},
        {"SELECT ROUND(125,-1) AS v", "130", nullptr},
        {"SELECT ROUND(-125,-1) AS v", "-130", nullptr},
        {"SELECT ROUND(2.345, 2) AS v", "2.35", nullptr},
        {"SELECT n_dim_1/7 AS v FROM schede_tecniche WHERE c_scheda = '00000001'", "85.7142857142857",
         nullptr},
        {"SELECT 7/2 AS v", "3", nullptr},
        {"SELECT 7.0/2 AS v", "3.5", nullptr},
        {"SELECT CAST(CAST('2026-12-16 10:30' AS DATETIME) AS DATE) AS v", "20261216T00:00:00000", nullptr},
        {"SELECT CONVERT(date, '2026-12-16 10:30:15') AS v", "20261216T00:00:00000", nullptr},
        {"SELECT CONVERT(varchar(8), CAST(GETDATE() AS DATE), 108) AS v", "00:00:00", nullptr},
        {"SELECT DATEDIFF(hour, '2026-12-16 10:59:00', '2026-12-16 11:01:00') AS v", "1", nullptr},
        {"SELECT DATEDIFF(minute, '2026-12-16 10:59:59', '2026-12-16 11:00:00') AS v", "1", nullptr},
        {"SELECT DATEDIFF(second, '2026-12-16 10:59:59.999', '2026-12-16 11:00:00') AS v", "1", nullptr},
        {"SELECT DATEDIFF(week, '2026-12-19', '2026-12-20') AS v", "1", nullptr}, // Saturday, Sunday
        {"SELECT DATEDIFF(week, '2026-12-20', '2026-12-26') AS v", "0", nullptr}, // Sunday, Saturday
        {"SELECT DATEDIFF(month, '2026-01-31', '2026-02-01') AS v", "1", nullptr},
        {"SELECT DATEADD(minute, 30, '2026-12-16 10:00') AS v", "20261216T10:30:00000", nullptr},
        {"SELECT DATEADD(hour, -1, '20261216 00:30') AS v", "20261215T23:30:00000", nullptr},
        {"SELECT DATEDIFF(minute, '20261216 10:00', '2026-12-16 10:30') AS v", "30", nullptr},
        {"SELECT DATEADD(day, 1, 'domani') AS v", nullptr,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT ISNULL(CAST(NULL AS VARCHAR(2)),'abcdef') AS v", "ab", nullptr},
        {"SELECT ISNULL(CAST(NULL AS INT),2.5) AS v", "2", nullptr},
        {"SELECT ISNULL(CONVERT(int, NULL), 2.5) AS v", "2", nullptr},
        {"SELECT CAST('12a' AS INT) AS v", nullptr,
         "Conversion failed when converting the varchar value '12a' to data type int."},
        {"SELECT CAST(' -12 ' AS INT) AS v", "-12", nullptr},
        {"SELECT CAST(3000000000 AS INT) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT 1/0 AS v", nullptr, "Divide by zero error encountered."},
        {"SELECT 1.5/0.0 AS v", nullptr, "Divide by zero error encountered."},
        {"SELECT CAST(1e20 AS BIGINT) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT CAST(12.50 AS VARCHAR) AS v", "12.50", nullptr},
        {"SELECT CONVERT(varchar(10), -0012.500) AS v", "-12.500", nullptr},
        {"SELECT CAST('abcdef' AS VARCHAR(2)) AS v", "ab", nullptr},
        {"SELECT TOP 1 WITH TIES c_articolo AS v FROM art_generali ORDER BY c_articolo", nullptr,
         "TOP ... WITH TIES is not run by the embedded database engine."},
        {"SELECT TOP 50 PERCENT c_articolo AS v FROM art_generali", nullptr,
         "TOP ... PERCENT is not run by the embedded database engine."},
        {"SELECT DATALENGTH('ab') AS v", nullptr,
         "'DATALENGTH' is not a recognized built-in function name: the embedded database engine does not run "
         "it."},
        {"SELECT STR(1.5) AS v", nullptr, "'STR' is not a recognized built-in function name"},
        {"SELECT DATENAME(month, '2026-12-16') AS v", nullptr,
         "'datename' is not a recognized built-in function name"},
    };
    for (const auto& c : cases) {
        const TextOutcome o = Sql(root_, c.sql);
        if (c.value != nullptr) {
            EXPECT_EQ(o.hr, S_OK) << c.sql << ": " << o.description;
            const std::string row = *c.value ? std::string("<ROW v=\"") + c.value + "\"/>" : "<ROW/>";
            EXPECT_NE(o.text.find(row), std::string::npos) << c.sql << ": " << o.text;
        } else {
            EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << c.sql << ": " << o.text;
            EXPECT_NE(o.description.find(c.error), std::string::npos) << c.sql << ": " << o.description;
        }
    }
}

} // namespace
