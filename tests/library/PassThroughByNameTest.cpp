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

// A caller's texts compare as SQL Server's case-insensitive collation of a catalogue's database
// compares them, code columns or not: without case in every alphabet, accents kept, the trailing
// blanks of the text ignored; LIKE takes T-SQL's sets and ranges.
TEST_F(PassThroughByName, TextsCompareAsTheServersCaseInsensitiveCollation) {
    const std::pair<const char*, const char*> truths[] = {
        {"'abc' LIKE '[a-c]bc'", "1"},
        {"'bbc' LIKE '[a-c]bc'", "1"},
        {"'dbc' LIKE '[a-c]bc'", "0"},
        {"'dbc' LIKE '[^a-c]bc'", "1"},
        {"'a_b' LIKE 'a[_]b'", "1"},
        {"'axb' LIKE 'a[_]b'", "0"},
        {"'a%b' LIKE 'a\\%b' ESCAPE '\\'", "1"},
        {"'\xC3\x88' LIKE '\xC3\xA8'", "1"},
        {"'\xC3\x88' LIKE 'e'", "0"},
        {"'ABC' LIKE 'a%'", "1"},
        {"'abc  ' LIKE 'abc'", "1"},
        {"'abc' LIKE 'abc '", "0"},
        {"'ABC' = 'abc'", "1"},
        {"'A' = 'A '", "1"},
        {"'A' = 'B'", "0"},
        {"'\xC3\x96' = '\xC3\xB6'", "1"},
        {"'\xC3\x89' = 'E'", "0"},
        {"'\xC3\x89"
         "BANO' < 'ROVERE'",
         "1"},
        {"'abc' IN ('X', 'ABC')", "1"},
        {"CASE 'abc' WHEN 'ABC' THEN 1 ELSE 0 END", "1"},
    };
    for (const auto& [truth, value] : truths) {
        const std::string sql = std::string("SELECT CASE WHEN ") + truth + " THEN 1 ELSE 0 END AS v";
        ExpectAnswer(root_, sql, std::string("<ROW v=\"") + value + "\"/>");
    }
    const std::pair<const char*, const char*> counts[] = {
        {"SELECT COUNT(*) AS n FROM art_generali WHERE ISNULL(c_articolo, '') = 'base60'", "1"},
        {"SELECT COUNT(*) AS n FROM art_generali WHERE UPPER(c_articolo) = 'BASE60 '", "1"},
        {"SELECT COUNT(*) AS n FROM art_generali WHERE c_articolo LIKE 'base6_'", "1"},
        {"SELECT COUNT(*) AS n FROM (SELECT 'a' AS x UNION SELECT 'A' UNION SELECT 'a  ')", "1"},
        {"SELECT COUNT(*) AS n FROM (SELECT DISTINCT x FROM (SELECT 'a' AS x UNION ALL SELECT 'A'))", "1"},
    };
    for (const auto& [sql, n] : counts)
        ExpectAnswer(root_, sql, std::string("<ROW n=\"") + n + "\"/>");
    // A literal written as a name stays a name.
    ExpectAnswer(root_, "SELECT c_articolo 'codice' FROM art_generali WHERE c_articolo = 'base60'",
                 "<ROW codice=\"BASE60\"/>");
    ExpectAnswer(root_, "SELECT c_articolo AS 'codice' FROM art_generali WHERE c_articolo = 'base60'",
                 "<ROW codice=\"BASE60\"/>");
}

} // namespace
