// The SQL pass-through (GetSQLResult) pushed as a caller would push it, end to end through the
// library loaded with dlopen: statements that would reach another file by a name the engine
// computes, take or give the address of the engine's code, change a setting of the whole process
// or gather rows without end are refused or stopped, with an error that names what stopped them;
// the session and the other root objects of the process go on.
#include "PassThroughProva.h"
#include "fixtures/TextFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using passthroughtest::Object;
using passthroughtest::PassThroughByName;
using passthroughtest::TableCase;
using passthroughtest::Text;
using passthroughtest::TextOutcome;

// A batch's variables, SET options and recursive common table expressions as SQL Server runs them,
// or refused naming what is refused with nothing of the batch written: a variable takes the value
// its declaration gives it, whatever way its type is written; a SET that would change what SQL
// Server computes is refused, one that keeps its default is taken; a recursion stops past 100
// levels, or past those OPTION (MAXRECURSION n) gives, with SQL Server's error. Each write is read
// back.
TEST_F(PassThroughByName, BatchVariablesOptionsAndRecursionAreSqlServersOrRefused) {
    const std::string exhausted = "The statement terminated. The maximum recursion ";
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const std::string pub = "SELECT COUNT(*) AS v FROM delta_punti WHERE c_listino = 'PUB2026'";
    const std::string count = "WITH c AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM c WHERE n < ";
    const struct {
        std::string sql;
        const char* value; // the packet's v (nullptr: the batch fails with `error`)
        std::string error;
        std::string readBack; // a query whose v then is `read`
        const char* read;
    } cases[] = {
        {"DECLARE @ds VARCHAR(255) = 'Base nuova'; UPDATE art_generali SET ds_estesa = @ds WHERE c_articolo "
         "= "
         "'BASE60'",
         nullptr, "", ds, "Base nuova"},
        {"DECLARE @c VARCHAR(50) = 'BASE60'; SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo = @c",
         "1", "", "", nullptr},
        {"DECLARE @c [varchar](50) = 'base60'; SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo = @c",
         "1", "", "", nullptr},
        {"DECLARE @i INT = 5, @j AS [int] = 2 * 3, @k INT; SET @k = @i + @j; SELECT @k AS v", "11", "", "",
         nullptr},
        {"DECLARE @i INT = 5\nDECLARE @s NVARCHAR(MAX) = 'a', @t DECIMAL(10, 2) = 1.5\nSELECT @s + CAST(@i "
         "AS "
         "VARCHAR) AS v",
         "a5", "", "", nullptr},
        {"SET ROWCOUNT 1; DELETE FROM delta_punti WHERE c_listino = 'PUB2026'", nullptr,
         "SET ROWCOUNT 1 is not run by the embedded database engine", pub, "6"},
        {"UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60'; SET DATEFIRST 1; SELECT "
         "DATEPART(weekday, '2026-12-20') AS v",
         nullptr,
         "SET DATEFIRST 1 is not run by the embedded database engine: it computes with SET DATEFIRST 7", ds,
         "Base 1 anta L 60 P 58 H 72"},
        {"SET LANGUAGE italiano; SELECT 1 AS v", nullptr, "SET LANGUAGE italiano is not run", "", nullptr},
        {"SET DATEFORMAT dmy; DELETE FROM delta_punti", nullptr, "SET DATEFORMAT dmy is not run", pub, "6"},
        {"SET ANSI_NULLS OFF; SELECT COUNT(*) AS v FROM art_generali WHERE c_griglia_varianti = NULL",
         nullptr, "SET ANSI_NULLS OFF is not run", "", nullptr},
        {"SET CONCAT_NULL_YIELDS_NULL OFF; SELECT NULL + 'a' AS v", nullptr,
         "SET CONCAT_NULL_YIELDS_NULL OFF is not run", "", nullptr},
        {"SET FMTONLY ON; SELECT 1 AS v", nullptr, "SET FMTONLY ON is not run", "", nullptr},
        {"SET NOCOUNT ON; SET DATEFIRST 7; SET LANGUAGE N'us_english'; SET ROWCOUNT 0; SET ANSI_NULLS ON; "
         "DECLARE @l VARCHAR(10) = 'PUB2026'; DELETE FROM delta_punti WHERE c_listino = @l",
         nullptr, "", pub, "0"},
        {"WITH c AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM c) SELECT COUNT(*) AS v FROM c", nullptr,
         exhausted + "100 has been exhausted before statement completion.", "", nullptr},
        {count + "151) SELECT MAX(n) AS v FROM c OPTION (MAXRECURSION 150)", "151", "", "", nullptr},
        {count + "152) SELECT MAX(n) AS v FROM c OPTION (MAXRECURSION 150)", nullptr,
         exhausted + "150 has been", "", nullptr},
        {count + "102) SELECT MAX(n) AS v FROM c", nullptr, exhausted + "100 has been", "", nullptr},
        {count + "200) SELECT COUNT(*) AS v FROM c", nullptr, exhausted + "100 has been", "", nullptr},
        {count + "200) SELECT COUNT(*) AS v FROM c OPTION (MAXRECURSION 200)", "200", "", "", nullptr},
        {count + "300) SELECT COUNT(*) AS v FROM c OPTION (MAXRECURSION 200)", nullptr,
         exhausted + "200 has been", "", nullptr},
        {count + "10) SELECT COUNT(*) AS v FROM c OPTION (MAXRECURSION 0)", nullptr,
         "OPTION (MAXRECURSION 0) is not run by the embedded database engine", "", nullptr},
        {"WITH c(n, d) AS (SELECT 1, 0 UNION ALL SELECT c.n * 2 + x.b, c.d + 1 FROM c, (SELECT 0 AS b UNION "
         "ALL "
         "SELECT 1) x WHERE c.d < 10) SELECT COUNT(*) AS v FROM c OPTION (MAXRECURSION 10)",
         "2047", "", "", nullptr},
        {"DECLARE @n INT = 150; WITH [c] AS (SELECT 1 AS [n] UNION ALL SELECT [n] + 1 FROM [c] WHERE [n] < "
         "@n) "
         "UPDATE art_generali SET ds_estesa = (SELECT CAST(MAX(n) AS VARCHAR) FROM c) WHERE c_articolo = "
         "'BASE60' "
         "OPTION (MAXRECURSION 150)",
         nullptr, "", ds, "150"},
        {"DECLARE @n INT = 150; WITH c AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM c WHERE n < @n) UPDATE "
         "art_generali SET ds_estesa = 'x' WHERE c_articolo IN (SELECT CAST(n AS VARCHAR) FROM c)",
         nullptr, exhausted + "100 has been", ds, "Base 1 anta L 60 P 58 H 72"},
    };
    RunCases(root_, cases,
             "UPDATE art_generali SET ds_estesa = 'Base 1 anta L 60 P 58 H 72' WHERE c_articolo = 'BASE60'");
}

// A date written in a style of CONVERT is read back in that style as SQL Server reads it: what the
// style keeps of 2026-01-05 21:05:07.250 (the day alone, the time alone on 1900-01-01, the minutes);
// style 22, which the engine reads but does not write, too.
TEST_F(PassThroughByName, DatesAreReadInTheStylesTheyAreWrittenIn) {
    const std::pair<int, const char*> styles[] = {
        {0, "20260105T21:05:00000"},   {100, "20260105T21:05:00000"}, {6, "20260105T00:00:00000"},
        {106, "20260105T00:00:00000"}, {7, "20260105T00:00:00000"},   {107, "20260105T00:00:00000"},
        {8, "19000101T21:05:07000"},   {108, "19000101T21:05:07000"}, {24, "19000101T21:05:07000"},
        {9, "20260105T21:05:07250"},   {109, "20260105T21:05:07250"}, {13, "20260105T21:05:07250"},
        {113, "20260105T21:05:07250"}, {14, "19000101T21:05:07250"},  {114, "19000101T21:05:07250"},
    };
    for (const auto& [style, value] : styles) {
        const std::string s = std::to_string(style);
        ExpectValueOrError(root_,
                           "SELECT CONVERT(DATETIME, CONVERT(VARCHAR(30), CAST('2026-01-05 21:05:07.250' AS "
                           "DATETIME), " +
                               s + "), " + s + ") AS v",
                           value, nullptr);
    }
    const struct {
        const char* sql;
        const char* value;
        const char* error;
    } cases[] = {
        {"SELECT CONVERT(DATETIME, 'Jan 15 2026 12:05AM', 100) AS v", "20260115T00:05:00000", nullptr},
        {"SELECT CONVERT(DATETIME, 'january 5, 26', 107) AS v", "20260105T00:00:00000", nullptr},
        {"SELECT CONVERT(DATETIME, '01/05/26  9:05:07 PM', 22) AS v", "20260105T21:05:07000", nullptr},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error);
}

// Another program's SQLite file (and the session's own auxiliary file) attached by a name the
// engine computes is refused by name, as SQLite's statements are: nothing of it is read, written or
// made.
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
        ExpectRefused(root_, attach,
                      std::string(attach.starts_with("VACUUM") ? "VACUUM" : "ATTACH") +
                          " is not run by the embedded database engine.");
        ExpectRefused(root_, "SELECT x FROM e.secret", "e.secret");
        ExpectRefused(root_, "CREATE TABLE e.planted (y INT)",
                      "The specified schema name \"e\" either does not exist");
        EXPECT_EQ(fixtures::ReadFile(secret), bytes);
        EXPECT_FALSE(std::filesystem::exists(nowhere + ".db"));
    }
    ExpectAnswer(root_, "SELECT COUNT(*) AS n FROM tab_numeratori", "<ROW n=");
}

// fts3_tokenizer hands out the address of a tokenizer's code and, with a second argument, takes
// any bytes as one, which a full-text table then calls: a caller's statement that calls it (or
// SQLite's other functions) is refused by name, a stored view that calls it is refused when read,
// and the host goes on.
TEST_F(PassThroughByName, NoStatementTakesOrGivesTheAddressOfTheEnginesCode) {
    const char* const calls[] = {
        "SELECT hex(fts3_tokenizer('simple')) AS h",
        "SELECT fts3_tokenizer('evil', X'4141414141414141') AS h",
        "SELECT upper(FTS3_TOKENIZER('porter')) AS h",
    };
    for (const char* call : calls)
        ExpectRefused(
            root_, call,
            "is not a recognized built-in function name: the embedded database engine does not run it.");
    // No tokenizer of that name was registered: the table cannot be made, and nothing is called.
    ExpectRefused(root_, "CREATE VIRTUAL TABLE temp.t USING fts3(tokenize=evil)",
                  "CREATE VIRTUAL is not run by the embedded database engine.");
    // A view stored in the database by another program calls it when it is read.
    fixtures::WriteAsAnotherProgram(db_.Path(),
                                    "CREATE VIEW v_tok AS SELECT hex(fts3_tokenizer('simple')) AS h");
    ExpectRefused(root_, "SELECT h FROM v_tok", "fts3_tokenizer");
    ExpectAnswer(root_, "SELECT 1 AS uno", "<ROW uno=\"1\"/>");
}

// The settings of the whole process and the connection's own wait for a lock are refused by name,
// as every PRAGMA of a caller is; another root object, on another database, goes on.
TEST_F(PassThroughByName, NoStatementChangesASettingOfTheWholeProcessOrTheWaitForALock) {
    Object other = RootOnAnotherDatabase();
    const std::pair<const char*, const char*> settings[] = {
        {"hard_heap_limit", "1000000"},  {"soft_heap_limit", "1000000"}, {"temp_store_directory", "'/'"},
        {"data_store_directory", "'/'"}, {"busy_timeout", "1"},          {"main.busy_timeout", "1"},
    };
    for (const auto& [name, value] : settings) {
        SCOPED_TRACE(name);
        const std::string setting = std::string(name).substr(std::string(name).find('.') + 1);
        const std::string refused = "PRAGMA is not run by the embedded database engine.";
        ExpectRefused(root_, std::string("PRAGMA ") + name + " = " + value, refused);
        ExpectRefused(root_, std::string("PRAGMA ") + name + "(" + value + ")", refused);
        ExpectRefused(root_, std::string("PRAGMA ") + name, refused);
        ExpectAnswer(other, "SELECT COUNT(*) AS n FROM art_gestionali WHERE c_articolo = 'BASE60'",
                     "<ROW n=\"2\"/>");
    }
    // Unset, the process's settings are as they always were.
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), 0);
    EXPECT_EQ(sqlite3_soft_heap_limit64(-1), 0);
    // Settings of the connection alone are refused too.
    ExpectRefused(root_, "PRAGMA cache_size = -4000", "PRAGMA is not run by the embedded database engine.");
    ExpectAnswer(root_, "SELECT COUNT(*) AS n FROM art_gestionali WHERE c_articolo = 'BASE60'",
                 "<ROW n=\"2\"/>");
}

// A statement whose rows the engine gathers without end is stopped once the memory the engine
// took for it passes the cap, named in the error; the session's next statement and another root
// object's statements are answered.
TEST_F(PassThroughByName, AStatementPastTheMemoryCapIsStoppedAndTheSessionGoesOn) {
    rtl_test::ScopedEnv cap("KELO_STATEMENT_MEMORY_MB", "64");
    Object root = RootOn(db_);
    Object other = RootOnAnotherDatabase();
    const std::string endless =
        "WITH c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, REPLICATE('x', 8000) "
        "AS b FROM c ORDER BY x DESC OPTION (MAXRECURSION 32767)";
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
                 "WITH c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) SELECT COUNT(*) AS n "
                 "FROM (SELECT TOP 20000 x, REPLICATE('x', 200) AS b FROM c ORDER BY x DESC) s "
                 "OPTION (MAXRECURSION 20000)",
                 "<ROW n=\"20000\"/>");
}

// The upkeep of an embedded database, which has no T-SQL form, runs through the pass-through as the
// engine reads it (the README's way to check and mend a file): the check of either file answers
// ok. Anything more than its words is refused by name, as SQLite's other statements are.
TEST_F(PassThroughByName, TheUpkeepOfTheDatabaseRunsAsTheEngineReadsIt) {
    Object root = RootOn(db_);
    ExpectAnswer(root, "PRAGMA integrity_check", "<ROW integrity_check=\"ok\"/>");
    ExpectAnswer(root, "pragma aux.quick_check", "<ROW quick_check=\"ok\"/>");
    // The upkeep is taken whole: joined to another statement, or with more than its words, it is
    // refused by name as any other of SQLite's own statements.
    for (const char* other :
         {"VACUUM; SELECT 1 AS v", "VACUUM temp", "REINDEX a b", "PRAGMA integrity_check(1)",
          "PRAGMA main.table_info(grande)", "SELECT 1 AS v; PRAGMA integrity_check"})
        ExpectRefused(root, other, " is not run by the embedded database engine.");
}

// The cap is for statements whose memory grows without end: a statement whose memory is bounded by
// the database it works on runs whatever the cap, on a database several times larger than the cap
// (VACUUM, which copies the whole file through the engine's memory, REINDEX and CREATE INDEX, which
// sort a table's keys), written in any letters and after a comment. A query that sorts or gathers
// more rows than the cap holds is stopped as before (the README says what to set then), and so is
// the endless sort; the session goes on.
TEST_F(PassThroughByName, MaintenanceOfADatabaseLargerThanTheMemoryCapRunsWhateverTheCap) {
    db_.Exec("CREATE TABLE grande (n INTEGER, b BLOB)");
    db_.Exec("INSERT INTO grande WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 20000) "
             "SELECT x, randomblob(100) FROM c");
    db_.Exec("CREATE INDEX ix_grande_b ON grande (b)");
    db_.Disconnect();
    ASSERT_GT(std::filesystem::file_size(db_.Path()), 6u << 20);
    rtl_test::ScopedEnv cap("KELO_STATEMENT_MEMORY_MB", "1");
    Object root = RootOn(db_);
    for (const char* maintenance :
         {"VACUUM", "REINDEX ix_grande_b", "CREATE INDEX ix_grande_bn ON grande (b, n)",
          "/* di nuovo */ vacuum main", "create unique index ix_grande_nb on grande (n, b)", "Reindex grande",
          "REINDEX KLCODE;", "VACUUM aux"}) {
        SCOPED_TRACE(maintenance);
        const TextOutcome o = Sql(root, maintenance);
        EXPECT_EQ(o.hr, S_OK) << o.description;
    }
    ExpectAnswer(root, "SELECT COUNT(*) AS n FROM grande", "<ROW n=\"20000\"/>");
    ExpectRefused(root, "SELECT DISTINCT n + 0 AS m, b FROM grande",
                  "passed the cap of 1 MB a statement may take (KELO_STATEMENT_MEMORY_MB)");
    // An index on expressions is no T-SQL: refused before it sorts anything.
    ExpectRefused(root, "CREATE INDEX ix_grande_e ON grande (substr(b, 1, 100), n)",
                  "Incorrect syntax near '('.");
    ExpectRefused(root,
                  "WITH c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, REPLICATE('x', 8000) AS b "
                  "FROM c ORDER BY x DESC OPTION (MAXRECURSION 32767)",
                  "passed the cap of 1 MB a statement may take (KELO_STATEMENT_MEMORY_MB)");
    ExpectAnswer(root, "SELECT COUNT(*) AS n FROM art_gestionali WHERE c_articolo = 'BASE60'",
                 "<ROW n=\"2\"/>");
}

