// The tables a caller makes through the pass-through (GetSQLResult) on the embedded engine, end to
// end through the library loaded with dlopen: each value written into them, whichever statement
// writes it, is stored as SQL Server stores it in its column's type, or the statement fails as SQL
// Server fails it, or the table is refused naming what the engine does not keep, with nothing
// written; each write is read back. A caller's batch keeps its statements before one that fails.
#include "ByNameProva.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using bynametest::Text;
using bynametest::TextOutcome;

// A text a caller sends and what must come of it: a failure whose description holds `error`
// (none: it succeeds), then, when `readBack` is set, the one value v that query reads ("" for NULL).
struct Step {
    std::string sql;
    std::string error = {};
    std::string readBack = {};
    std::string read = {};
};

class CallersTablesByName : public bynametest::LibraryByName {
protected:
    TextOutcome Sql(const std::string& text) const {
        return bynametest::WithText(root_.Invoke("GetSQLResult", DISPATCH_METHOD, {Text(text)}));
    }
    // The value v of a query's one row ("" for NULL), or what went wrong with the query.
    std::string Value(const std::string& query) const {
        const TextOutcome o = Sql(query);
        if (o.hr != S_OK)
            return "failed: " + o.description.substr(0, o.description.find_last_not_of("\r\n") + 1);
        if (o.text.find("<ROWDATA><ROW/></ROWDATA>") != std::string::npos) return "";
        const std::string start = "<ROWDATA><ROW v=\"", end = "\"/></ROWDATA>";
        const size_t at = o.text.find(start);
        const size_t to = at == std::string::npos ? at : o.text.find(end, at);
        if (to == std::string::npos) return "no one row: " + o.text;
        return o.text.substr(at + start.size(), to - at - start.size());
    }
    void Run(const std::vector<Step>& steps) const {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.sql);
            const TextOutcome o = Sql(step.sql);
            if (step.error.empty()) {
                EXPECT_EQ(o.hr, S_OK) << o.description;
            } else {
                EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << o.text;
                EXPECT_NE(o.description.find(step.error), std::string::npos) << o.description;
            }
            if (!step.readBack.empty()) {
                EXPECT_EQ(Value(step.readBack), step.read) << step.readBack;
            }
        }
    }
};