// A whole-number column of the embedded engine may hold any number: the data packet declares each
// field with a type that holds every value it carries (i4 for a 32-bit column whose values fit, i8
// for one holding a value beyond 32 bits; a 16-bit column widened to i4 or i8 as its values need),
// and writes each value whole. A value no whole number type holds (a real beyond 64 bits) fails the
// query naming the field.
TEST_F(PassThroughByName, AWholeNumberFieldIsDeclaredWithATypeThatHoldsEveryValueItCarries) {
    db_.Exec("CREATE TABLE numeri (n_riga INT, n_id_interno INT, n_piccolo SMALLINT, n_byte TINYINT)");
    const struct {
        const char* column;
        std::vector<const char*> values;
        const char* type;
    } cases[] = {
        {"n_id_interno", {"1", "2147483647", "-2147483648"}, "i4"},
        {"n_id_interno", {"1", "4294967398"}, "i8"},
        {"n_id_interno", {"4294967398", "1"}, "i8"},
        {"n_id_interno", {"-2147483649"}, "i8"},
        {"n_id_interno", {"9223372036854775807", "NULL"}, "i8"},
        {"n_piccolo", {"-32768", "32767"}, "i2"},
        {"n_piccolo", {"1", "40000"}, "i4"},
        {"n_piccolo", {"40000", "-4294967398"}, "i8"},
        {"n_byte", {"0", "65535"}, "ui2"},
        {"n_byte", {"1", "-1"}, "i4"},
        {"n_byte", {"65536", "3"}, "i4"},
        {"n_byte", {"3", "8589934592"}, "i8"},
    };
    for (const auto& c : cases) {
        std::string rows, listed;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            rows += (i ? ", (" : "(") + std::to_string(i) + ", " + c.values[i] + ")";
            listed += std::string(i ? " " : "") + c.values[i];
        }
        SCOPED_TRACE(std::string(c.column) + ": " + listed);
        db_.Exec("DELETE FROM numeri");
        db_.Exec(std::string("INSERT INTO numeri (n_riga, ") + c.column + ") VALUES " + rows);
        const TextOutcome o = Sql(root_, std::string("SELECT ") + c.column + " FROM numeri ORDER BY n_riga");
        ASSERT_EQ(o.hr, S_OK) << o.description;
        EXPECT_NE(
            o.text.find(std::string("<FIELD attrname=\"") + c.column + "\" fieldtype=\"" + c.type + "\"/>"),
            std::string::npos)
            << o.text;
        std::string packed;
        for (const char* value : c.values)
            packed += std::string("NULL") == value ? "<ROW/>"
                                                   : std::string("<ROW ") + c.column + "=\"" + value + "\"/>";
        EXPECT_NE(o.text.find("<ROWDATA>" + packed + "</ROWDATA>"), std::string::npos) << o.text;
    }
    // The other fields keep their declarations, beside one that widens.
    db_.Exec("DELETE FROM numeri");
    db_.Exec("INSERT INTO numeri VALUES (1, 4294967398, 40000, 7)");
    const TextOutcome all = Sql(root_, "SELECT n_riga, n_id_interno, n_piccolo, n_byte FROM numeri");
    EXPECT_NE(all.text.find("<FIELD attrname=\"n_riga\" fieldtype=\"i4\"/><FIELD attrname=\"n_id_interno\" "
                            "fieldtype=\"i8\"/><FIELD attrname=\"n_piccolo\" fieldtype=\"i4\"/><FIELD "
                            "attrname=\"n_byte\" fieldtype=\"ui2\"/>"),
              std::string::npos)
        << all.text;
    EXPECT_NE(
        all.text.find("<ROW n_riga=\"1\" n_id_interno=\"4294967398\" n_piccolo=\"40000\" n_byte=\"7\"/>"),
        std::string::npos)
        << all.text;
    db_.Exec("INSERT INTO numeri (n_riga, n_id_interno) VALUES (2, 1e30)");
    ExpectRefused(root_, "SELECT n_id_interno FROM numeri ORDER BY n_riga", "field 'n_id_interno'");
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
        {"CASE 'abc' WHEN 'ABC' THEN 1 ELSE 0 END = 1", "1"},
    };
    for (const auto& [truth, value] : truths) {
        const std::string sql = std::string("SELECT CASE WHEN ") + truth + " THEN 1 ELSE 0 END AS v";
        ExpectAnswer(root_, sql, std::string("<ROW v=\"") + value + "\"/>");
    }
    const std::pair<const char*, const char*> counts[] = {
        {"SELECT COUNT(*) AS n FROM art_generali WHERE ISNULL(c_articolo, '') = 'base60'", "1"},
        {"SELECT COUNT(*) AS n FROM art_generali WHERE UPPER(c_articolo) = 'BASE60 '", "1"},
        {"SELECT COUNT(*) AS n FROM art_generali WHERE c_articolo LIKE 'base6_'", "1"},
        {"SELECT COUNT(*) AS n FROM (SELECT 'a' AS x UNION SELECT 'A' UNION SELECT 'a  ') u", "1"},
        {"SELECT COUNT(*) AS n FROM (SELECT DISTINCT x FROM (SELECT 'a' AS x UNION ALL SELECT 'A') u) d",
         "1"},
    };
    for (const auto& [sql, n] : counts)
        ExpectAnswer(root_, sql, std::string("<ROW n=\"") + n + "\"/>");
    // A literal written as a name stays a name.
    ExpectAnswer(root_, "SELECT c_articolo 'codice' FROM art_generali WHERE c_articolo = 'base60'",
                 "<ROW codice=\"BASE60\"/>");
    ExpectAnswer(root_, "SELECT c_articolo AS 'codice' FROM art_generali WHERE c_articolo = 'base60'",
                 "<ROW codice=\"BASE60\"/>");
}

// The T-SQL a caller writes gives on the embedded engine the value SQL Server gives, or fails with
// an error, never another value: texts joined with "+", ROUND to tens, a DECIMAL column divided by
// a whole number, CAST and CONVERT to a date dropping the time, DATEDIFF counting the boundaries
// it crosses, dates written without seconds, ISNULL in the type of its first argument, the errors
// SQL Server raises (DATEADD beyond the years of a date among them, the session going on), a
// decimal written as a text with its digits; what the README says the engine refuses fails naming
// it.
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
        {"SELECT ROUND(2.345, 2, 1) AS v", "2.34", nullptr}, // a third argument not 0 truncates
        {"SELECT ROUND(-1.15, 2, 1) AS v", "-1.15", nullptr},
        {"SELECT ROUND(-125, -1, 1) AS v", "-120", nullptr},
        {"SELECT ROUND(2.345, 2, 0) AS v", "2.35", nullptr},
        {"SELECT ROUND('abc', 1 + 0) AS v", nullptr, "Error converting data type varchar to float."},
        {"SELECT ROUND('abc', -1) AS v", nullptr, "Error converting data type varchar to float."},
        {"SELECT ROUND(' 2.345 ', 2 + 0) AS v", "2.35", nullptr},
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
        {"SELECT DATEADD(month, 1, '9999-12-31') AS v", nullptr,
         "Adding a value to a 'datetime' column caused an overflow."},
        {"SELECT DATEADD(year, -1, '0001-12-31') AS v", nullptr,
         "Adding a value to a 'datetime' column caused an overflow."},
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
         "'DATENAME' is not a recognized built-in function name"},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error);
}

// Conversions, ROUND, SCOPE_IDENTITY and a batch's result as SQL Server gives them, or its error: a
// conversion to DATETIME rounds to the datetime's three-hundredths of a second and refuses the
// years before 1753 (DATE and DATETIME2 keep theirs); a decimal literal is a number to a character
// type too short for its digits; the ROUND of a decimal literal keeps the literal's type; an INSERT
// into a table without an identity leaves SCOPE_IDENTITY as it was; a batch of several queries gives
// the first one's rows, the statements after it run. Each write is read back.
TEST_F(PassThroughByName, ConversionsRoundingIdentityAndBatchResultsAreSqlServers) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const std::string plugIn = "INSERT INTO tab_gestione_plug_in (c_evento_plug_in, path_file, fg_attivo) "
                               "VALUES ('PROVA', 'prova.so', 0); ";
    const std::string valuta = "INSERT INTO tab_valute (c_valuta, ds_valuta) VALUES ('XYZ', 'prova'); ";
    const char* const outOfRange =
        "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.";
    const char* const numeric = "Arithmetic overflow error converting expression to data type numeric.";
    const struct {
        std::string sql;
        const char* value; // the packet's v (nullptr: the statement fails with `error`)
        const char* error;
        std::string readBack; // a query whose v then is `read`
        const char* read;
    } cases[] = {
        {"SELECT CASE WHEN CAST('2026-12-31 23:59:59.999' AS DATETIME) = '2027-01-01' THEN 1 ELSE 0 END AS v",
         "1", nullptr, "", nullptr},
        {"SELECT CAST('2026-12-16 10:00:00.001' AS DATETIME) AS v", "20261216T10:00:00000", nullptr, "",
         nullptr},
        {"SELECT CONVERT(datetime, '2026-12-16 10:00:00.005') AS v", "20261216T10:00:00007", nullptr, "",
         nullptr},
        {"SELECT CAST('2026-12-16 10:00:00.001' AS DATETIME2) AS v", "20261216T10:00:00001", nullptr, "",
         nullptr},
        {"SELECT CAST('2026-12-31 23:59:59.999' AS DATE) AS v", "20261231T00:00:00000", nullptr, "", nullptr},
        {"SELECT CAST('1752-12-31' AS DATETIME) AS v", nullptr, outOfRange, "", nullptr},
        {"SELECT CONVERT(datetime, '1752-12-31 10:00') AS v", nullptr, outOfRange, "", nullptr},
        {"SELECT CAST('9999-12-31 23:59:59.999' AS DATETIME) AS v", nullptr, outOfRange, "", nullptr},
        {"SELECT CAST(-53690 AS DATETIME) AS v", "17530101T00:00:00000", nullptr, "", nullptr},
        {"SELECT CAST(-53691 AS DATETIME) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type datetime.", "", nullptr},
        {"SELECT CAST('0001-01-01' AS DATE) AS v", "00010101T00:00:00000", nullptr, "", nullptr},
        {"SELECT CAST(123.456 AS VARCHAR(5)) AS v", nullptr,
         "Arithmetic overflow error converting numeric to data type varchar.", "", nullptr},
        {"SELECT CONVERT(varchar(4), -1.5, 0) AS v", "-1.5", nullptr, "", nullptr},
        {"SELECT CONVERT(varchar(4), 12.50) AS v", nullptr,
         "Arithmetic overflow error converting numeric to data type varchar.", "", nullptr},
        {"SELECT CAST(-12.50 AS NVARCHAR(5)) AS v", nullptr,
         "Arithmetic overflow error converting numeric to data type nvarchar.", "", nullptr},
        {"SELECT CAST(12.50 AS VARCHAR(5)) AS v", "12.50", nullptr, "", nullptr},
        {"SELECT CAST(123456 AS VARCHAR(5)) AS v", "*", nullptr, "", nullptr},
        {"SELECT CAST(123456 AS NVARCHAR(5)) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type nvarchar.", "", nullptr},
        {"SELECT CAST('123.456' AS VARCHAR(5)) AS v", "123.4", nullptr, "", nullptr},
        {"SELECT ROUND(748.58, -3) AS v", nullptr, numeric, "", nullptr},
        {"SELECT ROUND(-748.58, -3) AS v", nullptr, numeric, "", nullptr},
        {"SELECT ROUND(9.999, 2) AS v", nullptr, numeric, "", nullptr},
        {"SELECT ROUND(748.58, -2) AS v", "700", nullptr, "", nullptr},
        {"SELECT ROUND(0748.58, -3, 1) AS v", "0", nullptr, "", nullptr},
        {"SELECT ROUND(9.994, 2) AS v", "9.99", nullptr, "", nullptr},
        {"SELECT ROUND(CAST(748.58 AS FLOAT), -3) AS v", "1000", nullptr, "", nullptr},
        {"SELECT ROUND(748, -3) AS v", "1000", nullptr, "", nullptr},
        {"SELECT SCOPE_IDENTITY() AS v", "", nullptr, "", nullptr},
        {valuta + "SELECT SCOPE_IDENTITY() AS v", "", nullptr,
         "SELECT ds_valuta AS v FROM tab_valute WHERE "
         "c_valuta = 'XYZ'",
         "prova"},
        {plugIn + "SELECT SCOPE_IDENTITY() AS v", "1", nullptr, "", nullptr},
        {plugIn + "DELETE FROM tab_valute WHERE c_valuta = 'XYZ'; " + valuta + "SELECT SCOPE_IDENTITY() AS v",
         "2", nullptr, "SELECT COUNT(*) AS v FROM tab_gestione_plug_in", "2"},
        {"SELECT 1 AS v; SELECT 2 AS v", "1", nullptr, "", nullptr},
        {"SELECT 1 AS v; UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60'; SELECT 2 AS v",
         "1", nullptr, ds, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.value != nullptr || c.error != nullptr) ExpectValueOrError(root_, c.sql, c.value, c.error);
        if (!c.readBack.empty()) ExpectValueOrError(root_, c.readBack, c.read, nullptr);
    }
}

// DATEPART gives each part SQL Server gives, with the settings of its default language (weeks
// starting on Sunday, the week of January 1st the first); a part it does not give for a datetime, or
// does not know, fails naming it. A date is a number of days from 1900-01-01, its time a fraction of
// one, both ways.
TEST_F(PassThroughByName, DatePartsAndDatesAsNumbersAreSqlServers) {
    const struct {
        const char* sql;
        const char* value;
        const char* error;
    } cases[] = {
        {"SELECT DATEPART(quarter, '2026-05-15') AS v", "2", nullptr},
        {"SELECT DATEPART(qq, '2026-12-31') AS v", "4", nullptr},
        {"SELECT DATEPART(dayofyear, '2026-02-01') AS v", "32", nullptr},
        {"SELECT DATEPART(dy, '2026-12-31') AS v", "365", nullptr},
        {"SELECT DATEPART(week, '2026-01-15') AS v", "3", nullptr},
        {"SELECT DATEPART(week, '2026-01-03') AS v", "1", nullptr}, // a Saturday, in January 1st's week
        {"SELECT DATEPART(wk, '2026-01-04') AS v", "2", nullptr},   // the Sunday after it
        {"SELECT DATEPART(ww, '2026-12-31') AS v", "53", nullptr},
        {"SELECT DATEPART(weekday, '2026-01-18') AS v", "1", nullptr}, // a Sunday
        {"SELECT DATEPART(dw, '2026-01-15') AS v", "5", nullptr},      // a Thursday
        {"SELECT DATEPART(iso_week, '2027-01-01') AS v", "53", nullptr},
        {"SELECT DATEPART(isowk, '2026-01-05') AS v", "2", nullptr},
        {"SELECT DATEPART(millisecond, '2026-01-15 13:45:30.123') AS v", "123", nullptr},
        {"SELECT DATEPART(microsecond, '2026-01-15 13:45:30.123') AS v", "123000", nullptr},
        {"SELECT DATEPART(hour, '2026-01-15 13:45:30') AS v", "13", nullptr},
        {"SELECT DATEPART(mi, '2026-01-15 13:45:30') AS v", "45", nullptr},
        {"SELECT DATEPART(ss, '2026-01-15 13:45:30') AS v", "30", nullptr},
        {"SELECT DATEPART(yyyy, '20260115') AS v", "2026", nullptr},
        {"SELECT DATEPART(month, 46035) AS v", "1", nullptr},
        {"SELECT DATEPART(d, CAST('2026-01-15' AS DATETIME)) AS v", "15", nullptr},
        {"SELECT DATEPART(tzoffset, '2026-01-15') AS v", nullptr,
         "The datepart tzoffset is not supported by date function datepart for data type datetime."},
        {"SELECT DATEPART(fortnight, '2026-01-15') AS v", nullptr,
         "'fortnight' is not a recognized datepart option."},
        {"SELECT DATEPART(quarter, 'domani') AS v", nullptr,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT YEAR('domani') AS v", nullptr,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT CAST(CAST('2026-01-15' AS DATETIME) AS FLOAT) AS v", "46035", nullptr},
        {"SELECT CONVERT(FLOAT, CAST('2026-01-15 12:00' AS DATETIME)) AS v", "46035.5", nullptr},
        {"SELECT CONVERT(float, CAST('2026-01-15 18:00' AS DATETIME)) AS v", "46035.75", nullptr},
        {"SELECT CAST(CAST('1899-12-31 06:00' AS DATETIME) AS FLOAT) AS v", "-0.75", nullptr},
        {"SELECT CAST(FLOOR(CAST(CAST('2026-01-15 13:45' AS DATETIME) AS FLOAT)) AS DATETIME) AS v",
         "20260115T00:00:00000", nullptr},
        {"SELECT CAST('2026-01-15' AS FLOAT) AS v", nullptr, "Error converting data type varchar to float."},
        {"SELECT CAST(CAST('2026-01-15' AS DATETIME) AS INT) AS v", nullptr,
         "CAST or CONVERT of a datetime to int is not run by the embedded database engine."},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error);
}

// A text literal compared with a value of another type is converted to that type, as SQL Server's
// data type precedence converts it: beside a number, the number's type; beside a date, a date (a
// date column compared with '20261231' is compared with that day). Columns compared with texts keep
// their type; the assignments of an UPDATE are no comparisons.
TEST_F(PassThroughByName, ATextComparedWithANumberOrADateIsConvertedToItsType) {
    ASSERT_EQ(Sql(root_, "CREATE TABLE giorni (n_riga INT, dt_giorno DATETIME, c_codice VARCHAR(10), "
                         "n_valore FLOAT)")
                  .hr,
              S_OK);
    ASSERT_EQ(Sql(root_,
                  "INSERT INTO giorni VALUES (1, '2026-03-31 00:00:00.000', '02', 2), "
                  "(2, '2026-10-15 10:00:00.000', 'B', 10), (3, '2026-12-31 00:00:00.000', '10', 0.5), "
                  "(4, '2027-01-01 00:00:00.000', 'c', 3)")
                  .hr,
              S_OK);
    const struct {
        const char* sql;
        const char* value;
        const char* error;
    } cases[] = {
        {"SELECT CASE WHEN 2 = '2' THEN 1 ELSE 0 END AS v", "1", nullptr},
        {"SELECT CASE WHEN '10' > 90 THEN 1 ELSE 0 END AS v", "0", nullptr},
        {"SELECT CASE WHEN '10' > 9 THEN 1 ELSE 0 END AS v", "1", nullptr},
        {"SELECT CASE WHEN 1 IN ('1','2') THEN 1 ELSE 0 END AS v", "1", nullptr},
        {"SELECT CASE WHEN 3 NOT IN ('1','2') THEN 1 ELSE 0 END AS v", "1", nullptr},
        {"SELECT CASE WHEN '2' BETWEEN 1 AND 3 THEN 1 ELSE 0 END AS v", "1", nullptr},
        {"SELECT CASE WHEN 2.5 = '2.50' THEN 1 ELSE 0 END AS v", "1", nullptr},
        {"SELECT CASE WHEN 2 = 'a' THEN 1 ELSE 0 END AS v", nullptr,
         "Conversion failed when converting the varchar value 'a' to data type int."},
        {"SELECT COUNT(*) AS v FROM giorni WHERE YEAR(dt_giorno) = '2026'", "3", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE YEAR(dt_giorno) = 2026", "3", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE '2026' = YEAR(dt_giorno)", "3", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE DATEPART(quarter, dt_giorno) = 4", "2", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE DATEPART(quarter, dt_giorno) = '4'", "2", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE YEAR(dt_giorno) BETWEEN '2026' AND '2026'", "3", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE YEAR(dt_giorno) NOT IN ('2027', '2028')", "3", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE n_riga + 0 IN ('1', '4')", "2", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE LEN(c_codice) = '2'", "2", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE dt_giorno < '20261231'", "2", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE dt_giorno = '2026-12-31'", "1", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE dt_giorno BETWEEN '20261001' AND '20261231'", "2", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE dt_giorno IN ('20261231', '20270101 00:00')", "2", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE DATEADD(day, 1, dt_giorno) >= '2027-01-01'", "2", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE GETDATE() > '20000101'", "4", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE n_valore = '2'", "1", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE c_codice = '02'", "1", nullptr},
        {"SELECT COUNT(*) AS v FROM giorni WHERE c_codice = 'b '", "1", nullptr},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error);
    // An assignment stays one: the column takes the text.
    ASSERT_EQ(Sql(root_, "UPDATE giorni SET c_codice = '7', n_valore = 8 WHERE YEAR(dt_giorno) = '2027'").hr,
              S_OK);
    ExpectValueOrError(root_, "SELECT c_codice AS v FROM giorni WHERE n_riga = 4", "7", nullptr);
}