// An IDENTITY column numbers each row inserted from its seed by its increment, in the order of a
// multi-row write, never giving a number twice (also once the rows holding the last numbers are
// deleted), within its type; SCOPE_IDENTITY() gives the batch's last. A value written into it and
// an update of it fail as on SQL Server while IDENTITY_INSERT is off; an INSERT without a list of
// columns gives its values to the other columns. A table made again numbers afresh.
TEST_F(CallersTablesByName, AnIdentityColumnIsNumberedAsSqlServerNumbersIt) {
    const std::string count = "SELECT COUNT(*) AS v FROM righe";
    const std::string explicitValue = "Cannot insert explicit value for identity column in table 'righe' "
                                      "when IDENTITY_INSERT is set to OFF.";
    Run({
        {"CREATE TABLE righe (id INT NOT NULL IDENTITY(100,10) PRIMARY KEY, c_nota VARCHAR(10))"},
        {"INSERT INTO righe (c_nota) VALUES ('a'), ('b')", "", "SELECT id AS v FROM righe WHERE c_nota = 'b'",
         "110"},
        {"INSERT INTO righe VALUES ('c')", "", "SELECT id AS v FROM righe WHERE c_nota = 'c'", "120"},
        {"INSERT INTO righe SELECT c_nota + 'x' FROM righe WHERE id < 120", "",
         "SELECT SUM(id) AS v FROM righe WHERE c_nota LIKE '%x'", "270"},
        {"INSERT INTO righe (id, c_nota) VALUES (5, 'd')", explicitValue, count, "5"},
        {"INSERT INTO righe (c_nota, id) SELECT 'e', NULL", explicitValue, count, "5"},
        {"INSERT INTO righe VALUES (5, 'd')",
         "An explicit value for the identity column in table 'righe' can only be specified when a column "
         "list is used and IDENTITY_INSERT is ON.",
         count, "5"},
        {"UPDATE righe SET id = 1 WHERE c_nota = 'a'", "Cannot update identity column 'id'.",
         "SELECT id AS v FROM righe WHERE c_nota = 'a'", "100"},
        {"DELETE FROM righe WHERE id >= 130", "", count, "3"},
        {"INSERT INTO righe (c_nota) VALUES ('f'); SELECT SCOPE_IDENTITY() AS v", "",
         "SELECT id AS v FROM righe WHERE c_nota = 'f'", "150"},
        {"INSERT INTO righe DEFAULT VALUES", "", "SELECT id AS v FROM righe WHERE c_nota IS NULL", "160"},
        {"DROP TABLE righe"},
        {"CREATE TABLE righe (id SMALLINT IDENTITY(32766, 1), c_nota VARCHAR(10))"},
        {"INSERT INTO righe (c_nota) VALUES ('a'), ('b')", "", "SELECT MAX(id) AS v FROM righe", "32767"},
        {"INSERT INTO righe (c_nota) VALUES ('c')",
         "Arithmetic overflow error converting IDENTITY to data type smallint.", count, "2"},
        {"CREATE TABLE giu (id BIGINT IDENTITY(10, -5), n INT); INSERT INTO giu (n) VALUES (1), (2), (3)", "",
         "SELECT SUM(id) AS v FROM giu WHERE n = 3", "0"},
        {"CREATE TABLE su (id INTEGER IDENTITY(2147483647, 1), n INT); INSERT INTO su (n) VALUES (1), (2)",
         "Arithmetic overflow error converting IDENTITY to data type int.", "SELECT COUNT(*) AS v FROM su",
         "0"},
    });
    // SCOPE_IDENTITY() reads the batch's last number.
    EXPECT_EQ(Value("INSERT INTO giu (n) VALUES (4); SELECT SCOPE_IDENTITY() AS v"), "-5");
    EXPECT_EQ(Value("SELECT SCOPE_IDENTITY() AS v"), "");
}