// On the demo's calendars (today's two years and more, one row a day of each of two calendars) a
// report's filters count as SQL Server counts them: the fourth quarter is October to December, and a
// year written as a text is that year.
TEST_F(PassThroughByName, AReportsFiltersOnTheCalendarsCountAsSqlServerCountsThem) {
    // The year after today's, whole in the calendars.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    const std::string year = std::to_string(local.tm_year + 1900 + 1);
    const std::pair<std::string, std::string> sameCounts[] = {
        {"DATEPART(quarter, dt_calendario) = 4", "MONTH(dt_calendario) IN (10, 11, 12)"},
        {"DATEPART(quarter, dt_calendario) = '1'", "MONTH(dt_calendario) <= 3"},
        {"YEAR(dt_calendario) = '" + year + "'", "YEAR(dt_calendario) = " + year},
        {"'" + year + "' = DATEPART(year, dt_calendario)", "YEAR(dt_calendario) = " + year},
    };
    for (const auto& [filter, expected] : sameCounts) {
        const TextOutcome counted = Sql(root_, "SELECT COUNT(*) AS v FROM calendari WHERE " + expected);
        ASSERT_EQ(counted.hr, S_OK) << expected << ": " << counted.description;
        const std::size_t at = counted.text.find("<ROW v=\"");
        ASSERT_NE(at, std::string::npos) << expected << ": " << counted.text;
        const std::string n = counted.text.substr(at + 8, counted.text.find('"', at + 8) - at - 8);
        EXPECT_NE(n, "0") << expected;
        ExpectValueOrError(root_, "SELECT COUNT(*) AS v FROM calendari WHERE " + filter, n.c_str(), nullptr);
    }
}

// The result types SQL Server gives: AVG of whole numbers whole, POWER in its first argument's
// type, "%" keeping a fraction; a conversion to DECIMAL, DECIMAL(p), DECIMAL(p,s) or MONEY rounds
// half away from zero at its scale, through the number's decimal digits, and fails when the whole
// part does not fit.
TEST_F(PassThroughByName, ResultsTakeTheTypesSqlServerGivesThem) {
    const struct {
        const char* sql;
        const char* value;
        const char* error;
    } cases[] = {
        {"SELECT AVG(x) AS v FROM (SELECT 1 AS x UNION ALL SELECT 2) u", "1", nullptr},
        {"SELECT AVG(x) AS v FROM (SELECT -1 AS x UNION ALL SELECT -2) u", "-1", nullptr},
        {"SELECT AVG(x) AS v FROM (SELECT 1.0 AS x UNION ALL SELECT 2) u", "1.5", nullptr},
        {"SELECT AVG(x) AS v FROM (SELECT NULL AS x UNION ALL SELECT 4 UNION ALL SELECT 1) u", "2", nullptr},
        {"SELECT AVG(x) AS v FROM (SELECT 1 AS x WHERE 1 = 0) u", "", nullptr},
        {"SELECT AVG(x) AS v FROM (SELECT 'a' AS x) u", nullptr,
         "Operand data type varchar is invalid for avg operator."},
        {"SELECT MAX(a) AS v FROM (SELECT AVG(x) OVER (ORDER BY x ROWS 1 PRECEDING) AS a FROM (SELECT 1 AS x "
         "UNION "
         "ALL SELECT 2 UNION ALL SELECT 4) u) w",
         "3", nullptr},
        {"SELECT POWER(2, -1) AS v", "0", nullptr},
        {"SELECT POWER(2, 10) AS v", "1024", nullptr},
        {"SELECT POWER(-3, 3) AS v", "-27", nullptr},
        {"SELECT POWER(2.0, -1) AS v", "0.5", nullptr},
        {"SELECT POWER('4', 0.5) AS v", "2", nullptr},
        {"SELECT POWER(2, 31) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT 7.5 % 2 AS v", "1.5", nullptr},
        {"SELECT -7 % 2 AS v", "-1", nullptr},
        {"SELECT 7 % '4' AS v", "3", nullptr},
        {"SELECT 7 % 0 AS v", nullptr, "Divide by zero error encountered."},
        {"SELECT 7 % 'a' AS v", nullptr,
         "Conversion failed when converting the varchar value 'a' to data type int."},
        {"SELECT CONVERT(DECIMAL, 2.5) AS v", "3", nullptr},
        {"SELECT CAST(-2.5 AS DECIMAL(5)) AS v", "-3", nullptr},
        {"SELECT CAST(2.4 AS NUMERIC) AS v", "2", nullptr},
        {"SELECT CAST(1.005 AS DECIMAL(10,2)) AS v", "1.01", nullptr},
        {"SELECT CAST(2.34567 AS DECIMAL(10, 4)) AS v", "2.3457", nullptr},
        {"SELECT CAST(2.34567 AS MONEY) AS v", "2.3457", nullptr},
        {"SELECT CONVERT(NUMERIC(10,2), '1.005') AS v", "1.01", nullptr},
        {"SELECT CAST(99.995 AS DECIMAL(5,2)) AS v", "100", nullptr},
        {"SELECT CAST(999.995 AS DECIMAL(5,2)) AS v", nullptr,
         "Arithmetic overflow error converting numeric to data type numeric."},
        {"SELECT CAST(123.45 AS DECIMAL(4,2)) AS v", nullptr,
         "Arithmetic overflow error converting numeric to data type numeric."},
        {"SELECT CAST('1e2' AS DECIMAL(10,2)) AS v", nullptr,
         "Error converting data type varchar to numeric."},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error);
}

// Where values of two types meet, the one of lower precedence is converted to the other's type as
// SQL Server converts it: a text compared with a number or beside it in the branches of a UNION, a
// CASE or a COALESCE becomes a number (and fails as SQL Server fails when it is none), a number
// compared with a date column a date (days from 1900-01-01); a whole number's sum, product or
// difference, an INT column's SUM and a whole number's ABS keep their type and fail past it, where a
// BIGINT or a DECIMAL does not.
TEST_F(PassThroughByName, ValuesOfTwoTypesMeetInTheTypeOfHigherPrecedence) {
    ASSERT_EQ(Sql(root_, "CREATE TABLE tipi (n_riga INT, dt_giorno DATETIME, c_codice VARCHAR(10), n_grande "
                         "BIGINT)")
                  .hr,
              S_OK);
    ASSERT_EQ(Sql(root_,
                  "INSERT INTO tipi VALUES (1, '2026-03-31', '010', 2147483647), (2, '2026-10-15', '7', "
                  "1), (3, '2026-12-31', '10', 5)")
                  .hr,
              S_OK);
    const std::string intOverflow = "Arithmetic overflow error converting expression to data type int.";
    const std::string notInt = "Conversion failed when converting the varchar value '";
    const struct {
        std::string sql;
        const char* value;
        std::string error;
    } cases[] = {
        {"SELECT COUNT(*) AS v FROM (SELECT 1 AS x UNION SELECT '1') AS u", "1", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT dt_giorno AS x FROM tipi WHERE n_riga = 3 UNION SELECT "
         "'20261231') "
         "AS u",
         "1", ""},
        {"SELECT MAX(x) AS v FROM (SELECT '9' AS x UNION ALL SELECT 10) AS u", "10", ""},
        {"SELECT x AS v FROM (SELECT 'abc' AS x UNION ALL SELECT 10) AS u", nullptr,
         notInt + "abc' to data type int."},
        {"SELECT CAST(CASE WHEN 1=1 THEN '01' ELSE 2 END AS VARCHAR(5)) AS v", "1", ""},
        {"SELECT CASE WHEN n_riga = 1 THEN 1 ELSE 'abc' END AS v FROM tipi WHERE n_riga = 2", nullptr,
         notInt + "abc' to data type int."},
        {"SELECT CASE WHEN n_riga = 1 THEN 1 ELSE 'abc' END AS v FROM tipi WHERE n_riga = 1", "1", ""},
        {"SELECT CASE c_codice WHEN 10 THEN 'dieci' ELSE 'altro' END AS v FROM tipi WHERE n_riga = 1",
         "dieci", ""},
        {"SELECT COALESCE(NULL, '01', 2) AS v", "1", ""},
        {"SELECT COALESCE(NULL, 'abc', 2) AS v", nullptr, notInt + "abc' to data type int."},
        {"SELECT CASE WHEN '010' = 10 THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT COUNT(*) AS v FROM tipi WHERE c_codice = 10", "2", ""},
        {"SELECT COUNT(*) AS v FROM tipi WHERE c_codice IN (7, 8)", "1", ""},
        {"SELECT COUNT(*) AS v FROM tipi WHERE c_codice BETWEEN 8 AND 10", "2", ""},
        {"SELECT COUNT(*) AS v FROM valori WHERE c_valore = 128", nullptr, notInt},
        {"SELECT COUNT(*) AS v FROM tipi WHERE dt_giorno < 46308", "1", ""},
        {"SELECT COUNT(*) AS v FROM tipi WHERE dt_giorno >= 46385", "1", ""},
        {"SELECT 2147483647 + 1 AS v", nullptr, intOverflow},
        {"SELECT 46341 * 46341 AS v", nullptr, intOverflow},
        {"SELECT -2147483647 - 2 AS v", nullptr, intOverflow},
        {"SELECT 46340 * 46340 AS v", "2147395600", ""},
        {"SELECT -CAST(-2147483648 AS INT) AS v", nullptr, intOverflow},
        {"SELECT CAST(-2147483648 AS INT) / -1 AS v", nullptr, intOverflow},
        {"SELECT -CAST(-2147483647 AS INT) AS v", "2147483647", ""},
        {"SELECT -7 / 2 AS v", "-3", ""},
        {"SELECT 2147483648 + 1 AS v", "2147483649", ""},
        {"SELECT CAST(2147483647 AS BIGINT) + 1 AS v", "2147483648", ""},
        {"SELECT SUM(n_riga * 1000000000) AS v FROM tipi WHERE n_riga < 3", nullptr, intOverflow},
        {"SELECT SUM(CAST(n_grande AS INT)) AS v FROM tipi", nullptr, intOverflow},
        {"SELECT SUM(n_grande) AS v FROM tipi", "2147483653", ""},
        {"SELECT SUM(CAST(n_grande AS DECIMAL(12,0))) AS v FROM tipi", "2147483653", ""},
        {"SELECT ABS(CAST(-2147483648 AS INT)) AS v", nullptr, intOverflow},
        {"SELECT ABS(-2147483648) AS v", "2147483648", ""},
        {"SELECT n_grande + 1 AS v FROM tipi WHERE n_riga = 1", "2147483648", ""},
        // A text beside a number in arithmetic is converted to the number's type; a date less a
        // number is that many days before it.
        {"SELECT 'abc' * 2 AS v", nullptr, notInt + "abc' to data type int."},
        {"SELECT '12abc' - 2 AS v", nullptr, notInt + "12abc' to data type int."},
        {"SELECT '5.5' + 1 AS v", nullptr, notInt + "5.5' to data type int."},
        {"SELECT c_codice * 2 AS v FROM tipi WHERE n_riga = 1", "20", ""},
        {"SELECT '2.5' * 2.0 AS v", "5", ""},
        {"SELECT CONVERT(VARCHAR(8), dt_giorno - 1, 112) AS v FROM tipi WHERE n_riga = 1", "20260330", ""},
        {"SELECT CONVERT(VARCHAR(8), CAST('20261217' AS DATETIME) - (n_riga + 1), 112) AS v FROM tipi WHERE "
         "n_riga = 2",
         "20261214", ""},
        {"SELECT ISNULL(x, 2.5) AS v FROM (SELECT CAST(NULL AS INT) AS x) AS u", "2", ""},
        {"SELECT ISNULL(x, 'abc') AS v FROM (SELECT CAST(NULL AS INT) AS x) AS u", nullptr,
         notInt + "abc' to data type int."},
        {"SELECT ISNULL(x, 'abcdef') AS v FROM (SELECT CAST(NULL AS VARCHAR(2)) AS x) AS u", "ab", ""},
        // WHERE, GROUP BY and HAVING name the columns of FROM, never an alias of the select list.
        {"SELECT c_codice AS k, COUNT(*) AS v FROM tipi GROUP BY k", nullptr, "Invalid column name 'k'."},
        {"SELECT n_riga AS k FROM tipi WHERE k = 1", nullptr, "Invalid column name 'k'."},
        {"SELECT COUNT(*) AS v FROM tipi GROUP BY n_riga HAVING v > 0", nullptr, "Invalid column name 'v'."},
        {"SELECT MAX(n_riga) AS v FROM tipi WHERE v < 3", nullptr, "Invalid column name 'v'."},
        {"SELECT COUNT(*) AS v FROM (SELECT n_riga + 10 AS n_riga FROM tipi WHERE n_riga = 2) AS u", "1", ""},
        {"SELECT n_riga AS v FROM tipi AS t WHERE EXISTS (SELECT 1 FROM tipi AS v WHERE v.n_riga = t.n_riga "
         "+ 2)",
         "1", ""},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error.c_str());
    // A write that fails so writes nothing.
    ExpectValueOrError(root_, "UPDATE tipi SET n_riga = n_riga * 1000000000", nullptr, intOverflow.c_str());
    ExpectValueOrError(root_, "UPDATE valori SET ds_valore = 'x' WHERE c_valore = 128", nullptr,
                       notInt.c_str());
    ExpectValueOrError(root_, "SELECT SUM(n_riga) AS v FROM tipi", "6", nullptr);
    ExpectValueOrError(root_, "SELECT COUNT(*) AS v FROM valori WHERE ds_valore = 'x'", "0", nullptr);
}

// A BIGINT column of a table the caller makes gives back a fraction written into it cut towards
// zero, as an INT column does; a value beyond 64 bits is refused when written, naming the column,
// and one another program wrote fails the query naming the field.
TEST_F(PassThroughByName, ABigintColumnCutsAFractionAndNamesAFieldBeyondItsBits) {
    ASSERT_EQ(Sql(root_, "CREATE TABLE grandi (n_riga INT, n_intero INT, n_grande BIGINT)").hr, S_OK);
    ASSERT_EQ(
        Sql(root_, "INSERT INTO grandi VALUES (1, 1.5, 1.5), (2, -2.5, -2.5), (3, 7, 9007199254740993)").hr,
        S_OK);
    ExpectAnswer(root_, "SELECT n_intero, n_grande FROM grandi ORDER BY n_riga",
                 "<ROWDATA><ROW n_intero=\"1\" n_grande=\"1\"/><ROW n_intero=\"-2\" n_grande=\"-2\"/>"
                 "<ROW n_intero=\"7\" n_grande=\"9007199254740993\"/></ROWDATA>");
    ExpectRefused(root_, "INSERT INTO grandi VALUES (4, 1, 1e30)",
                  "Arithmetic overflow error converting expression to data type bigint for column 'n_grande' "
                  "of table 'grandi'.");
    db_.Exec("INSERT INTO grandi VALUES (4, 1, 1e30)");
    ExpectRefused(root_, "SELECT n_grande FROM grandi ORDER BY n_riga", "field 'n_grande'");
}

// Texts as SQL Server makes them: a whole number too long for a char or varchar is "*", a char is
// padded with blanks to its length, LEN of a decimal literal counts its digits, SUBSTRING takes the
// characters from its start whatever it is, UPPER and LOWER change letters of every alphabet, REPLACE
// finds as texts compare, a date is written in a style of CONVERT (SQL Server's default one
// without), and a conversion to a text type reaches the caller as a string field.
TEST_F(PassThroughByName, TextsAreMadeAsSqlServerMakesThem) {
    const struct {
        const char* sql;
        const char* value;
        const char* error;
    } cases[] = {
        {"SELECT CAST(123456 AS VARCHAR(5)) AS v", "*", nullptr},
        {"SELECT CAST(123456 AS CHAR(2)) AS v", "*", nullptr},
        {"SELECT CAST(12345 AS VARCHAR(5)) AS v", "12345", nullptr},
        {"SELECT CAST(123456 AS NVARCHAR(5)) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type nvarchar."},
        {"SELECT CAST('ab' AS CHAR(4)) + '|' AS v", "ab  |", nullptr},
        {"SELECT CONVERT(NCHAR(3), 'a') + '|' AS v", "a  |", nullptr},
        {"SELECT LEN(12.50) AS v", "5", nullptr},
        {"SELECT LEN(-0.500) AS v", "6", nullptr},
        {"SELECT SUBSTRING('abcdef', -1, 3) AS v", "a", nullptr},
        {"SELECT SUBSTRING('abcdef', 0, 3) AS v", "ab", nullptr},
        {"SELECT SUBSTRING('abcdef', 5, 10) AS v", "ef", nullptr},
        {"SELECT SUBSTRING('\xC3\xA0\xC3\xA8x', 2, 1) AS v", "\xC3\xA8", nullptr},
        {"SELECT '[' + SUBSTRING('abcdef', CHARINDEX('z', 'abcdef') - 1, 2) + ']' AS v", "[]", nullptr},
        {"SELECT SUBSTRING('abcdef', 2, -1) AS v", nullptr,
         "Invalid length parameter passed to the substring function."},
        {"SELECT SUBSTRING('abc', 2) AS v", nullptr, "The substring function requires 3 argument(s)."},
        {"SELECT LEFT('abc', -1) AS v", nullptr, "Invalid length parameter passed to the left function."},
        {"SELECT UPPER('\xC3\xA0"
         "bc\xC3\xA8') AS v",
         "\xC3\x80"
         "BC\xC3\x88",
         nullptr},
        {"SELECT LOWER('\xC3\x80\xC3\x89\xC3\x96\xCE\xA3') AS v", "\xC3\xA0\xC3\xA9\xC3\xB6\xCF\x83",
         nullptr},
        {"SELECT REPLACE('aAa', 'a', 'x') AS v", "xxx", nullptr},
        {"SELECT REPLACE('\xC3\x88"
         "e\xC3\xA8', '\xC3\xA8', 'x') AS v",
         "xex", nullptr},
        {"SELECT REPLACE('abc', '', 'x') AS v", "abc", nullptr},
        {"SELECT CHAR(65) + CHAR(128) AS v", "A\xE2\x82\xAC", nullptr},
        {"SELECT CHAR(256) AS v", "", nullptr},
        {"SELECT REPLICATE('a', -1) AS v", "", nullptr},
        {"SELECT SPACE(-1) AS v", "", nullptr},
        {"SELECT CONVERT(VARCHAR(10), CAST('2026-01-15 13:45' AS DATETIME), 120) AS v", "2026-01-15",
         nullptr},
        {"SELECT CONVERT(VARCHAR(30), CAST('2026-01-15 13:45' AS DATETIME), 120) AS v", "2026-01-15 13:45:00",
         nullptr},
        {"SELECT CAST(CAST('2026-01-05 09:05' AS DATETIME) AS VARCHAR) AS v", "Jan  5 2026  9:05AM", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05 00:05' AS DATETIME), 100) AS v", "Jan  5 2026 12:05AM",
         nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05 21:05:07.250' AS DATETIME), 109) AS v",
         "Jan  5 2026  9:05:07:250PM", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05' AS DATETIME), 101) AS v", "01/05/2026", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05' AS DATETIME), 1) AS v", "01/05/26", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05' AS DATETIME), 106) AS v", "05 Jan 2026", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05' AS DATETIME), 107) AS v", "Jan 05, 2026", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05 21:05:07.250' AS DATETIME), 113) AS v",
         "05 Jan 2026 21:05:07:250", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05 21:05:07.250' AS DATETIME), 114) AS v", "21:05:07:250",
         nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05 21:05:07.250' AS DATETIME), 121) AS v",
         "2026-01-05 21:05:07.250", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05 21:05:07' AS DATETIME), 126) AS v", "2026-01-05T21:05:07",
         nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05' AS DATETIME), 23) AS v", "2026-01-05", nullptr},
        {"SELECT CONVERT(VARCHAR, CAST('2026-01-05' AS DATETIME), 111) AS v", "2026/01/05", nullptr},
        {"SELECT CONVERT(VARCHAR(10), '2026-01-05', 103) AS v", "2026-01-05",
         nullptr}, // a text keeps its form
        {"SELECT CONVERT(VARCHAR, 12, 103) AS v", "12", nullptr},
        {"SELECT CONVERT(DATETIME, '15/01/2026', 103) AS v", "20260115T00:00:00000", nullptr},
        {"SELECT CONVERT(DATETIME, '15.01.26 10:30', 4) AS v", "20260115T10:30:00000", nullptr},
        {"SELECT CONVERT(DATETIME, '01-15-2026', 110) AS v", "20260115T00:00:00000", nullptr},
        {"SELECT CONVERT(DATETIME, '20260115', 103) AS v", "20260115T00:00:00000", nullptr},
        {"SELECT CONVERT(DATETIME, '31/02/2026', 103) AS v", nullptr,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT CAST('2026-01-15 10:30:29' AS SMALLDATETIME) AS v", "20260115T10:30:00000", nullptr},
        {"SELECT CAST('2026-01-15 10:30:30' AS SMALLDATETIME) AS v", "20260115T10:31:00000", nullptr},
        {"SELECT CAST('2080-01-01' AS SMALLDATETIME) AS v", nullptr,
         "The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range "
         "value."},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error);
    // A date written as a text in a style is a text, and so reaches the caller.
    ExpectAnswer(root_, "SELECT CONVERT(VARCHAR(10), CAST('2026-01-15 13:45' AS DATETIME), 120) AS d",
                 "<FIELDS><FIELD attrname=\"d\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS>");
    ExpectAnswer(root_,
                 "SELECT CAST(GETDATE() AS VARCHAR(23)) AS d, CONVERT(varchar(23), GETDATE(), 121) AS e",
                 "<FIELDS><FIELD attrname=\"d\" fieldtype=\"string\" WIDTH=\"23\"/><FIELD attrname=\"e\" "
                 "fieldtype=\"string\" WIDTH=\"23\"/></FIELDS>");
}

// What an expression computes as a text (LEFT, SUBSTRING, UPPER, a "+" of texts, a conversion to a
// text) compares, groups, sorts and counts DISTINCT as texts do: without case, trailing blanks
// ignored, as columns and literals already do.
TEST_F(PassThroughByName, TextsComputedByAnExpressionCompareAsTexts) {
    const std::string words = "(SELECT 'abc' AS s, 'ABX' AS t UNION ALL SELECT 'ABd', 'abd' UNION ALL "
                              "SELECT 'ab ', 'AB') w";
    const std::pair<std::string, const char*> counts[] = {
        {"SELECT COUNT(DISTINCT LEFT(s, 2)) AS v FROM " + words, "1"},
        {"SELECT COUNT(DISTINCT SUBSTRING(s, 1, 2)) AS v FROM " + words, "1"},
        {"SELECT COUNT(DISTINCT LEFT(s, 2) + 'x') AS v FROM " + words, "1"},
        {"SELECT COUNT(DISTINCT LEFT(s, 3)) AS v FROM (SELECT 'ab ' AS s UNION ALL SELECT 'AB') w", "1"},
        {"SELECT COUNT(*) AS v FROM (SELECT LOWER(LEFT(s, 2)) AS k FROM " + words + " GROUP BY LEFT(s, 2)) g",
         "1"},
        {"SELECT COUNT(*) AS v FROM " + words + " WHERE LEFT(s, 2) = LEFT(t, 2)", "3"},
        {"SELECT COUNT(*) AS v FROM " + words + " WHERE LEFT(s, 3) = t", "2"},
        {"SELECT COUNT(*) AS v FROM " + words + " WHERE CAST(s AS VARCHAR(2)) = LOWER(LEFT(t, 2))", "3"},
        {"SELECT COUNT(*) AS v FROM (SELECT REPLACE(s, 'x', 'y') AS r FROM " + words +
             " UNION SELECT 'ABC') r",
         "3"},
    };
    for (const auto& [sql, n] : counts)
        ExpectAnswer(root_, sql, std::string("<ROWDATA><ROW v=\"") + n + "\"/></ROWDATA>");
    ExpectAnswer(root_,
                 "SELECT LEFT(s, 3) AS v FROM (SELECT 'Gamma' AS s UNION ALL SELECT 'bet' UNION ALL SELECT "
                 "'Alfa') w ORDER BY LEFT(s, 3)",
                 "<ROWDATA><ROW v=\"Alf\"/><ROW v=\"bet\"/><ROW v=\"Gam\"/></ROWDATA>");
    ExpectAnswer(root_, "SELECT MAX(UPPER(s) + '') AS v FROM (SELECT 'zeta' AS s UNION ALL SELECT 'Alfa') w",
                 "<ROWDATA><ROW v=\"ZETA\"/></ROWDATA>");
}

// One rule for what the engine does not compute as SQL Server does: a function, a style or a
// conversion fails naming it, never gives another value.
TEST_F(PassThroughByName, WhatTheEngineDoesNotComputeAsSqlServerFailsNamingIt) {
    const struct {
        const char* sql;
        const char* value;
        const char* error;
    } cases[] = {
        {"SELECT FORMAT(12.5, 'N2') AS v", nullptr, "'FORMAT' is not a recognized built-in function name"},
        {"SELECT SOUNDEX('Rossi') AS v", nullptr, "'SOUNDEX' is not a recognized built-in function name"},
        {"SELECT CAST(GETDATE() AS TIME) AS v", nullptr,
         "CAST or CONVERT to time is not run by the embedded database engine."},
        {"SELECT CONVERT(UNIQUEIDENTIFIER, 'a') AS v", nullptr,
         "CAST or CONVERT to uniqueidentifier is not run by the embedded database engine."},
        {"SELECT CAST(1 AS FOO) AS v", nullptr, "Type FOO is not a defined system type."},
        {"SELECT CAST(12 AS TEXT) AS v", nullptr,
         "Explicit conversion from data type int to text is not allowed."},
        {"SELECT CONVERT(VARCHAR, GETDATE(), 130) AS v", nullptr,
         "CONVERT style 130 of a date is not run by the embedded database engine."},
        {"SELECT CONVERT(VARCHAR, GETDATE(), 99) AS v", nullptr,
         "99 is not a valid style number when converting from datetime to a character string."},
        {"SELECT CONVERT(DATETIME, '15/01/2026', 130) AS v", nullptr,
         "CONVERT style 130 of a text to a date is not run by the embedded database engine."},
        {"SELECT CONVERT(VARCHAR, CAST(1.5 AS FLOAT), 1) AS v", nullptr,
         "CONVERT style 1 of a number with a fraction is not run by the embedded database engine."},
        {"SELECT LOG(0) AS v", nullptr, "An invalid floating point operation occurred."},
        {"SELECT LOG10(-1) AS v", nullptr, "An invalid floating point operation occurred."},
        {"SELECT SQRT(-1) AS v", nullptr, "An invalid floating point operation occurred."},
        {"SELECT ASIN(2) AS v", nullptr, "An invalid floating point operation occurred."},
        {"SELECT EXP(1000) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type float."},
        {"SELECT SQRT('a') AS v", nullptr, "Error converting data type varchar to float."},
        {"SELECT SUM(x) AS v FROM (SELECT 'a' AS x) u", nullptr,
         "Operand data type varchar is invalid for sum operator."},
        {"SELECT SUM(x) AS v FROM (SELECT 1.5 AS x UNION ALL SELECT 2) u", "3.5", nullptr},
        {"SELECT LOG(100, 10) AS v", "2", nullptr},
        {"SELECT LOG(EXP(2)) AS v", "2", nullptr},
        {"SELECT SQRT('16') AS v", "4", nullptr},
        {"SELECT RADIANS(180) AS v", "3", nullptr},
        {"SELECT DEGREES(1) AS v", "57", nullptr},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error);
    // A batch calls them as a statement does; a table named as one of them is a table.
    ExpectValueOrError(
        root_, "DECLARE @n INT; SET @n = 2; SELECT UPPER('\xC3\xA0') + CAST(POWER(@n, 3) AS VARCHAR) AS v",
        "\xC3\x80"
        "8",
        nullptr);
    ASSERT_EQ(Sql(root_, "CREATE TABLE log (n INT)").hr, S_OK);
    ASSERT_EQ(Sql(root_, "INSERT INTO log (n) VALUES (4)").hr, S_OK);
    ExpectValueOrError(root_, "WITH sum(x) AS (SELECT SQRT(n) FROM log) SELECT x AS v FROM sum", "2",
                       nullptr);
}

// A variable holds a value of its declared type, the value assigned to it converted as SQL Server
// converts it: a text into a datetime is that day (equal to a date column's day, written in a style,
// moved by a number of days), a text cut to a varchar's length (one character when none is
// declared), a fraction cut towards zero into an int, a number into a bit 0 or 1, a decimal rounded
// to its scale; an int beside a text of digits adds; a text that is no int is refused.
TEST_F(PassThroughByName, AVariableHoldsAValueOfItsDeclaredType) {
    const struct {
        const char* sql;
        const char* value;
        const char* error;
    } cases[] = {
        {"DECLARE @a DATETIME; SET @a = '20260101'; SELECT COUNT(*) AS v FROM rilasci_listino WHERE "
         "c_listino = 'PUB2026' AND dt_rilascio_editoriale = @a",
         "1", nullptr},
        {"DECLARE @d DATETIME; SET @d = '20261217'; SELECT CONVERT(VARCHAR(10), @d, 103) AS v", "17/12/2026",
         nullptr},
        {"DECLARE @d DATETIME; SET @d = '20261217'; SELECT CONVERT(VARCHAR(8), @d + 1, 112) AS v", "20261218",
         nullptr},
        {"DECLARE @s VARCHAR(3); SET @s = 'abcdef'; SELECT @s AS v", "abc", nullptr},
        {"DECLARE @s VARCHAR; SET @s = 'abc'; SELECT @s AS v", "a", nullptr},
        {"DECLARE @i INT; SET @i = 3.7; SELECT @i AS v", "3", nullptr},
        {"DECLARE @i INT; SET @i = 3.7; SELECT @i * 2 AS v", "6", nullptr},
        {"DECLARE @b BIT; SET @b = 5; SELECT @b AS v", "1", nullptr},
        {"DECLARE @p DECIMAL(5,2); SET @p = 10.555; SELECT @p AS v", "10.56", nullptr},
        {"DECLARE @i INT; SET @i = '5'; SELECT @i + '1' AS v", "6", nullptr},
        {"DECLARE @i INT; SET @i = 'abc'; SELECT @i AS v", nullptr,
         "Conversion failed when converting the varchar value 'abc' to data type int."},
        {"DECLARE @i SMALLINT; SET @i = 40000; SELECT @i AS v", nullptr,
         "Arithmetic overflow error for data type smallint, value = 40000."},
    };
    for (const auto& c : cases)
        ExpectValueOrError(root_, c.sql, c.value, c.error);
}

// A table the caller makes holds in a column of a decimal type what SQL Server holds there: a value
// rounded at the column's scale (1.005 is 1.01 in a DECIMAL(10,2), 1.25 is 1.3 in a NUMERIC(5,1)), a
// whole value as a decimal one, which divides and averages as one (3 / 2 is 1.5, the AVG of 2 and 3
// 2.5), a column added later as well; a whole-number column beside them holds 7 / 2.0 as 3.
TEST_F(PassThroughByName, ADecimalColumnOfATableTheCallerMakesHoldsDecimals) {
    ASSERT_EQ(Sql(root_, "CREATE TABLE prezzi_prova (p DECIMAL(10,2), q NUMERIC(5, 1), n INT)").hr, S_OK);
    ASSERT_EQ(
        Sql(root_, "INSERT INTO prezzi_prova (p, q, n) VALUES (3, 2, 7 / 2.0), (2, 1.25, 1), (1.005, 3, 0)")
            .hr,
        S_OK);
    ASSERT_EQ(Sql(root_, "ALTER TABLE prezzi_prova ADD r MONEY").hr, S_OK);
    ASSERT_EQ(Sql(root_, "UPDATE prezzi_prova SET r = 4 WHERE n = 3").hr, S_OK);
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT p / 2 AS v FROM prezzi_prova WHERE n = 3", "1.5"},
        {"SELECT AVG(p) AS v FROM prezzi_prova WHERE p > 1.5", "2.5"},
        {"SELECT p AS v FROM prezzi_prova WHERE n = 0", "1.01"},
        {"SELECT q AS v FROM prezzi_prova WHERE n = 1", "1.3"},
        {"SELECT q / 4 AS v FROM prezzi_prova WHERE n = 3", "0.5"},
        {"SELECT r / 8 AS v FROM prezzi_prova WHERE n = 3", "0.5"},
        {"SELECT COUNT(*) AS v FROM prezzi_prova WHERE n = 3", "1"},
    };
    for (const auto& [sql, value] : cases)
        ExpectValueOrError(root_, sql, value, nullptr);
}

} // namespace

// Values the engine gave otherwise than SQL Server, silently, are SQL Server's: comments nest; a
// datetime compared with LIKE is its default text ('Dec 31 2026 12:00AM'), a date less a date is the
// days between them; a float converted to a text has six digits, a money two decimals; a text of two
// that are not of a large-value type is cut at 8,000 bytes, REPLICATE cuts its result there unless
// its text is of one; and what overflows fails as SQL Server fails (a numeric past 38 digits, a
// float past a double's range, a sum of floats, a decimal of 38 digits) where the engine gave a
// number or an infinity.
TEST_F(PassThroughByName, ValuesTheEngineGaveOtherwiseAreSqlServers) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    const std::string year = std::to_string(local.tm_year + 1900 + 1); // whole in the calendars
    const std::string overflow = "Arithmetic overflow error converting ";
    const TableCase cases[] = {
        {"SELECT 1 /* /* */ + 1 -- */\nAS v", "1", ""},
        {"SELECT 2 /* a /* b */ c */ AS v", "2", ""},
        {"SELECT COUNT(*) AS v FROM calendari WHERE dt_calendario LIKE '" + year + "%'", "0", ""},
        {"SELECT CAST(CAST('2026-12-31' AS DATETIME) AS VARCHAR(30)) AS v", "Dec 31 2026 12:00AM", ""},
        {"SELECT CASE WHEN CAST('2026-12-31 10:05' AS DATETIME) LIKE 'Dec 31 2026%10:05AM' THEN 1 ELSE 0 END "
         "AS v",
         "1", ""},
        {"SELECT CASE WHEN CAST('2026-12-31' AS DATE) LIKE '2026-12-31' THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT LEN(CAST('2026-12-31' AS DATETIME)) AS v", "19", ""},
        {"SELECT CAST(CAST('2026-12-31 10:05' AS DATE) AS VARCHAR(30)) AS v", "2026-12-31", ""},
        {"SELECT CAST(CAST('2026-01-03' AS DATETIME) - CAST('2026-01-01' AS DATETIME) AS FLOAT) AS v", "2",
         ""},
        {"SELECT CAST(CAST('2026-01-03 18:00' AS DATETIME) - CAST('2026-01-01' AS DATETIME) AS FLOAT) AS v",
         "2.75", ""},
        {"SELECT CAST('2026-01-01' AS DATETIME) - CAST('2026-01-03' AS DATETIME) AS v",
         "18991230T00:00:00000", ""},
        {"SELECT CAST('2026-01-01' AS DATETIME) + CAST('1900-01-03' AS DATETIME) AS v",
         "20260103T00:00:00000", ""},
        {"SELECT CAST(CAST(123456789 AS FLOAT) AS VARCHAR(30)) AS v", "1.23457e+008", ""},
        {"SELECT LEN(CAST(1e10 AS FLOAT)) AS v", "6", ""},
        {"SELECT CONVERT(VARCHAR(30), CAST(-0.00001 AS FLOAT)) + '|' + CAST(CAST(0.5 AS REAL) AS "
         "VARCHAR(10)) AS v",
         "-1e-005|0.5", ""},
        {"SELECT CAST(CAST(123456.7 AS FLOAT) AS VARCHAR(30)) + CAST(CAST(1234567 AS FLOAT) AS VARCHAR(30)) "
         "AS v",
         "1234571.23457e+006", ""},
        {"SELECT CONVERT(VARCHAR(30), CAST(1 AS FLOAT), 2) AS v", nullptr,
         "CONVERT style 2 of a number with a fraction is not run by the embedded database engine."},
        {"SELECT LEN(REPLICATE('a', 5000) + REPLICATE('b', 5000)) AS v", "8000", ""},
        {"SELECT LEN(REPLICATE('a', 5000) + CAST(REPLICATE('b', 5000) AS VARCHAR(MAX))) AS v", "10000", ""},
        {"SELECT LEN(REPLICATE(CAST('a' AS VARCHAR(MAX)), 9000)) AS v", "9000", ""},
        {"SELECT LEN(REPLICATE('abc', 3000)) AS v", "8000", ""},
        {"SELECT RIGHT(REPLICATE('abc', 3000), 3) AS v", "cab", ""},
        {"SELECT LEN(REPLICATE('a', 3000000000)) AS v", "8000", ""},
        {"SELECT LEN(REPLICATE(CAST('ab' AS VARCHAR(MAX)), 1100000000)) AS v", nullptr,
         "Attempting to grow LOB beyond maximum allowed size of 2147483647 bytes."},
        {"SELECT CAST(CAST(1 AS MONEY) / 8 AS VARCHAR(10)) AS v", "0.13", ""},
        {"SELECT CAST(CAST(-2.5 AS SMALLMONEY) AS VARCHAR(10)) + '|' + CAST(CAST(1234.5678 AS MONEY) AS "
         "VARCHAR(20)) "
         "AS v",
         "-2.50|1234.57", ""},
        {"SELECT CAST(0x41 AS VARCHAR(5)) AS v", nullptr,
         "The binary value 0x41 is not run by the embedded database engine."},
        {"SELECT 123456789012345678901234567890123456789 AS v", nullptr,
         "The number '123456789012345678901234567890123456789' is out of the range for numeric "
         "representation "
         "(maximum precision 38)."},
        {"SELECT 1e400 AS v", nullptr,
         "The floating point value '1e400' is out of the range of computer representation (8 bytes)."},
        {"SELECT CAST(1 AS DECIMAL(38,0)) + 60000000000000000000000000000000000000 AS v", "6e+37", ""},
        {"SELECT CAST(60000000000000000000000000000000000000 AS DECIMAL(38,0)) + "
         "60000000000000000000000000000000000000 "
         "AS v",
         nullptr, overflow},
        {"SELECT SUM(x) AS v FROM (SELECT CAST(1e308 AS FLOAT) AS x UNION ALL SELECT CAST(1e308 AS FLOAT)) t",
         nullptr, overflow + "expression to data type float."},
        {"SELECT 1e308 * 10 AS v", nullptr, overflow + "expression to data type float."},
        {"SELECT CAST(1e308 AS FLOAT) + 1e308 AS v", nullptr, overflow + "expression to data type float."},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.sql);
        ExpectValueOrError(root_, c.sql, c.value, c.error.c_str());
    }
    // A datetime's LIKE reads its default text: the days of December of the year, as many as its
    // month counts.
    const std::string december = "SELECT COUNT(*) AS v FROM calendari WHERE YEAR(dt_calendario) = " + year +
                                 " AND MONTH(dt_calendario) = 12";
    const TextOutcome counted = Sql(root_, december);
    const std::size_t at = counted.text.find("<ROW v=\"");
    ASSERT_NE(at, std::string::npos) << counted.description;
    const std::string n = counted.text.substr(at + 8, counted.text.find('"', at + 8) - at - 8);
    EXPECT_NE(n, "0");
    ExpectValueOrError(root_,
                       "SELECT COUNT(*) AS v FROM calendari WHERE dt_calendario LIKE 'Dec%" + year + "%'",
                       n.c_str(), nullptr);
}