// A seed of as many digits as a bigint holds numbers from it; one past a bigint's range is refused with
// SQL Server's error when the table is made, nothing made. The table that keeps each IDENTITY's last
// number is no table of a caller's: read, written, made or dropped, it is no object SQL Server
// knows, and the numbers go on from where they were.
TEST_F(CallersTablesByName, AnIdentityNumbersFromAnySeedOfItsTypeAndItsLastNumberIsNoCallersTable) {
    const std::string invalid = "Invalid object name 'kl_identity'.";
    const std::string last = "SELECT MAX(id) AS v FROM grandi";
    Run({
        {"CREATE TABLE grandi (id BIGINT IDENTITY(9223372036854775806, 1), n INT); INSERT INTO grandi (n) "
         "VALUES (1), (2)",
         "", last, "9223372036854775807"},
        {"INSERT INTO grandi (n) VALUES (3)",
         "Arithmetic overflow error converting IDENTITY to data type bigint.",
         "SELECT COUNT(*) AS v FROM grandi", "2"},
        {"CREATE TABLE enormi (id BIGINT IDENTITY(9223372036854775808, 1), n INT)",
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT COUNT(*) AS v FROM enormi", "Invalid object name 'enormi'."},
        {"CREATE TABLE righe (id INT IDENTITY(1, 1), n INT); INSERT INTO righe (n) VALUES (1)", "",
         "SELECT MAX(id) AS v FROM righe", "1"},
        {"SELECT * FROM kl_identity", invalid},
        {"UPDATE kl_identity SET last = NULL", invalid},
        {"DELETE FROM dbo.kl_identity", "Invalid object name 'dbo.kl_identity'."},
        {"INSERT INTO KL_IDENTITY (name, last) VALUES ('righe', 0)", "Invalid object name 'KL_IDENTITY'."},
        {"SELECT COUNT(*) AS v FROM righe r JOIN kl_identity i ON i.name = 'righe'", invalid},
        {"DROP TABLE kl_identity", "Cannot drop the table 'kl_identity', because it does not exist"},
        {"CREATE TABLE kl_identity (a INT)",
         "The name 'kl_identity' is not run by the embedded database engine"},
        {"INSERT INTO righe (n) VALUES (2)", "", "SELECT MAX(id) AS v FROM righe", "2"},
    });
}

// What SQL Server refuses of an IDENTITY, and what the engine does not keep as SQL Server keeps it
// (a datetime2 column, an IDENTITY of a decimal type or added by ALTER TABLE), is refused when the
// table is made or altered, naming it: no table is made, no column added.
TEST_F(CallersTablesByName, ATableTheEngineCannotKeepAsSqlServerIsRefusedWhenItIsMade) {
    const std::string none = "SELECT COUNT(*) AS v FROM nuova";
    const std::string noTable = "failed: Invalid object name 'nuova'.";
    Run({
        {"CREATE TABLE nuova (a INT IDENTITY, b BIGINT IDENTITY(1, 1))",
         "Multiple identity columns specified for table 'nuova'. Only one identity column per table is "
         "allowed.",
         none, noTable},
        {"CREATE TABLE nuova (a VARCHAR(5) IDENTITY)",
         "Identity column 'a' must be of data type int, bigint, smallint, tinyint, or decimal or numeric "
         "with a "
         "scale of 0",
         none, noTable},
        {"CREATE TABLE nuova (a INT IDENTITY NULL)",
         "Could not create IDENTITY attribute on nullable column 'a', table 'nuova'.", none, noTable},
        {"CREATE TABLE nuova (a INT IDENTITY DEFAULT 1)",
         "Defaults cannot be created on columns with an IDENTITY attribute. Table 'nuova', column 'a'.", none,
         noTable},
        {"CREATE TABLE nuova (a INT IDENTITY(1, 0))", "Identity column 'a' contains invalid INCREMENT.", none,
         noTable},
        {"CREATE TABLE nuova (a DECIMAL(10, 0) IDENTITY)",
         "An IDENTITY column of type decimal is not run by the embedded database engine.", none, noTable},
        {"CREATE TABLE nuova (a INT, b DATETIME2)",
         "A datetime2 column is not run by the embedded database engine.", none, noTable},
        {"CREATE TABLE nuova (a DATETIME2(3) NULL)",
         "A datetime2 column is not run by the embedded database engine.", none, noTable},
        {"CREATE TABLE nuova (a INT)", "", none, "0"},
        {"ALTER TABLE nuova ADD b INT IDENTITY",
         "ALTER TABLE ... ADD of an IDENTITY column is not run by the embedded database engine.",
         "SELECT COUNT(b) AS v FROM nuova", "failed: Invalid column name 'b'."},
        {"ALTER TABLE nuova ADD b DATETIME2",
         "A datetime2 column is not run by the embedded database engine.", "SELECT COUNT(b) AS v FROM nuova",
         "failed: Invalid column name 'b'."},
    });
}

// The keyword DEFAULT written as a value (a row of VALUES, an UPDATE's assignment) is refused naming
// it, with nothing of the statement written; the column left out of the list takes its DEFAULT.
TEST_F(CallersTablesByName, DefaultWrittenAsAValueIsRefusedNamingIt) {
    const std::string refused = "DEFAULT as a value written is not run by the embedded database engine.";
    const std::string rows = "SELECT COUNT(*) AS v FROM scelte";
    Run({
        {"CREATE TABLE scelte (n INT, c CHAR(4) DEFAULT 'ab'); INSERT INTO scelte (n) VALUES (1)", "",
         "SELECT c + '|' AS v FROM scelte", "ab  |"},
        {"INSERT INTO scelte (n, c) VALUES (2, DEFAULT)", refused, rows, "1"},
        {"INSERT INTO scelte VALUES (3, 'x'), (DEFAULT, 'y')", refused, rows, "1"},
        {"UPDATE scelte SET c = DEFAULT, n = 4", refused, "SELECT n AS v FROM scelte", "1"},
    });
}

// A value is stored as SQL Server stores it in its column's type however it is written (the rows of
// a multi-row VALUES, the rows of INSERT ... SELECT, UPDATE, a column left to its DEFAULT, a column
// added by ALTER TABLE): a char or nchar padded with blanks to its length, a date's time dropped
// (and no number taken for a date), a smalldatetime's time rounded to the minute within 1900-01-01
// and 2079-06-06 23:59; a text key compares as the database's codes (case and trailing blanks
// ignored). A DEFAULT that does not fit its column fails the insert that takes it.
TEST_F(CallersTablesByName, EachValueIsStoredInItsColumnsTypeHoweverItIsWritten) {
    const std::string row1 = " FROM tipi WHERE n = 1", row3 = " FROM tipi WHERE n = 3";
    const std::string count = "SELECT COUNT(*) AS v FROM tipi";
    Run({
        {"CREATE TABLE tipi (n INT, c CHAR(5), nc NCHAR(3), d DATE, s SMALLDATETIME, k VARCHAR(5) NOT NULL "
         "DEFAULT "
         "'K' PRIMARY KEY, m DECIMAL(6, 2) DEFAULT 1.005, g DATETIME DEFAULT '20261217 10:00:00.001', f "
         "CHAR(3) "
         "DEFAULT 'x')"},
        {"INSERT INTO tipi (n, k, c, nc, d, s) VALUES (1, 'a', 'ab', 'x', '2026-12-31 23:59:59.999', "
         "'2026-12-31 "
         "10:30:30'), (2, 'b', 'abcde', N'xyz', '20261231', '2026-12-31 10:30:29.998')",
         "", "SELECT c + nc + '|' AS v" + row1, "ab   x  |"},
    });
    const std::pair<std::string, std::string> reads[] = {
        {"SELECT COUNT(*) AS v FROM tipi WHERE d = '2026-12-31'", "2"},
        {"SELECT LEN(c) AS v" + row1, "2"},
        {"SELECT COUNT(*) AS v FROM tipi WHERE c = 'ab' AND c LIKE 'ab'", "1"},
        {"SELECT CONVERT(VARCHAR(19), d, 120) AS v" + row1, "2026-12-31 00:00:00"},
        {"SELECT CONVERT(VARCHAR(19), s, 120) AS v" + row1, "2026-12-31 10:31:00"},
        {"SELECT CONVERT(VARCHAR(19), s, 120) AS v FROM tipi WHERE n = 2", "2026-12-31 10:30:00"},
    };
    for (const auto& [query, value] : reads)
        EXPECT_EQ(Value(query), value) << query;
    Run({
        {"INSERT INTO tipi (n, k, c, d, s) SELECT 3, 'c', 'q', CAST('2026-12-30 18:00' AS DATETIME), "
         "'1900-01-01'",
         "", "SELECT c + '|' + CONVERT(VARCHAR(10), d, 120) + CONVERT(VARCHAR(19), s, 120) AS v" + row3,
         "q    |2026-12-301900-01-01 00:00:00"},
        {"UPDATE tipi SET c = 'u', d = '2027-01-01 08:00', s = '2079-06-06 23:59:29' WHERE n = 3", "",
         "SELECT c + '|' + CONVERT(VARCHAR(10), d, 120) + CONVERT(VARCHAR(19), s, 120) AS v" + row3,
         "u    |2027-01-012079-06-06 23:59:00"},
        {"UPDATE tipi SET d = 5 WHERE n = 3", "Operand type clash: int is incompatible with date",
         "SELECT CONVERT(VARCHAR(10), d, 120) AS v" + row3, "2027-01-01"},
        {"UPDATE tipi SET s = '2079-06-06 23:59:30' WHERE n = 3",
         "data type to a smalldatetime data type resulted in an out-of-range value",
         "SELECT CONVERT(VARCHAR(19), s, 120) AS v" + row3, "2079-06-06 23:59:00"},
        {"INSERT INTO tipi (n, k, s) VALUES (4, 'd', '2079-06-07')",
         "data type to a smalldatetime data type resulted in an out-of-range value", count, "3"},
        {"INSERT INTO tipi (n, k) VALUES (4, 'A ')", "Violation of PRIMARY KEY constraint", count, "3"},
        {"INSERT INTO tipi (n, k) VALUES (4, 'd'), (5, 'D')", "Violation of PRIMARY KEY constraint", count,
         "3"},
        {"INSERT INTO tipi (n) VALUES (6)", "",
         "SELECT k + '|' + CAST(m AS VARCHAR(10)) + '|' + CONVERT(VARCHAR(23), g, 121) + '|' + f + '|' AS v "
         "FROM "
         "tipi WHERE n = 6",
         "K|1.01|2026-12-17 10:00:00.000|x  |"},
        {"UPDATE tipi SET n = 7 WHERE k = 'k '", "",
         "SELECT COUNT(*) AS v FROM tipi WHERE n = 7 AND c IS NULL", "1"},
        // A DEFAULT that does not fit: SQL Server makes the table and fails each insert that takes it.
        {"CREATE TABLE difetti (n INT, v VARCHAR(3) DEFAULT 'abcdef', t TINYINT DEFAULT 300)"},
        {"INSERT INTO difetti (n, t) VALUES (1, 1)",
         "String or binary data would be truncated in table "
         "'difetti', column 'v'.",
         "SELECT COUNT(*) AS v FROM difetti", "0"},
        {"INSERT INTO difetti (n, v) VALUES (1, 'abc')",
         "Arithmetic overflow error for data type tinyint, value = 300", "SELECT COUNT(*) AS v FROM difetti",
         "0"},
        {"INSERT INTO difetti DEFAULT VALUES", "String or binary data would be truncated",
         "SELECT COUNT(*) AS v FROM difetti", "0"},
        {"INSERT INTO difetti (n, v, t) VALUES (1, 'abc', 255)", "",
         "SELECT v + CAST(t AS VARCHAR) AS v FROM difetti", "abc255"},
        // A column added: a DEFAULT on a table with rows is refused (SQL Server gives those rows NULL, or
        // the DEFAULT when the column is NOT NULL); without one, or on an empty table, the column keeps
        // its type.
        {"ALTER TABLE difetti ADD w CHAR(4) DEFAULT 'x'",
         "ALTER TABLE ... ADD of a column with a DEFAULT to a table that holds rows is not run by the "
         "embedded "
         "database engine.",
         "SELECT COUNT(w) AS v FROM difetti", "failed: Invalid column name 'w'."},
        {"ALTER TABLE difetti ADD z DATE", "", "SELECT COUNT(*) AS v FROM difetti WHERE z IS NULL", "1"},
        {"UPDATE difetti SET z = '2026-12-31 23:00'", "",
         "SELECT CONVERT(VARCHAR(19), z, 120) AS v FROM difetti", "2026-12-31 00:00:00"},
        {"CREATE TABLE vuota (n INT)"},
        {"ALTER TABLE vuota ADD w CHAR(4) DEFAULT 'x'"},
        {"INSERT INTO vuota (n) VALUES (1)", "", "SELECT w + '|' AS v FROM vuota", "x   |"},
    });
}

// Each statement of a caller's batch is a transaction of its own, as on SQL Server outside a
// transaction: a statement that fails ends the batch with its error, undoes itself alone and leaves
// the statements before it written (a table made, a row numbered). A refusal of what the engine
// does not run leaves nothing of the batch, and so does a statement the batch's compilation refuses.
TEST_F(CallersTablesByName, ABatchKeepsTheStatementsBeforeOneThatFails) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const std::string set = "UPDATE art_generali SET ds_estesa = ";
    const std::string where = " WHERE c_articolo = 'BASE60'";
    Run({
        {set + "'uno'" + where + "; SELECT 1 / 0 AS v", "Divide by zero error encountered.", ds, "uno"},
        {set + "'due'" + where + "; UPDATE art_generali SET n_peso_netto = 'pesante'" + where + "; " + set +
             "'tre'" + where,
         "Error converting data type varchar to float for column 'n_peso_netto'", ds, "due"},
        {"CREATE TABLE lotti (id INT IDENTITY, n INT); INSERT INTO lotti (n) VALUES (1); INSERT INTO lotti "
         "(n) "
         "VALUES (2), ('x')",
         "Conversion failed when converting the varchar value 'x' to data type int",
         "SELECT SUM(n) AS v FROM lotti", "1"},
        {"INSERT INTO lotti (n) VALUES (3); SELECT 1 / 0 AS v", "Divide by zero error encountered.",
         "SELECT MAX(id) AS v FROM lotti", "2"},
        // A refusal of the engine's, met when the statement runs.
        {set + "'quattro'" + where + "; SELECT CAST(CAST('2026-01-15' AS DATETIME) AS INT) AS v",
         "CAST or CONVERT of a datetime to int is not run by the embedded database engine.", ds, "due"},
        {set + "'cinque'" + where + "; SELECT 1 AS v", "", ds, "cinque"},
        // A table not there is named when its statement runs; a column its table lacks, also one the
        // batch adds, fails the batch as it is compiled, before any of it runs.
        {set + "'sei'" + where + "; SELECT COUNT(*) AS v FROM tabella_inesistente",
         "Invalid object name 'tabella_inesistente'.", ds, "sei"},
        {set + "'sette'" + where + "; SELECT colonna_inesistente AS v FROM art_generali",
         "Invalid column name 'colonna_inesistente'.", ds, "sei"},
        {"ALTER TABLE lotti ADD k INT; UPDATE lotti SET k = 1", "Invalid column name 'k'.",
         "SELECT COUNT(k) AS v FROM lotti", "failed: Invalid column name 'k'."},
        // A table made again is found there when its statement runs, after the ones before it.
        {set + "'otto'" + where + "; CREATE TABLE lotti (n INT)", "already", ds, "otto"},
    });
}