// SQLite's own names and forms, which the engine ran, fail as SQL Server fails them, with nothing of
// the text run: its schemas (main., aux., temp.), its tables and a row's number, its frames of a
// window, a negative number of rows (TOP, LAG's offset, written or computed), the operators SQL
// Server refuses for a type, a condition and a value in each other's place, a text beside a
// datetime, an ORDER BY of a DISTINCT outside its list, two columns of one name, a comment left open,
// a name past 128 characters or of none, NULLIF and COALESCE of the NULL constant, a parameter
// marker and AUTOINCREMENT.
TEST_F(PassThroughByName, SqlitesOwnNamesAndFormsFailAsSqlServerFailsThem) {
    const std::string listino = "SELECT ds_listino AS v FROM tab_listini WHERE c_listino = 'PUB2026'";
    const char* kept = "Listino al pubblico 2026";
    const std::string pub = "SELECT COUNT(*) AS v FROM delta_punti WHERE c_listino = 'PUB2026'";
    const std::string three = "(SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3) t";
    const std::string notCondition =
        "An expression of non-boolean type specified in a context where a condition "
        "is expected, near '";
    const std::string longName(129, 'n');
    const TableCase cases[] = {
        {"UPDATE main.tab_listini SET ds_listino = 'x' WHERE c_listino = 'PUB2026'", nullptr,
         "Invalid object name 'main.tab_listini'.", listino, kept},
        {"DELETE FROM aux.delta_punti WHERE c_listino = 'PUB2026'", nullptr,
         "Invalid object name 'aux.delta_punti'.", pub, "6"},
        {"SELECT COUNT(*) AS v FROM temp.sqlite_master", nullptr,
         "Invalid object name 'temp.sqlite_master'."},
        {"SELECT COUNT(*) AS v FROM sqlite_master", nullptr, "Invalid object name 'sqlite_master'."},
        {"SELECT MAX(rowid) AS v FROM tab_listini", nullptr, "Invalid column name 'rowid'."},
        {"DELETE FROM delta_punti WHERE c_listino = 'PUB2026' AND _rowid_ > 0", nullptr,
         "Invalid column name '_rowid_'.", pub, "6"},
        {"SELECT SUM(x) OVER (ORDER BY x RANGE BETWEEN 1 PRECEDING AND CURRENT ROW) AS v FROM " + three,
         nullptr, "RANGE is only supported with UNBOUNDED and CURRENT ROW window frame delimiters."},
        {"SELECT SUM(x) OVER (ORDER BY x ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW EXCLUDE CURRENT "
         "ROW) AS v "
         "FROM " +
             three,
         nullptr, "Incorrect syntax near 'EXCLUDE'."},
        {"SELECT MAX(r) AS v FROM (SELECT SUM(x) OVER (ORDER BY x ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) "
         "AS r FROM " +
             three + ") s",
         "5", ""},
        {"SELECT SUM(r) AS v FROM (SELECT LAG(x, -1) OVER (ORDER BY x) AS r FROM " + three + ") s", nullptr,
         "Offset parameter for Lag and Lead functions cannot be a negative value."},
        {"DECLARE @n INT = -1; SELECT SUM(r) AS v FROM (SELECT LEAD(x, @n, 0) OVER (ORDER BY x) AS r FROM " +
             three + ") s",
         nullptr, "Offset parameter for Lag and Lead functions cannot be a negative value."},
        {"DECLARE @n INT = 2; SELECT SUM(r) AS v FROM (SELECT LAG(x, @n, 0) OVER (ORDER BY x) AS r FROM " +
             three + ") s",
         "1", ""},
        {"SELECT TOP (-1) c_articolo AS v FROM art_generali", nullptr,
         "A TOP N or FETCH rows count value may not be negative."},
        {"DECLARE @n INT = -1; SELECT TOP (@n) c_articolo AS v FROM art_generali", nullptr,
         "A TOP N or FETCH rows count value may not be negative."},
        {"DECLARE @n INT = 1; SELECT MIN(x) AS v FROM (SELECT TOP (@n + 1) x FROM " + three +
             " ORDER BY x DESC) s",
         "2", ""},
        {"SELECT CAST(7.5 AS FLOAT) % 2 AS v", nullptr,
         "The data types float and int are incompatible in the modulo operator."},
        {"SELECT 7.5 % 2 AS v", "1.5", ""},
        {"SELECT 1.5 & 1 AS v", nullptr,
         "The data types numeric and int are incompatible in the boolean AND operator."},
        {"SELECT 6 & 3 AS v", "2", ""},
        {"SELECT 1 = 1 AS v", nullptr, "Incorrect syntax near '='."},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE fg_prodotto_finito", nullptr,
         notCondition + "fg_prodotto_finito'."},
        {"SELECT EXISTS (SELECT 1) AS v", nullptr, "Incorrect syntax near the keyword 'EXISTS'."},
        {"UPDATE tab_listini SET ds_listino = 'x' WHERE NOT 0", nullptr, notCondition + "0'.", listino, kept},
        {"SELECT TOP 1 'Data: ' + dt_calendario AS v FROM calendari", nullptr,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT DISTINCT c_articolo AS v FROM art_generali ORDER BY ds_estesa", nullptr,
         "ORDER BY items must appear in the select list if SELECT DISTINCT is specified."},
        {"SELECT DISTINCT TOP 1 c_articolo AS v FROM art_generali WHERE c_articolo = 'BASE60' ORDER BY "
         "c_articolo",
         "BASE60", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT 1 AS a, 2 AS A) x", nullptr,
         "The column 'A' was specified multiple times for 'x'."},
        {"WITH c (a, a) AS (SELECT 1, 2) SELECT COUNT(*) AS v FROM c", nullptr,
         "The column 'a' was specified multiple times for 'c'."},
        {"UPDATE tab_listini SET ds_listino = 'x' WHERE c_listino = 'PUB2026' /* open", nullptr,
         "Missing end comment mark '*/'.", listino, kept},
        {"SELECT 1 AS " + longName, nullptr, "is too long. Maximum length is 128."},
        {"SELECT 1 AS []", nullptr, "An object or column name is missing or empty."},
        {"SELECT NULLIF(NULL, 1) AS v", nullptr,
         "The type of the first argument to NULLIF cannot be the NULL constant because the type of the first "
         "argument has to be known."},
        {"SELECT COALESCE(NULL, NULL) AS v", nullptr,
         "At least one of the arguments to COALESCE must be an expression that is not the NULL constant."},
        {"SELECT ? AS v", nullptr, "Incorrect syntax near '?'."},
        {"CREATE TABLE prova_auto (id INTEGER PRIMARY KEY AUTOINCREMENT)", nullptr,
         "Incorrect syntax near 'AUTOINCREMENT'.", "SELECT COUNT(*) AS v FROM prova_auto", nullptr},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.sql);
        ExpectValueOrError(root_, c.sql, c.value, c.error.c_str());
        if (!c.readBack.empty())
            ExpectValueOrError(root_, c.readBack, c.read,
                               c.read ? nullptr : "Invalid object name 'prova_auto'.");
    }
    // What a nested comment holds is no statement beside the upkeep's.
    EXPECT_EQ(Sql(root_, "VACUUM /* /* */ ; DELETE FROM delta_punti WHERE c_listino = 'PUB2026' */").hr,
              S_OK);
    ExpectValueOrError(root_, pub, "6", nullptr);
}

// What a caller sends is read against the table of the statements, constructs, functions and types
// the engine computes as SQL Server does: each construct of the table gives SQL Server's value, and
// whatever the table does not hold (SQLite's own functions and syntax, T-SQL the engine does not
// run) is refused naming it, with nothing of the text run. Where SQL Server fails a statement the
// engine would have answered (a function with too many arguments, a name in double quotes that no
// table has, a column outside the GROUP BY, a scalar subquery of several rows) it fails as SQL
// Server does; an item written alias = expression names its column.
TEST_F(PassThroughByName, WhatACallerSendsIsReadAgainstTheTableOfWhatTheEngineRuns) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const char* kept = "Base 1 anta L 60 P 58 H 72";
    const std::string pub = "SELECT COUNT(*) AS v FROM delta_punti WHERE c_listino = 'PUB2026'";
    const std::string notRun = " is not run by the embedded database engine.";
    const std::string noFunction =
        "' is not a recognized built-in function name: the embedded database engine does not run it.";
    const std::string severalRows = "Subquery returned more than 1 value. This is not permitted when the "
                                    "subquery follows =, !=, <, <= , >, "
                                    ">= or when the subquery is used as an expression.";
    const std::string three = "(SELECT 1 AS x UNION ALL SELECT 1 UNION ALL SELECT 2) t";
    const std::string notGrouped =
        "' is invalid in the select list because it is not contained in either an aggregate function or the "
        "GROUP BY clause.";
    const std::string notGroupedOrder =
        "' is invalid in the ORDER BY clause because it is not contained in either an aggregate function or "
        "the GROUP BY clause.";
    const std::string nestedOrder =
        "The ORDER BY clause is invalid in views, inline functions, derived tables, "
        "subqueries, and common table expressions, unless TOP, OFFSET or FOR XML "
        "is also specified.";
    const std::string grouped =
        "SELECT c_articolo AS v FROM art_generali WHERE c_articolo = 'BASE60' GROUP BY "
        "c_articolo ORDER BY ";
    const TableCase cases[] = {
        // Functions outside the table, SQLite's among them.
        {"SELECT TRY_CONVERT(INT, '1') AS v", nullptr, "'TRY_CONVERT" + noFunction},
        {"SELECT printf('%d', 1) AS v", nullptr, "'printf" + noFunction},
        {"SELECT instr('abc', 'b') AS v", nullptr, "'instr" + noFunction},
        {"SELECT json_extract('{\"a\": 1}', '$.a') AS v", nullptr, "'json_extract" + noFunction},
        {"SELECT group_concat(c_articolo) AS v FROM art_generali", nullptr, "'group_concat" + noFunction},
        {"SELECT ifnull(NULL, 1) AS v", nullptr, "'ifnull" + noFunction},
        {"SELECT typeof(1) AS v", nullptr, "'typeof" + noFunction},
        {"UPDATE art_generali SET ds_estesa = substr(ds_estesa, 1, 2) WHERE c_articolo = 'BASE60'", nullptr,
         "'substr" + noFunction, ds, kept},
        // Functions of the table with the arguments SQL Server takes.
        {"SELECT MAX(1, 2) AS v", nullptr, "The max function requires 1 argument(s)."},
        {"SELECT ROUND(1.5) AS v", nullptr, "The round function requires 2 to 3 arguments."},
        {"SELECT ROW_NUMBER() AS v", nullptr, "The function 'ROW_NUMBER' must have an OVER clause."},
        {"SELECT LEN(LEFT(UPPER('abc'), 2)) + CHARINDEX('b', 'abc') AS v", "4", ""},
        // SQLite's syntax and T-SQL the engine does not run.
        {"SELECT 'a' || 'b' AS v", nullptr, "The operator ||" + notRun},
        {"SELECT c_articolo AS v FROM art_generali WHERE c_articolo GLOB 'B*'", nullptr, "GLOB" + notRun},
        {"SELECT c_articolo AS v FROM art_generali LIMIT 1", nullptr, "LIMIT" + notRun},
        {"SELECT c_articolo AS v FROM art_generali ORDER BY c_articolo OFFSET 1 ROWS", nullptr,
         "OFFSET ... FETCH" + notRun},
        {"PRAGMA table_info(art_generali)", nullptr, "PRAGMA" + notRun},
        {"MERGE art_generali AS t USING art_generali AS s ON t.c_articolo = s.c_articolo WHEN MATCHED THEN "
         "DELETE;",
         nullptr, "MERGE" + notRun, ds, kept},
        {"IF 1 = 1 UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60'", nullptr,
         "IF" + notRun, ds, kept},
        {"SELECT * INTO #copia FROM art_generali", nullptr, "SELECT ... INTO" + notRun},
        {"SELECT COUNT(*) AS v FROM #copia", nullptr, "The temporary table #copia" + notRun},
        {"SELECT CAST(1 AS TIME) AS v", nullptr, "CAST or CONVERT to time" + notRun},
        {"DECLARE @x XML; SELECT 1 AS v", nullptr, "The type xml" + notRun},
        {"SELECT CAST(1 AS FOO) AS v", nullptr, "Type FOO is not a defined system type."},
        // A refused statement of a batch: nothing of the batch runs.
        {"DELETE FROM delta_punti WHERE c_listino = 'PUB2026'; SELECT typeof(1) AS v", nullptr,
         "'typeof" + noFunction, pub, "6"},
        {"UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60' LIMIT 1", nullptr,
         "LIMIT" + notRun, ds, kept},
        // A name in double quotes is a name.
        {"SELECT \"abc\" AS v", nullptr, "Invalid column name 'abc'."},
        {"SELECT \"c_articolo\" AS \"v\" FROM art_generali WHERE \"c_articolo\" = 'BASE60'", "BASE60", ""},
        {"UPDATE art_generali SET ds_estesa = \"Nuova\" WHERE c_articolo = 'BASE60'", nullptr,
         "Invalid column name 'Nuova'.", ds, kept},
        // alias = expression names the column.
        {"SELECT v = LOWER(c_articolo) FROM art_generali WHERE c_articolo = 'BASE60'", "base60", ""},
        {"SELECT 'v' = LOWER(c_articolo) + 'x' FROM art_generali WHERE c_articolo = 'BASE60'", "base60x", ""},
        // Columns beside aggregates.
        {"SELECT c_articolo, COUNT(*) AS v FROM art_generali", nullptr, "Column 'c_articolo" + notGrouped},
        {"SELECT g.c_articolo AS v, COUNT(*) AS n FROM art_generali g GROUP BY g.ds_estesa", nullptr,
         "Column 'g.c_articolo" + notGrouped},
        {"SELECT COUNT(*) AS v FROM art_generali GROUP BY c_articolo HAVING ds_estesa = 'x'", nullptr,
         "Column 'ds_estesa' is invalid in the HAVING clause because it is not contained in either an "
         "aggregate "
         "function or the GROUP BY clause."},
        {"SELECT UPPER(c_articolo) AS v FROM art_generali WHERE c_articolo = 'base60' GROUP BY c_articolo "
         "HAVING "
         "COUNT(*) = 1",
         "BASE60", ""},
        {"SELECT LEFT(c_articolo, 4) AS v FROM art_generali WHERE c_articolo = 'BASE60' GROUP BY "
         "LEFT(c_articolo, "
         "4)",
         "BASE", ""},
        {"SELECT DATEPART(year, GETDATE()) - DATEPART(year, GETDATE()) + COUNT(*) AS v FROM art_generali "
         "WHERE "
         "c_articolo = 'BASE60'",
         "1", ""},
        // GROUP BY a name of the select list that no table of FROM has.
        {"SELECT LEFT(c_articolo, 2) AS v FROM art_generali GROUP BY v", nullptr, "Invalid column name 'v'."},
        // Scalar subqueries: one value or SQL Server's error; IN and EXISTS take several rows.
        {"SELECT (SELECT c_articolo FROM art_generali) AS v", nullptr, severalRows},
        {"SELECT (SELECT c_articolo FROM art_generali WHERE c_articolo = 'BASE60') AS v", "BASE60", ""},
        {"SELECT (SELECT c_articolo FROM art_generali WHERE 1 = 0) AS v", "", ""},
        {"SELECT (SELECT b.ds_estesa AS d FROM art_generali b WHERE b.c_articolo = a.c_articolo) AS v FROM "
         "art_generali a WHERE a.c_articolo = 'BASE60'",
         kept, ""},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo = (SELECT c_articolo FROM art_generali)",
         nullptr, severalRows},
        {"UPDATE art_generali SET ds_estesa = (SELECT c_articolo FROM art_generali) WHERE c_articolo = "
         "'BASE60'",
         nullptr, severalRows, ds, kept},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo = 'BASE60' AND c_articolo IN (SELECT "
         "c_articolo FROM art_generali)",
         "1", ""},
        {"SELECT CASE WHEN EXISTS (SELECT c_articolo FROM art_generali) THEN 1 ELSE 0 END AS v", "1", ""},
        // ORDER BY of a grouped query: a grouped column, an aggregate, a name or a position of the select
        // list.
        {"SELECT c_articolo AS v FROM art_generali GROUP BY c_articolo ORDER BY ds_estesa", nullptr,
         "Column 'art_generali.ds_estesa" + notGroupedOrder},
        {"SELECT g.c_articolo AS v FROM art_generali g GROUP BY g.c_articolo ORDER BY g.ds_estesa", nullptr,
         "Column 'g.ds_estesa" + notGroupedOrder},
        {"SELECT COUNT(*) AS v FROM art_generali ORDER BY UPPER(c_articolo)", nullptr,
         "Column 'art_generali.c_articolo" + notGroupedOrder},
        {grouped + "v", "BASE60", ""},
        {grouped + "COUNT(*) DESC", "BASE60", ""},
        {grouped + "1", "BASE60", ""},
        {grouped + "LOWER(c_articolo)", "BASE60", ""},
        // ORDER BY of a query inside another, without TOP.
        {"SELECT COUNT(*) AS v FROM (SELECT c_articolo FROM art_generali ORDER BY c_articolo) x", nullptr,
         nestedOrder},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo IN (SELECT c_articolo FROM art_generali "
         "ORDER BY c_articolo)",
         nullptr, nestedOrder},
        {"SELECT (SELECT c_articolo FROM art_generali WHERE c_articolo = 'BASE60' ORDER BY c_articolo) AS v",
         nullptr, nestedOrder},
        {"WITH c AS (SELECT c_articolo FROM art_generali ORDER BY c_articolo) SELECT COUNT(*) AS v FROM c",
         nullptr, nestedOrder},
        {"CREATE VIEW v_ordinati AS SELECT c_articolo FROM art_generali ORDER BY c_articolo", nullptr,
         nestedOrder},
        {"SELECT SUM(x) AS v FROM (SELECT TOP 2 x FROM " + three + " ORDER BY x DESC) s", "3", ""},
        {"SELECT (SELECT TOP 1 x FROM " + three + " ORDER BY x DESC) AS v", "2", ""},
        // A derived table without a name.
        {"SELECT * FROM (SELECT 1 AS a)", nullptr, "Incorrect syntax near ')'."},
        {"SELECT COUNT(*) AS v FROM (SELECT 1 AS a) WHERE 1 = 1", nullptr, "Incorrect syntax near ')'."},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.sql);
        ExpectValueOrError(root_, c.sql, c.value, c.error.c_str());
        if (!c.readBack.empty()) ExpectValueOrError(root_, c.readBack, c.read, nullptr);
    }
}

// Each construct, function and type of the table gives SQL Server's value in a case of its own.
TEST_F(PassThroughByName, EachConstructFunctionAndTypeOfTheTableGivesSqlServersValue) {
    const std::string three = "(SELECT 1 AS x UNION ALL SELECT 1 UNION ALL SELECT 2) t";
    const TableCase cases[] = {
        // Constructs of the table.
        {"SELECT COUNT(*) AS v FROM (SELECT 1 AS a UNION SELECT 1 UNION ALL SELECT 2) x", "2", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT 1 AS a UNION ALL SELECT 2 EXCEPT SELECT 2) x", "1", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT 1 AS a INTERSECT SELECT 1) x", "1", ""},
        {"SELECT CASE WHEN 2 BETWEEN 1 AND 3 AND 'abc' LIKE 'A%' AND NULL IS NULL THEN 'si' ELSE 'no' END AS "
         "v",
         "si", ""},
        // Functions and types of the table.
        {"SELECT MIN(c_articolo) AS v FROM art_generali WHERE c_articolo IN ('BASE90', 'BASE60')", "BASE60",
         ""},
        {"SELECT SUM(r) AS v FROM (SELECT RANK() OVER (ORDER BY x) AS r FROM " + three + ") s", "5", ""},
        {"SELECT SUM(r) AS v FROM (SELECT DENSE_RANK() OVER (ORDER BY x) AS r FROM " + three + ") s", "4",
         ""},
        {"SELECT SUM(r) AS v FROM (SELECT NTILE(2) OVER (ORDER BY x) AS r FROM " + three + ") s", "4", ""},
        {"SELECT SUM(r) AS v FROM (SELECT LAG(x) OVER (ORDER BY x) AS r FROM " + three + ") s", "2", ""},
        {"SELECT SUM(r) AS v FROM (SELECT LEAD(x, 1, 0) OVER (ORDER BY x) AS r FROM " + three + ") s", "3",
         ""},
        {"SELECT RIGHT('abc', 2) + LTRIM('  a') + RTRIM('b  ') + '|' AS v", "bcab|", ""},
        {"SELECT CEILING(1.2) AS v", "2", ""},
        {"SELECT ROUND(SIN(0) + COS(0) + TAN(0) + ACOS(1) + ATAN(0), 2) AS v", "1", ""},
        {"SELECT COALESCE(NULL, NULL, 'x') + ISNULL(NULLIF('a', 'a'), 'y') AS v", "xy", ""},
        {"SELECT CASE WHEN DB_NAME() IS NULL THEN 0 ELSE 1 END AS v", "1", ""},
        {"SELECT SCOPE_IDENTITY() AS v", "", ""},
        {"SELECT CAST(1.5 AS REAL) AS v", "1.5", ""},
        {"SELECT CAST(12.345 AS SMALLMONEY) AS v", "12.345", ""},
        {"SELECT CAST('ab' AS SYSNAME) + 'c' AS v", "abc", ""},
        {"SELECT CAST('c' AS NTEXT) AS v", "c", ""},
        {"SELECT CAST('2026-12-17 10:00' AS DATETIME2) AS v", "20261217T10:00:00000", ""},
        {"SELECT TOP 1 ROW_NUMBER() OVER (ORDER BY c_articolo DESC) AS v FROM art_generali ORDER BY v", "1",
         ""},
        {"WITH c AS (SELECT DISTINCT c_articolo FROM art_generali WHERE c_articolo = 'BASE60') SELECT "
         "COUNT(*) AS "
         "v FROM c LEFT JOIN art_generali g ON g.c_articolo = c.c_articolo CROSS JOIN (SELECT 1 AS k) k",
         "1", ""},
    };
    RunCases(root_, cases);
}

namespace {

// `piece` written `times` times.
std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `times` items, each `item` with the number from `first` written in place of "#", parted by `between`.
std::string Numbered(const std::string& item, const std::string& between, int first, int times) {
    std::string out;
    for (int i = first; i < first + times; ++i) {
        if (i > first) out += between;
        const size_t hash = item.find('#');
        out += hash == std::string::npos ? item
                                         : item.substr(0, hash) + std::to_string(i) + item.substr(hash + 1);
    }
    return out;
}

} // namespace

// Chains of operators as long as the reader reads them (a chain, like parentheses, nests up to 128
// levels) give SQL Server's values, whatever their operators and operands: numbers, texts, columns,
// dates, links converted and checked at each step (a sum that passes int's range on its way fails),
// parentheses of any depth around them, in a query's clauses and in a write that is read back.
TEST_F(PassThroughByName, ChainsOfOperatorsOfAnyLengthGiveSqlServersValues) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const std::string overflow = "Arithmetic overflow error converting expression to data type int.";
    const std::string deep =
        "Some part of your SQL statement is nested too deeply. Rewrite the query or break it "
        "up into smaller queries.";
    const std::string fondo =
        " FROM distinte_basi WHERE c_articolo_padre = 'BASE60' AND c_articolo_componente = "
        "'FONDO'";
    const std::string joined = Repeated("ab", 40) + "c", digits = Numbered("#", "", 1, 30);
    const TableCase cases[] = {
        // Numbers: a sum of 127 terms, 20 products, a product that passes int's range on its way.
        {"SELECT " + Numbered("#", " + ", 1, 127) + " AS v", "8128", ""},
        {"SELECT " + Numbered("#", "+", 1, 130) + " AS v", nullptr, deep},
        {"SELECT 1" + Repeated(" * 2", 20) + " AS v", "1048576", ""},
        {"SELECT 1" + Repeated(" * 2", 31) + " / 2 AS v", nullptr, overflow},
        {"SELECT 2147483647 + 1 - 1 AS v", nullptr, overflow},
        {"SELECT CAST(2147483647 AS BIGINT) + 1 - 1 AS v", "2147483647", ""},
        {"SELECT 1" + Repeated(" * 3 / 3", 60) + " AS v", "1", ""},
        // A chain of decimals, each link exact at its scale, written as flat as any other.
        {"SELECT CASE WHEN 0" + Repeated(" + 0.1", 60) + " = 6 THEN 'yes' ELSE 'no' END AS v", "yes", ""},
        {"SELECT 0" + Repeated(" + 7 * 3 - 20 / 2 % 3", 30) + " AS v", "600", ""},
        {"SELECT 100 - 7 * 3 + 45 / 4 % 5 - 2 * -3 AS v", "86", ""},
        {"SELECT 1000000 % 999 % 100 % 7 AS v", "1", ""},
        // Bitwise operators at the level of "+" and "-", left to right; "^" of whole numbers only.
        {"SELECT 6 & 3 + 1 AS v", "3", ""},
        {"SELECT 1 + 6 & 3 AS v", "3", ""},
        {"SELECT 5 ^ 3 + 1 | 8 AS v", "15", ""},
        {"SELECT 1.5 ^ 1 AS v", nullptr,
         "The data types numeric and int are incompatible in the boolean XOR operator."},
        // Texts, columns and dates.
        {"SELECT " + Repeated("'ab' + ", 40) + "'c' AS v", joined.c_str(), ""},
        {"SELECT " + Numbered("n_ordinamento", " + ", 0, 13) + " AS v" + fondo, "260", ""},
        {"SELECT " + Numbered("n_ordinamento", " + ", 0, 100) + " - n_sequenza AS v" + fondo, "2000", ""},
        {"SELECT c_articolo_padre + '/' + c_articolo_componente + '/' + CAST(n_ordinamento * 2 AS VARCHAR) "
         "AS v" +
             fondo,
         "BASE60/FONDO/40", ""},
        {"SELECT CAST('2026-01-10' AS DATETIME) - 1 - 1 + 3 AS v", "20260111T00:00:00000", ""},
        // Parentheses of any depth.
        {"SELECT " + Repeated("(", 94) + "7" + Repeated(")", 94) + " AS v", "7", ""},
        {"SELECT " + Repeated("(", 126) + "'x'" + Repeated(")", 126) + " AS v", "x", ""},
        {"SELECT " + Repeated("(", 60) + "0" + Numbered(" + #)", "", 1, 60) + " AS v", "1830", ""},
        // In the clauses of a query and in a write.
        {"SELECT COUNT(*) AS v FROM distinte_basi WHERE n_ordinamento" + Repeated(" + 1", 50) + " = 80", "1",
         ""},
        {"SELECT MAX(x) AS v FROM (SELECT n_ordinamento" + Repeated(" * 1", 40) +
             " AS x FROM distinte_basi GROUP BY n_ordinamento" + Repeated(" * 1", 40) + ") t",
         "80", ""},
        {"UPDATE art_generali SET ds_estesa = " + Numbered("'#'", " + ", 1, 30) +
             " WHERE c_articolo = 'BASE60'",
         nullptr, "", ds, digits.c_str()},
    };
    RunCases(root_, cases);
}

namespace {

// `levels` operations nested on the right: "a0 op (a1 op (a2 op ... (last)))", each operand written
// from its index.
template <class Operand>
std::string NestedOnTheRight(int levels, const std::string& op, const Operand& operand,
                             const std::string& last) {
    std::string e = last;
    for (int i = levels - 1; i >= 0; --i)
        e = operand(i) + " " + op + " (" + e + ")";
    return e;
}

} // namespace

// Operations nested in one another on the right (1 - (2 - (3 - ...))), as deep as the reader reads
// them, give SQL Server's values whatever their operators and operands: numbers, texts, decimals
// exact at their scale, columns, dates, a tree nested on both sides; a link that fails deep inside
// fails the text as SQL Server fails it; in a query's clauses and in a write that is read back.
TEST_F(PassThroughByName, OperationsNestedOnTheRightAsDeepAsTheReaderReadsGiveSqlServersValues) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const std::string fondo =
        " FROM distinte_basi WHERE c_articolo_padre = 'BASE60' AND c_articolo_componente = 'FONDO'";
    const auto number = [](int i) { return std::to_string(i + 1); };
    const auto letter = [](int i) { return "'" + std::string(1, static_cast<char>('a' + i % 26)) + "'"; };
    const auto tenths = [](int i) { return i % 2 == 0 ? std::string("0.3") : std::string("0.1"); };
    const auto column = [](int i) { return i % 2 == 0 ? std::string("n_ordinamento") : std::to_string(i); };
    // 1 - (2 - (3 - ... - 60)) is -30; 0.3 - (0.1 - (0.3 - ...)) alternates its signs: 30 times 0.2,
    // exactly.
    std::string letters;
    for (int i = 0; i < 60; ++i)
        letters += static_cast<char>('a' + i % 26);
    letters += "z";
    // Nested on both sides: t(k) = (t(k-1) - (1 - t(k-1))) = 2 t(k-1) - 1, from 2.
    std::string both = "2";
    for (int i = 0; i < 6; ++i)
        both = "(" + both + " - (1 - " + both + "))";
    // n_ordinamento (20) - (1 - (20 - (3 - ... (20 - 59)))): 30 times 20, less 1 + 3 + ... + 59 (900),
    // and 0 at the end.
    const TableCase cases[] = {
        {"SELECT " + NestedOnTheRight(59, "-", number, "60") + " AS v", "-30", ""},
        {"SELECT " + NestedOnTheRight(63, "-", number, "64") + " AS v", "-32", ""},
        {"SELECT " + NestedOnTheRight(64, "-", number, "65") + " AS v", nullptr,
         "Some part of your SQL statement is nested too deeply."},
        {"SELECT " +
             NestedOnTheRight(
                 59, "*", [](int) { return std::string("1"); }, "7") +
             " AS v",
         "7", ""},
        {"SELECT " + NestedOnTheRight(60, "+", letter, "'z'") + " AS v", letters.c_str(), ""},
        {"SELECT " + NestedOnTheRight(60, "-", tenths, "0") + " AS v", "6", ""},
        {"SELECT " + NestedOnTheRight(60, "-", column, "0") + " AS v" + fondo, "-300", ""},
        {"SELECT " +
             NestedOnTheRight(
                 59, "+", [](int) { return std::string("1"); }, "CAST('2026-01-01' AS DATETIME)") +
             " AS v",
         "20260301T00:00:00000", ""},
        {"SELECT " + both + " AS v", "65", ""},
        {"SELECT " + NestedOnTheRight(59, "-", number, "2147483647 + 1") + " AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT " + NestedOnTheRight(59, "%", number, "0") + " AS v", nullptr,
         "Divide by zero error encountered."},
        {"SELECT COUNT(*) AS v FROM distinte_basi WHERE n_ordinamento = 50 + (" +
             NestedOnTheRight(59, "-", number, "60") + ")",
         "2", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP (" +
             NestedOnTheRight(
                 20, "*", [](int) { return std::string("1"); }, "5") +
             ") c_articolo FROM art_generali ORDER BY " + NestedOnTheRight(20, "+", letter, "c_articolo") +
             ") t",
         "5", ""},
        {"SELECT MAX(x) AS v FROM (SELECT " +
             NestedOnTheRight(
                 20, "-", [](int) { return std::string("1"); }, "n_ordinamento") +
             " AS x FROM distinte_basi GROUP BY " +
             NestedOnTheRight(
                 20, "-", [](int) { return std::string("1"); }, "n_ordinamento") +
             ") t",
         "80", ""},
        {"UPDATE art_generali SET ds_estesa = " + NestedOnTheRight(60, "+", letter, "'z'") +
             " WHERE c_articolo = 'BASE60'",
         nullptr, "", ds, letters.c_str()},
    };
    RunCases(root_, cases);
}

// Subqueries nested as deep as SQL Server nests them (32 levels) give their rows: IN, NOT IN, EXISTS
// and scalar subqueries and derived tables, in a query and in a write (read back), beside a subquery
// that reads its outer query's columns. Each level keeps its meaning: a level that filters leaves its rows
// out.
TEST_F(PassThroughByName, SubqueriesNestedAsDeepAsSqlServerNestsThemGiveTheirRows) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    // The articles (17 in the demo's catalogue) through `levels` nested IN subqueries, the innermost
    // taking those after `from`.
    const auto nestedIn = [](int levels, const std::string& from) {
        std::string q = "SELECT c_articolo FROM art_generali WHERE c_articolo > '" + from + "'";
        for (int i = 1; i < levels; ++i)
            q = "SELECT c_articolo FROM art_generali WHERE c_articolo IN (" + q + ")";
        return q;
    };
    std::string scalar = "SELECT MAX(c_articolo) FROM art_generali", exists = "SELECT 1",
                derived = "SELECT c_articolo FROM art_generali WHERE c_articolo > 'BASE60'";
    for (int i = 1; i < 32; ++i) {
        scalar = "SELECT (" + scalar + ")";
        exists = "SELECT 1 WHERE EXISTS (" + exists + ")";
        derived = "SELECT c_articolo FROM (" + derived + ") d" + std::to_string(i);
    }
    const std::string correlated =
        "SELECT COUNT(*) AS v FROM art_generali a0 WHERE EXISTS (SELECT 1 FROM art_generali a1 WHERE "
        "a1.c_articolo = a0.c_articolo AND EXISTS (SELECT 1 FROM art_generali a2 WHERE a2.c_articolo = "
        "a1.c_articolo AND a2.c_articolo IN (" +
        nestedIn(20, "BASE60") + ")))";
    // `levels` EXISTS subqueries, each reading its outer query's article (and the first query's,
    // `first`), the innermost taking those that pass `last`.
    const auto existsChain = [](int levels, const std::string& last, const std::string& first = "a0") {
        std::string q = "SELECT 1 FROM art_generali x WHERE x.c_articolo = a" + std::to_string(levels) +
                        ".c_articolo AND " + last;
        for (int i = levels; i > 0; --i)
            q = "SELECT 1 FROM art_generali a" + std::to_string(i) + " WHERE a" + std::to_string(i) +
                ".c_articolo = " + (i == 1 ? first : "a" + std::to_string(i - 1)) + ".c_articolo AND a" +
                std::to_string(i) + ".c_articolo = " + first + ".c_articolo AND EXISTS (" + q + ")";
        return "EXISTS (" + q + ")";
    };
    const auto correlatedChain = [&](int levels, const std::string& last) {
        return "SELECT COUNT(*) AS v FROM art_generali a0 WHERE " + existsChain(levels, last);
    };
    // `levels` scalar subqueries around one that reads the first query's article.
    std::string scalarOuter =
        "SELECT MAX(x.c_articolo) FROM art_generali x WHERE x.c_articolo = a0.c_articolo";
    std::string inOuter = "SELECT x.c_articolo FROM art_generali x WHERE x.c_articolo = a0.c_articolo";
    std::string several = "SELECT x.c_articolo FROM art_generali x WHERE x.c_articolo >= a0.c_articolo";
    // Each level a subquery of a derived table.
    std::string derivedLevels = "SELECT 1 FROM art_generali x WHERE x.c_articolo = a15.c_articolo";
    for (int i = 15; i > 0; --i)
        derivedLevels = "SELECT 1 FROM (SELECT c_articolo FROM art_generali) a" + std::to_string(i) +
                        " WHERE a" + std::to_string(i) + ".c_articolo = a" + std::to_string(i - 1) +
                        ".c_articolo AND EXISTS (" + derivedLevels + ")";
    std::string derived18 = "SELECT c_articolo FROM art_generali";
    for (int i = 1; i < 18; ++i)
        derived18 = "SELECT c_articolo FROM (" + derived18 + ") d" + std::to_string(i);
    for (int i = 1; i < 31; ++i) {
        scalarOuter = "SELECT (" + scalarOuter + ")";
        several = "SELECT (" + several + ")";
        inOuter = "SELECT y" + std::to_string(i) + ".c_articolo FROM art_generali y" + std::to_string(i) +
                  " WHERE y" + std::to_string(i) + ".c_articolo IN (" + inOuter + ")";
    }
    const TableCase cases[] = {
        {correlatedChain(6, "1 = 1"), "17", ""},
        {correlatedChain(20, "x.c_articolo > 'BASE60'"), "15", ""},
        {correlatedChain(30, "x.c_articolo > 'BASE60'"), "15", ""},
        {"DECLARE @c VARCHAR(20) = 'BASE60'; " + correlatedChain(30, "x.c_articolo <= @c"), "2", ""},
        {correlatedChain(30, "1 / (LEN(a0.c_articolo) - LEN(x.c_articolo)) = 1"), nullptr,
         "Divide by zero error encountered."},
        {"SELECT COUNT(*) AS v FROM art_generali a0 WHERE a0.c_articolo = (" + scalarOuter + ")", "17", ""},
        {"SELECT COUNT(*) AS v FROM art_generali a0 WHERE a0.c_articolo IN (" + inOuter + ")", "17", ""},
        {"SELECT COUNT(*) AS v FROM art_generali a0 WHERE a0.c_articolo = (" + several + ")", nullptr,
         "Subquery returned more than 1 value."},
        {"SELECT COUNT(*) AS v FROM art_generali a0 WHERE EXISTS (" + derivedLevels + ")", "17", ""},
        // Derived tables nested deep within subqueries that read their outer queries, or a common table
        // expression read deep within them, past what the engine's parser holds: refused, nothing of
        // the batch run.
        {"WITH c AS (SELECT c_articolo FROM art_generali) " +
             correlatedChain(20, "x.c_articolo IN (SELECT c_articolo FROM c)"),
         nullptr,
         "A statement nested deeper than its parser reads is not run by the embedded database engine"},
        {"UPDATE art_generali SET ds_estesa = 'Tocca' WHERE c_articolo = 'BASE60'; " +
             correlatedChain(13, "x.c_articolo IN (" + derived18 + ")"),
         nullptr,
         "A statement nested deeper than its parser reads is not run by the embedded database engine "
         "(subqueries that read their outer queries' columns nest about a dozen deep in it).",
         ds, "Base 1 anta L 60 P 58 H 72"},
        {"UPDATE art_generali SET ds_estesa = 'Profonda' WHERE c_articolo = 'BASE60' AND " +
             existsChain(30, "1 = 1", "art_generali"),
         nullptr, "", ds, "Profonda"},
        {"SELECT * FROM kl_separate_query('SELECT 1') AS v", nullptr,
         "'kl_separate_query' is not a recognized built-in function name"},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo IN (" + nestedIn(15, "") + ")", "17", ""},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo IN (" + nestedIn(32, "") + ")", "17", ""},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo IN (" + nestedIn(32, "BASE60") + ")", "15",
         ""},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo NOT IN (" + nestedIn(32, "BASE60") + ")",
         "2", ""},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE EXISTS (" + exists + ")", "17", ""},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE NOT EXISTS (" + exists + " AND 1 = 0)", "17", ""},
        {scalar + " AS v", "VITE", ""},
        {"SELECT COUNT(*) AS v FROM (" + derived + ") d", "15", ""},
        {correlated, "15", ""},
        {"UPDATE art_generali SET ds_estesa = 'Tocca' WHERE c_articolo = 'BASE60' AND c_articolo IN (" +
             nestedIn(32, "") + ")",
         nullptr, "", ds, "Tocca"},
        {"DELETE FROM art_generali WHERE c_articolo = 'BASE60' AND c_articolo NOT IN (" + nestedIn(32, "") +
             ")",
         nullptr, "", ds, "Tocca"},
    };
    RunCases(root_, cases);
}