// Making a table with an IDENTITY column takes several statements of the engine (the table, the
// table of the last numbers given, the table's row in it, the trigger that numbers its rows):
// whichever of them fails, nothing of the table stays, and the next try makes it whole.
TEST_F(CallersTablesByName, ATableWithAnIdentityIsMadeWholeOrNotAtAll) {
    // Written beside the library, on a connection of the test's own: what makes each statement fail.
    const auto beside = [&](const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(db_.Path().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    };
    beside("CREATE TABLE ostacolo (x INT)");
    const std::pair<const char*, const char*> failures[] = {
        {"CREATE INDEX kl_identity ON ostacolo (x)", "DROP INDEX kl_identity"},
        {"CREATE VIEW kl_identity AS SELECT 'nuova' AS name, 1 AS last", "DROP VIEW kl_identity"},
        {"CREATE TRIGGER kl_identity_nuova AFTER INSERT ON ostacolo BEGIN SELECT 1; END",
         "DROP TRIGGER kl_identity_nuova"},
    };
    for (const auto& [failure, removal] : failures) {
        SCOPED_TRACE(failure);
        beside(failure);
        EXPECT_EQ(Sql("CREATE TABLE nuova (id INT IDENTITY(7, 1), n INT)").hr, DISP_E_EXCEPTION);
        EXPECT_EQ(Value("SELECT COUNT(*) AS v FROM nuova"), "failed: Invalid object name 'nuova'.");
        beside(removal);
        EXPECT_EQ(Value("SELECT COUNT(*) AS v FROM kl_identity"),
                  "failed: Invalid object name 'kl_identity'.");
    }
    Run({{"CREATE TABLE nuova (id INT IDENTITY(7, 1), n INT); INSERT INTO nuova (n) VALUES (1), (2)", "",
          "SELECT SUM(id) AS v FROM nuova", "15"}});
}

} // namespace