// A UNION of more queries than the engine joins in one gives SQL Server's rows (of each of them, or
// without their repeats, ordered); a query that joins more tables than the engine joins is refused
// naming it, with nothing of its batch run.
TEST_F(PassThroughByName, UnionsOfManyQueriesGiveTheirRowsAndJoinsOfManyTablesAreRefused) {
    const std::string pub = "SELECT COUNT(*) AS v FROM delta_punti WHERE c_listino = 'PUB2026'";
    std::string joined = "art_generali t0";
    for (int i = 1; i < 70; ++i)
        joined += " JOIN art_generali t" + std::to_string(i) + " ON t" + std::to_string(i) +
                  ".c_articolo = t0.c_articolo";
    const TableCase cases[] = {
        {"SELECT COUNT(*) AS v FROM (" + Numbered("SELECT # AS n", " UNION ALL ", 1, 600) + ") u", "600", ""},
        {"SELECT SUM(n) AS v FROM (" + Numbered("SELECT # % 3 AS n", " UNION ", 1, 1200) + ") u", "3", ""},
        {"SELECT TOP 1 n AS v FROM (SELECT TOP 600 n FROM (" +
             Numbered("SELECT # AS n", " UNION ALL ", 1, 600) + ") u ORDER BY n DESC) w",
         "600", ""},
        {"SELECT COUNT(*) AS v FROM (" + Numbered("SELECT # % 7 AS n", " UNION ALL ", 1, 700) +
             " EXCEPT SELECT 0 UNION ALL SELECT 9) u",
         "7", ""},
        {"SELECT COUNT(*) AS v FROM " + joined, nullptr,
         "A query of more than 64 tables is not run by the embedded database engine."},
        {"DELETE FROM delta_punti WHERE c_listino = 'PUB2026'; SELECT COUNT(*) AS v FROM " + joined, nullptr,
         "A query of more than 64 tables is not run by the embedded database engine.", pub, "6"},
    };
    RunCases(root_, cases);
    // Ordered over the whole union: the first row is the last query's.
    ExpectAnswer(root_, Numbered("SELECT # AS v", " UNION ALL ", 1, 600) + " ORDER BY v DESC",
                 "<ROWDATA><ROW v=\"600\"/><ROW v=\"599\"/>");
}

// A text is read into a date as SQL Server reads it under its defaults (us_english, SET DATEFORMAT
// mdy): month, day and year of numbers, the month's name in any of the orders SQL Server reads, a
// time after them; in a conversion, DATEADD, a comparison with a date column and a date column's
// write (read back). A text of another order fails.
TEST_F(PassThroughByName, DateTextsAreReadAsSqlServerReadsThemUnderItsDefaults) {
    const std::string noDate = "Conversion failed when converting date and/or time from character string.";
    const std::string dt = "SELECT dt_aggiornamento AS v FROM versioni WHERE c_build = 77";
    const std::pair<const char*, const char*> texts[] = {
        {"12/31/2026", "20261231T00:00:00000"},
        {"12-31-2026", "20261231T00:00:00000"},
        {"12.31.26", "20261231T00:00:00000"},
        {"1/5/2026 10:30 PM", "20260105T22:30:00000"},
        {"2026/12/31", "20261231T00:00:00000"},
        {"Dec 31 2026", "20261231T00:00:00000"},
        {"31 December 2026", "20261231T00:00:00000"},
        {"December 31, 2026 13:05", "20261231T13:05:00000"},
        {"dec 31, 26", "20261231T00:00:00000"},
        {"31 Dec, 26", "20261231T00:00:00000"},
        {"Dec 2026", "20261201T00:00:00000"},
        {"2026 Dec 31", "20261231T00:00:00000"},
        {"2026 31 December", "20261231T00:00:00000"},
        {"31 2026 Dec", "20261231T00:00:00000"},
        {"31 26 dec", "20261231T00:00:00000"},
        {"Dec 2026 31", "20261231T00:00:00000"},
        {"31/12/2026", nullptr},
        {"Dec 32 2026", nullptr},
        {"2026 Dec 31 x", nullptr},
        {"Decembre 31 2026", nullptr},
        {"12/31", nullptr},
        {"2026 Dec 2031", nullptr},
        {"26 Dec 31", "20311226T00:00:00000"},
    };
    for (const auto& [text, value] : texts) {
        SCOPED_TRACE(text);
        ExpectValueOrError(root_, std::string("SELECT CAST('") + text + "' AS DATETIME) AS v", value,
                           noDate.c_str());
    }
    const TableCase cases[] = {
        {"SELECT DATEADD(day, 1, 'Dec 31 2026') AS v", "20270101T00:00:00000", ""},
        {"SELECT CONVERT(DATETIME, '12/31/2026', 0) AS v", "20261231T00:00:00000", ""},
        {"SELECT COUNT(*) AS v FROM listino_coefficenti WHERE dt_validita_a > '12/31/2099'", "0", ""},
        {"INSERT INTO versioni (c_main, c_minor, c_maint, c_build, dt_aggiornamento) VALUES (1, 0, 0, 77, "
         "'Jan 15 2027')",
         nullptr, "", dt, "20270115T00:00:00000"},
        {"UPDATE versioni SET dt_aggiornamento = '2/28/2027' WHERE c_build = 77", nullptr, "", dt,
         "20270228T00:00:00000"},
    };
    RunCases(root_, cases);
}

// Everyday T-SQL the engine computes as SQL Server does: POWER in its first argument's type (a
// bigint's past int's range), HAVING without GROUP BY (the rows one group, a row even of none),
// names in brackets with "]]" for a "]", both forms of DROP INDEX (the index of the table named, or
// SQL Server's error: an index of another table is not dropped), and the messages of a text SQL
// Server refuses in its words.
TEST_F(PassThroughByName, EverydayTextsGiveSqlServersValues) {
    const TableCase cases[] = {
        {"SELECT POWER(CAST(2 AS BIGINT), 40) AS v", "1099511627776", ""},
        {"SELECT POWER(CAST(2 AS BIGINT), 63) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT POWER(2, 31) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT POWER(CAST(3 AS TINYINT), 6) AS v", "729", ""},
        {"SELECT 'x' AS v FROM art_generali HAVING COUNT(*) > 1", "x", ""},
        {"SELECT 'nessuno' AS v FROM art_generali WHERE 1 = 0 HAVING COUNT(*) = 0", "nessuno", ""},
        {"SELECT 1 AS v HAVING 1 = 1", "1", ""},
        {"SELECT 'x' AS v FROM art_generali HAVING COUNT(*) > 100", nullptr, ""},
        {"SELECT c_articolo AS v FROM art_generali HAVING 1 = 1", nullptr,
         "Column 'c_articolo' is invalid in the select list because it is not contained in either an "
         "aggregate "
         "function or the GROUP BY clause."},
        {"SELECT 1 AS [a]]b]", nullptr, ""},
        {"SELECT \"c]d\" AS v FROM (SELECT 2 AS [c]]d]) x", "2", ""},
        {"SELECT 'abc", nullptr, "Unclosed quotation mark after the character string 'abc'."},
        {"SELECT 'it''s", nullptr, "Unclosed quotation mark after the character string 'it''s'."},
        {"UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60' AND ds_estesa = 'abc", nullptr,
         "Unclosed quotation mark after the character string 'abc'."},
        {"SELECT 6 ^ 3 AS v", "5", ""},
    };
    RunCases(root_, cases);
    ExpectAnswer(root_, "SELECT 1 AS [a]]b]", "<ROW a_x005D_b=\"1\"/>");
    ExpectAnswer(root_, "SELECT 'x' AS v FROM art_generali HAVING COUNT(*) > 100", "<ROWDATA></ROWDATA>");
    // DROP INDEX: the index named with its table, in either form; of another table, not dropped.
    const struct {
        const char* sql;
        const char* error; // nullptr: it runs
        bool dropped;
    } drops[] = {
        {"DROP INDEX ix_prova ON art_generali", nullptr, true},
        {"DROP INDEX art_generali.ix_prova", nullptr, true},
        {"DROP INDEX dbo.art_generali.ix_prova", nullptr, true},
        {"DROP INDEX IF EXISTS ix_prova ON art_generali", nullptr, true},
        {"DROP INDEX ix_prova ON tab_listini",
         "Cannot drop the index 'tab_listini.ix_prova', because it does not "
         "exist or you do not have permission.",
         false},
        {"DROP INDEX IF EXISTS ix_prova ON tab_listini", nullptr, false},
        {"DROP INDEX ix_prova", "Must specify the table name and index name for the DROP INDEX statement.",
         false},
        {"DROP INDEX ix_prova ON art_generali, ix_altro ON tab_listini",
         "DROP INDEX of more than one index is not "
         "run by the embedded database engine.",
         false},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.sql);
        ASSERT_EQ(Sql(root_, "CREATE INDEX ix_prova ON art_generali (ds_estesa)").hr, S_OK);
        if (d.error != nullptr)
            ExpectRefused(root_, d.sql, d.error);
        else
            EXPECT_EQ(Sql(root_, d.sql).hr, S_OK) << Sql(root_, d.sql).description;
        // The index is gone when it was dropped: another of its name can be made.
        const TextOutcome again = Sql(root_, "CREATE INDEX ix_prova ON art_generali (ds_estesa)");
        EXPECT_EQ(again.hr == S_OK, d.dropped) << again.description;
        Sql(root_, "DROP INDEX ix_prova ON art_generali");
    }
    // An index no statement of the text made: named with its table; one a batch was to make before it,
    // by its name.
    ExpectRefused(
        root_, "DROP INDEX ix_nessuno ON art_generali",
        "Cannot drop the index 'art_generali.ix_nessuno', because it does not exist or you do not have "
        "permission.");
    ExpectRefused(
        root_, "SELECT 1 AS v; DROP INDEX ix_nessuno ON art_generali",
        "Cannot drop the index 'ix_nessuno', because it does not exist or you do not have permission.");
}

// BEGIN TRAN[SACTION], COMMIT and ROLLBACK [TRAN[SACTION]] of a caller's text run within the text's
// own transaction as SQL Server counts them: what a COMMIT ends is kept, what a ROLLBACK ends is
// undone (the rest of the text kept), a BEGIN within a transaction only counts; a COMMIT or ROLLBACK
// without its BEGIN, a ROLLBACK of another name and a text that leaves its transaction open fail as
// SQL Server fails them, nothing of the text kept. Each write is read back.
TEST_F(PassThroughByName, TransactionsOfATextRunAsSqlServerCountsThem) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const char* kept = "Base 1 anta L 60 P 58 H 72";
    const auto set = [](const char* value) {
        return std::string("UPDATE art_generali SET ds_estesa = '") + value + "' WHERE c_articolo = 'BASE60'";
    };
    const std::string open =
        "Transaction count after EXECUTE indicates a mismatching number of BEGIN and COMMIT "
        "statements. Previous count = 0, current count = 1.";
    const TableCase cases[] = {
        {"BEGIN TRANSACTION; " + set("T1") + "; COMMIT TRANSACTION", nullptr, "", ds, "T1"},
        {"BEGIN TRAN " + set("T2") + " COMMIT TRAN", nullptr, "", ds, "T2"},
        {"BEGIN TRAN; " + set("T3") + "; ROLLBACK", nullptr, "", ds, kept},
        {set("T4") + "; BEGIN TRAN; " + set("T5") + "; ROLLBACK TRANSACTION", nullptr, "", ds, "T4"},
        {"BEGIN TRAN; BEGIN TRAN; " + set("T6") + "; COMMIT; COMMIT WORK", nullptr, "", ds, "T6"},
        {"BEGIN TRAN; BEGIN TRAN; " + set("T7") + "; COMMIT; ROLLBACK", nullptr, "", ds, kept},
        {"BEGIN TRAN prova; " + set("T8") + "; ROLLBACK TRAN prova; " + set("T9"), nullptr, "", ds, "T9"},
        {"BEGIN TRANSACTION; SELECT COUNT(*) AS v FROM art_generali; COMMIT", "17", ""},
        {"BEGIN TRAN prova; " + set("T10") + "; ROLLBACK TRAN altra", nullptr,
         "Cannot roll back altra. No transaction or savepoint of that name was found.", ds, kept},
        {"COMMIT", nullptr, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", ds,
         kept},
        {set("T11") + "; COMMIT TRAN", nullptr,
         "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", ds, "T11"},
        {"ROLLBACK TRAN", nullptr, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
         ds, kept},
        {"BEGIN TRAN; " + set("T12"), nullptr, open, ds, kept},
        {"BEGIN TRAN", nullptr, open, ds, kept},
    };
    RunCases(root_, cases, set(kept));
}

// A SELECT that assigns variables assigns as SQL Server does: the last row's values (in the order
// asked for), none changed when no row comes, NULL from a scalar subquery of no row; it gives no
// result of its own. A select list that assigns beside a column it gives, or a SELECT inside
// another, or one of a UNION or of an INSERT, fails as on SQL Server; one that reads a variable it
// assigns as rows follow one another (SQL Server's outcome is not defined), or after an item before
// it assigned it, is refused naming it; nothing of a failing batch is written. A value assigned from
// a column is written where the variable goes (it was NULL).
TEST_F(PassThroughByName, ASelectThatAssignsVariablesAssignsThemAsSqlServerDoes) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const char* kept = "Base 1 anta L 60 P 58 H 72";
    const std::string combined =
        "A SELECT statement that assigns a value to a variable must not be combined with data-retrieval "
        "operations.";
    const std::string reads = " and reads it in its select list is not run by the embedded database engine.";
    const std::string write = "UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60'; ";
    const TableCase cases[] = {
        {"DECLARE @x INT; SELECT @x = COUNT(*) FROM art_generali; SELECT CASE WHEN @x = (SELECT COUNT(*) "
         "FROM "
         "art_generali) AND @x > 1 THEN 'si' ELSE 'no' END AS v",
         "si", ""},
        {"DECLARE @c VARCHAR(20); SELECT @c = c_articolo FROM art_generali WHERE c_articolo IN ('BASE60', "
         "'BASE90') ORDER BY c_articolo; SELECT @c AS v",
         "BASE90", ""},
        {"DECLARE @c VARCHAR(20); SELECT TOP 2 @c = c_articolo FROM art_generali WHERE c_articolo IN "
         "('BASE60', "
         "'BASE90') ORDER BY c_articolo DESC; SELECT @c AS v",
         "BASE60", ""},
        {"DECLARE @c VARCHAR(20) = 'prima'; SELECT @c = c_articolo FROM art_generali WHERE 1 = 0; SELECT @c "
         "AS v",
         "prima", ""},
        {"DECLARE @c VARCHAR(20); WITH b AS (SELECT c_articolo FROM art_generali WHERE c_articolo LIKE "
         "'BASE%') "
         "SELECT DISTINCT @c = c_articolo FROM b WHERE c_articolo = 'BASE60'; SELECT @c AS v",
         "BASE60", ""},
        {"DECLARE @c VARCHAR(20) = 'prima'; SELECT @c = (SELECT c_articolo FROM art_generali WHERE 1 = 0); "
         "SELECT @c AS v",
         "", ""},
        {"DECLARE @c VARCHAR(20), @d VARCHAR(255); SELECT @c = c_articolo, @d = ds_aggiuntiva FROM "
         "art_generali "
         "WHERE c_articolo = 'BASE60'; SELECT @c + ': ' + @d AS v",
         "BASE60: Ripiano interno regolabile", ""},
        {"DECLARE @x INT; SELECT @x = 1; SELECT @x + 1 AS v", "2", ""},
        {"DECLARE @n INT = 1; SELECT @n = @n + 1; SELECT @n AS v", "2", ""},
        {"DECLARE @a INT = 1, @b INT; SELECT @b = @a + 1, @a = 5; SELECT @b * 10 + @a AS v", "25", ""},
        {"DECLARE @d VARCHAR(255); SELECT @d = ds_aggiuntiva FROM art_generali WHERE c_articolo = 'BASE60'; "
         "UPDATE art_generali SET ds_estesa = @d WHERE c_articolo = 'BASE60'",
         nullptr, "", ds, "Ripiano interno regolabile"},
        {write + "DECLARE @x INT; SELECT @x = 1, 2 AS v", nullptr, combined, ds, kept},
        {write +
             "DECLARE @x INT; SELECT c_articolo AS v FROM art_generali WHERE c_articolo IN (SELECT @x = 1)",
         nullptr, combined, ds, kept},
        {write + "DECLARE @x INT; SELECT @x = 1 UNION SELECT 2", nullptr, combined, ds, kept},
        {"DECLARE @x VARCHAR(20); INSERT INTO delta_punti (c_listino) SELECT @x = 'PUB2026'", nullptr,
         combined},
        {write + "DECLARE @s VARCHAR(100) = ''; SELECT @s = @s + c_articolo FROM art_generali", nullptr,
         "A SELECT that assigns @s" + reads, ds, kept},
        {write + "DECLARE @a INT = 1, @b INT; SELECT @a = 5, @b = @a + 1", nullptr,
         "A SELECT that assigns @a" + reads, ds, kept},
        {write + "DECLARE @x INT; SELECT @zz = 1", nullptr, "Must declare the scalar variable \"@zz\".", ds,
         kept},
        {write + "DECLARE @t NTEXT; SELECT 1 AS v", nullptr,
         "The text, ntext, and image data types are invalid for local variables.", ds, kept},
    };
    RunCases(root_, cases,
             std::string("UPDATE art_generali SET ds_estesa = '") + kept + "' WHERE c_articolo = 'BASE60'");
}

// Every way of assigning a variable (its declaration's value, SET, SELECT @v = a value, SELECT @v =
// a column of a row) holds a value of the variable's declared type, converted as SQL Server
// converts it: whole numbers cut and past their type an overflow, decimals rounded at their scale
// and past their precision an overflow, money at four places, texts cut at their length (a text
// that reads as a date kept as that text, with its length), dates rounded as their type keeps them,
// a date in a text its default style. The variable then written into a column of its type reads
// back the same.
TEST_F(PassThroughByName, EveryAssignmentHoldsAValueOfTheVariablesType) {
    const std::string overflow = "Arithmetic overflow error converting ";
    const struct {
        const char* type;
        const char* value;
        const char* read; // of @v (of the column c, written)
        const char* expected;
        std::string error;
        bool written = true; // also written into a column of the type and read back
    } cases[] = {
        {"INT", "3.7", "@v", "3", ""},
        {"INT", "'abc'", "@v", nullptr,
         "Conversion failed when converting the varchar value 'abc' to data type int."},
        {"SMALLINT", "40000", "@v", nullptr,
         "Arithmetic overflow error for data type smallint, value = 40000."},
        {"TINYINT", "-1", "@v", nullptr, "Arithmetic overflow error for data type tinyint, value = -1."},
        {"BIGINT", "3000000000", "@v", "3000000000", ""},
        {"BIT", "5", "CAST(@v AS INT)", "1", ""},
        {"DECIMAL(5,2)", "10.555", "@v", "10.56", ""},
        {"DECIMAL(5,2)", "0.1 + 0.2", "CASE WHEN @v = 0.3 THEN 'si' ELSE 'no' END", "si", ""},
        {"DECIMAL(5,2)", "1000.5", "@v", nullptr, overflow + "numeric to data type numeric."},
        {"DECIMAL(5,2)", "1000", "@v", nullptr, overflow + "int to data type numeric."},
        {"MONEY", "1.23456", "@v", "1.2346", ""},
        {"VARCHAR(3)", "'abcdef'", "@v", "abc", ""},
        {"VARCHAR", "'abc'", "@v", "a", ""},
        {"NVARCHAR(2)", "N'àbc'", "@v", "àb", ""},
        {"CHAR(5)", "'ab'", "@v + '|'", "ab   |", "", false},
        {"DATETIME", "'20261218 01:02'", "CONVERT(VARCHAR(19), @v, 120)", "2026-12-18 01:02:00", ""},
        {"DATETIME", "'2026-12-31 23:59:59.999'", "CONVERT(VARCHAR(19), @v, 120)", "2027-01-01 00:00:00", ""},
        {"DATE", "'2026-12-18 10:00'", "CONVERT(VARCHAR(19), @v, 120)", "2026-12-18 00:00:00", "", false},
        {"SMALLDATETIME", "'2026-12-18 10:30:30'", "CONVERT(VARCHAR(19), @v, 120)", "2026-12-18 10:31:00", "",
         false},
        {"VARCHAR(30)", "CAST('2026-12-18 01:02' AS DATETIME)", "@v", "Dec 18 2026  1:02AM", ""},
        {"VARCHAR(30)", "CONVERT(VARCHAR(23), CAST('2026-12-18 01:02' AS DATETIME), 121)",
         "@v + '|' + CAST(LEN(@v) AS VARCHAR)", "2026-12-18 01:02:00.000|23", ""},
        {"VARCHAR(10)", "CONVERT(VARCHAR(23), CAST('2026-12-18 01:02' AS DATETIME), 121)", "@v", "2026-12-18",
         ""},
    };
    int tables = 0; // a table of its own for each case written
    for (const auto& c : cases) {
        const std::string type = c.type, value = c.value, read = c.read;
        const std::string shown = "SELECT " + read + " AS v";
        const std::string forms[] = {
            "DECLARE @v " + type + " = " + value + "; " + shown,
            "DECLARE @v " + type + "; SET @v = " + value + "; " + shown,
            "DECLARE @v " + type + "; SELECT @v = " + value + "; " + shown,
            "DECLARE @v " + type + "; SELECT @v = x FROM (SELECT " + value + " AS x) s; " + shown,
        };
        for (const std::string& sql : forms) {
            SCOPED_TRACE(sql);
            ExpectValueOrError(root_, sql, c.expected, c.error.c_str());
        }
        if (!c.written || c.expected == nullptr) continue;
        SCOPED_TRACE(std::string("written: ") + c.type + " " + c.value);
        const std::string table = "assegnati" + std::to_string(++tables);
        ASSERT_EQ(Sql(root_, "CREATE TABLE " + table + " (c " + type + ")").hr, S_OK);
        const TextOutcome written = Sql(root_, "DECLARE @v " + type + "; SET @v = " + value +
                                                   "; INSERT INTO " + table + " (c) VALUES (@v)");
        EXPECT_EQ(written.hr, S_OK) << written.description;
        std::string column = read;
        for (size_t at = column.find("@v"); at != std::string::npos; at = column.find("@v"))
            column.replace(at, 2, "c");
        ExpectValueOrError(root_, "SELECT " + column + " AS v FROM " + table, c.expected, nullptr);
    }
}

// A variable of a character type, and a conversion to one, reach the caller as a string field
// whatever they hold, in a batch as in a statement of its own: a date written in style 121 among
// them, which the engine's form of dates has.
TEST_F(PassThroughByName, ATextOfTheFormOfDatesIsAStringFieldInABatch) {
    const std::string field = "<FIELD attrname=\"v\" fieldtype=\"string\"";
    const std::string row = "<ROW v=\"2026-12-18 01:02:00.000\"/>";
    const char* texts[] = {
        "DECLARE @d DATETIME = '2026-12-18 01:02'; SELECT CONVERT(VARCHAR(23), @d, 121) AS v",
        "DECLARE @s VARCHAR(30) = CONVERT(VARCHAR(23), CAST('2026-12-18 01:02' AS DATETIME), 121); SELECT @s "
        "AS v",
        "DECLARE @s VARCHAR(30); SET @s = '2026-12-18 01:02:00.000'; SELECT CAST(@s AS VARCHAR(25)) AS v",
        "DECLARE @s VARCHAR(30); SET @s = '2026-12-18 01:02:00.000'; SELECT CONVERT(VARCHAR(25), @s, 103) AS "
        "v",
        "SELECT CONVERT(VARCHAR(23), CAST('2026-12-18 01:02' AS DATETIME), 121) AS v",
    };
    for (const char* sql : texts) {
        SCOPED_TRACE(sql);
        ExpectAnswer(root_, sql, field);
        ExpectAnswer(root_, sql, row);
    }
}

// Decimals and money are computed exactly at the precision and scale SQL Server gives each result:
// sums, products and remainders exact, a quotient and an average cut at their scale (a whole number
// written in the text a decimal of its digits: 1.0 / 3 has six places), money at four; equal values
// compare, group, count DISTINCT and meet in a UNION as equal; a result past its precision fails
// with SQL Server's overflow, a write past its column's precision too, naming it, writing nothing.
TEST_F(PassThroughByName, DecimalsAreExactAtTheScaleOfEachResult) {
    ASSERT_EQ(Sql(root_, "CREATE TABLE decimali (p DECIMAL(5,2), m MONEY, n INT)").hr, S_OK);
    ASSERT_EQ(Sql(root_, "INSERT INTO decimali (p, m, n) VALUES (0.1, 1.00, 1), (0.2, 18.4172, 2)").hr, S_OK);
    const std::string overflow = "Arithmetic overflow error converting expression to data type numeric.";
    const std::string union01 = "(SELECT 0.1 + 0.2 AS x UNION ALL SELECT 0.3) s";
    const std::string third = "SELECT COUNT(*) AS v FROM decimali WHERE n = 3";
    const TableCase cases[] = {
        {"SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'si' ELSE 'no' END AS v", "si", ""},
        {"SELECT CASE WHEN 1.1 * 3 = 3.3 THEN 'si' ELSE 'no' END AS v", "si", ""},
        {"SELECT CASE WHEN 0.3 - 0.1 = 0.2 THEN 'si' ELSE 'no' END AS v", "si", ""},
        {"SELECT CASE WHEN SUM(p) = 0.3 THEN 'si' ELSE 'no' END AS v FROM decimali", "si", ""},
        {"SELECT CASE WHEN SUM(DISTINCT p) + 0 = 0.3 THEN 'si' ELSE 'no' END AS v FROM decimali", "si", ""},
        {"SELECT AVG(p) AS v FROM decimali", "0.15", ""},
        {"SELECT MAX(s) AS v FROM (SELECT SUM(p) OVER (ORDER BY n) AS s FROM decimali) w", "0.3", ""},
        {"SELECT SUM(p) AS v FROM decimali WHERE n > 2", "", ""},
        {"SELECT 1.0 / 3 AS v", "0.333333", ""},
        {"SELECT 2.0 / 3 AS v", "0.666666", ""},
        {"SELECT -2.0 / 3 AS v", "-0.666666", ""},
        {"SELECT 0.3 / 3 AS v", "0.1", ""},
        {"SELECT 0.3 % 0.1 AS v", "0", ""},
        {"SELECT -7.5 % 2 AS v", "-1.5", ""},
        {"SELECT 0.1 + NULL AS v", "", ""},
        {"SELECT MIN(m) / MAX(m) AS v FROM decimali", "0.0542", ""},
        {"SELECT CAST(100 AS MONEY) / CAST(339 AS MONEY) * 10000 AS v", "2949", ""},
        {"SELECT MAX(m) * CAST(1.1562 AS MONEY) AS v FROM decimali", "21.294", ""},
        {"DECLARE @a DECIMAL(19,4) = 100, @b DECIMAL(19,4) = 339, @r DECIMAL(19,4); SET @r = @a / @b * "
         "10000; "
         "SELECT @r AS v",
         "2949.8525", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT 0.1 + 0.2 AS x UNION SELECT 0.3) s", "1", ""},
        {"SELECT COUNT(DISTINCT x) AS v FROM " + union01, "1", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT x FROM " + union01 + " GROUP BY x) g", "1", ""},
        {"SELECT TOP 1 x AS v FROM (SELECT 0.1 + 0.2 AS x UNION ALL SELECT 0.29 + 0.0001) s ORDER BY x",
         "0.2901", ""},
        {"SELECT CAST(1 AS DECIMAL(38,0)) + 99999999999999999999999999999999999999 AS v", nullptr, overflow},
        {"SELECT CAST(999.99 AS DECIMAL(5,2)) * 10 AS v", "9999.9", ""},
        {"SELECT 1.0 / 0 AS v", nullptr, "Divide by zero error encountered."},
        {"INSERT INTO decimali (p, m, n) VALUES (0.1 + 0.2, 0, 3)", nullptr, "",
         "SELECT COUNT(*) AS v FROM decimali WHERE p = 0.3 AND n = 3", "1"},
        {"UPDATE decimali SET p = p * 10000 WHERE n = 3", nullptr,
         "Arithmetic overflow error converting numeric to data type numeric",
         "SELECT p AS v FROM decimali WHERE n = 3", "0.3"},
        {"DELETE FROM decimali WHERE n = 3", nullptr, "", third, "0"},
    };
    RunCases(root_, cases);
}

// The functions the typing writes into the text it makes of a caller's (the engine's exact decimals
// among them) are no functions a caller may call: refused naming them, also once the text the typing
// made of another caller's text, the same as the one sent, has been planned.
TEST_F(PassThroughByName, TheTypingsOwnFunctionsAreNoCallersFunctions) {
    ExpectValueOrError(root_, "SELECT 1.5 + 1 AS v", "2.5", nullptr);
    const std::string refused = "is not a recognized built-in function name";
    ExpectRefused(root_, "SELECT KL_DECIMAL('1.5' , 1, '+', 1, 0, 'DECIMAL(3,1)') AS v",
                  "'KL_DECIMAL' " + refused);
    ExpectRefused(root_, "SELECT kl_convert('VARCHAR(5)', 'abc', NULL, 'varchar') AS v",
                  "'kl_convert' " + refused);
    ExpectRefused(root_, "SELECT kl_decimal_sum(n_ordinamento) AS v FROM distinte_basi",
                  "'kl_decimal_sum' " + refused);
}

// The entries of the table that had no case of their own: PATINDEX and DAY with each kind of
// argument, NULL and their boundaries; a procedure the database does not hold, or called with too
// many arguments, through EXEC and EXECUTE (the write before it kept, as SQL Server keeps it); an
// index named CLUSTERED or NONCLUSTERED refused naming it, nothing of its text made, where a UNIQUE
// one is made and read through; and each SET option the engine takes, with a value that keeps what
// it computes (taken) and one that would change it (refused naming it, nothing of the batch run).
TEST_F(PassThroughByName, EachEntryOfTheTableGivesSqlServersValues) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const char* kept = "Base 1 anta L 60 P 58 H 72";
    const std::string write = "UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60'; ";
    const std::string notRun = " is not run by the embedded database engine: it computes with SET ";
    const TableCase cases[] = {
        {"SELECT PATINDEX('%b%', 'abc') AS v", "2", ""},
        {"SELECT PATINDEX('%[0-9]%', 'ab7c') AS v", "3", ""},
        {"SELECT PATINDEX('%[^a-c]%', 'abcd') AS v", "4", ""},
        {"SELECT PATINDEX('A%', 'abc') AS v", "1", ""},
        {"SELECT PATINDEX('%z%', 'abc') AS v", "0", ""},
        {"SELECT PATINDEX('%_c', 'abc') AS v", "2", ""},
        {"SELECT PATINDEX('%b%', '') AS v", "0", ""},
        {"SELECT PATINDEX(NULL, 'abc') AS v", "", ""},
        {"SELECT PATINDEX('%b%', NULL) AS v", "", ""},
        {"SELECT MAX(PATINDEX('%' + 'OC' + '%', c_valore)) AS v FROM valori WHERE c_valore = 'NOCE'", "2",
         ""},
        {"SELECT PATINDEX('%b%') AS v", nullptr, "The patindex function requires 2 argument(s)."},
        {"SELECT DAY('2026-12-31') AS v", "31", ""},
        {"SELECT DAY(CAST('2024-02-29 23:59:59.997' AS DATETIME)) AS v", "29", ""},
        {"SELECT DAY(0) AS v", "1", ""},
        {"SELECT DAY(31) AS v", "1", ""},
        {"SELECT DAY(NULL) AS v", "", ""},
        {"SELECT DAY(CAST('2026-02-28' AS DATE)) AS v", "28", ""},
        {"SELECT DAY('31/12/2026') AS v", nullptr, "Conversion failed when converting date and/or time"},
        {"SELECT DAY() AS v", nullptr, "The day function requires 1 argument(s)."},
        {write + "EXEC dbo.w9_sp_non_esiste", nullptr, "Could not find stored procedure", ds, "x"},
        {write + "EXECUTE dbo.sp_fasce_prezzo 'BASE60', '', 'troppi'", nullptr, "has too many arguments", ds,
         "x"},
        {"CREATE TABLE kl_ix_c (a INT); CREATE CLUSTERED INDEX ix_c ON kl_ix_c (a)", nullptr,
         "CREATE CLUSTERED is not run by the embedded database engine."},
        {"CREATE TABLE kl_ix_c (a INT); INSERT INTO kl_ix_c VALUES (1); SELECT COUNT(*) AS v FROM kl_ix_c",
         "1", ""},
        {"CREATE TABLE kl_ix_u (a INT); CREATE UNIQUE NONCLUSTERED INDEX ix_u ON kl_ix_u (a)", nullptr,
         "CREATE NONCLUSTERED INDEX is not run by the embedded database engine."},
        {"CREATE TABLE kl_ix_u (a INT, b VARCHAR(5)); CREATE UNIQUE INDEX ix_u ON kl_ix_u (b); "
         "INSERT INTO kl_ix_u VALUES (1, 'x'), (2, 'y'); SELECT MAX(a) AS v FROM kl_ix_u WHERE b = 'Y'",
         "2", ""},
        {"SET ANSI_WARNINGS ON; SELECT 1 AS v", "1", ""},
        {write + "SET ANSI_WARNINGS OFF", nullptr, "SET ANSI_WARNINGS OFF" + notRun + "ANSI_WARNINGS ON.", ds,
         kept},
        {"SET ANSI_PADDING ON; SELECT 1 AS v", "1", ""},
        {write + "SET ANSI_PADDING OFF", nullptr, "SET ANSI_PADDING OFF" + notRun + "ANSI_PADDING ON.", ds,
         kept},
        {"SET QUOTED_IDENTIFIER ON; SELECT 1 AS v", "1", ""},
        {write + "SET QUOTED_IDENTIFIER OFF", nullptr,
         "SET QUOTED_IDENTIFIER OFF" + notRun + "QUOTED_IDENTIFIER ON.", ds, kept},
        {"SET ARITHABORT OFF; SELECT 1 AS v", "1", ""},
        {"SET ARITHABORT ON; SELECT 1 AS v", "1", ""},
        {"SET NUMERIC_ROUNDABORT OFF; SELECT 1 AS v", "1", ""},
        {write + "SET NUMERIC_ROUNDABORT ON", nullptr,
         "SET NUMERIC_ROUNDABORT ON" + notRun + "NUMERIC_ROUNDABORT OFF.", ds, kept},
        {"SET XACT_ABORT ON; SELECT 1 AS v", "1", ""},
        {write + "SET XACT_ABORT OFF", nullptr, "SET XACT_ABORT OFF" + notRun + "XACT_ABORT ON.", ds, kept},
        {"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED; SELECT 1 AS v", "1", ""},
        {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE; SELECT 1 AS v", "1", ""},
        {write + "SET TRANSACTION ISOLATION LEVEL CHAOS", nullptr,
         "SET TRANSACTION ISOLATION LEVEL CHAOS" + notRun, ds, kept},
    };
    RunCases(root_, cases,
             "UPDATE art_generali SET ds_estesa = '" + std::string(kept) + "' WHERE c_articolo = 'BASE60'");
}
