// Bad input raises errors that carry SQL Server's texts.
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"
#include "platform/data/sqlite/Dialect.h"

#include <gtest/gtest.h>

namespace {

std::string ErrorOf(data::Connection& conn, const std::string& sql) {
    try {
        conn.ExecSQL(sql);
    } catch (const data::EDatabaseError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(SqliteErrors, TextsAsSqlServerWritesThem) {
    fixtures::TestDatabase db;
    auto conn = db.Connect();
    conn->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('U1')");
    struct Case {
        const char* sql;
        const char* text; // expected start of the message
    } cases[] = {
        {"SELEC c_utente FROM tab_utenti", "Incorrect syntax near 'SELEC'."},
        {"SELECT c_utente FROM tab_assente", "Invalid object name 'tab_assente'."},
        {"SELECT c_nessuna FROM tab_utenti", "Invalid column name 'c_nessuna'."},
        {"INSERT INTO tab_utenti (c_utente) VALUES ('u1 ')",
         "Violation of PRIMARY KEY constraint 'PK_tab_utenti'. Cannot insert duplicate key in object "
         "'dbo.tab_utenti'."},
        {"INSERT INTO tab_utenti (c_utente) VALUES (NULL)",
         "Cannot insert the value NULL into column 'c_utente', table 'kelo.dbo.tab_utenti'; column does not "
         "allow "
         "nulls. INSERT fails."},
        {"UPDATE tab_utenti SET c_utente = NULL", "Cannot insert the value NULL into column 'c_utente', "
                                                  "table 'kelo.dbo.tab_utenti'; column does not allow "
                                                  "nulls. UPDATE fails."},
        {"INSERT INTO tab_utenti_abilitazioni (c_utente, c_gruppo_utenti) VALUES ('NOBODY', 'G')",
         "INSERT statement conflicted with COLUMN FOREIGN KEY constraint "
         "'FK_tab_utenti_abilitazioni_tab_utenti'. The "
         "conflict occurred in database 'kelo', table 'tab_utenti', column 'c_utente'."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(*conn, c.sql).rfind(c.text, 0), 0u) << ErrorOf(*conn, c.sql);

    conn->ExecSQL("INSERT INTO tab_utenti_abilitazioni (c_utente, c_gruppo_utenti) VALUES ('U1', 'G')");
    EXPECT_EQ(
        ErrorOf(*conn, "DELETE FROM tab_utenti WHERE c_utente = 'U1'")
            .rfind("DELETE statement conflicted with COLUMN REFERENCE constraint "
                   "'FK_tab_utenti_abilitazioni_tab_utenti'. The conflict occurred in database 'kelo', table "
                   "'tab_utenti_abilitazioni', column 'c_utente'.",
                   0),
        0u);
    // Nothing of the failed statements was written.
    EXPECT_EQ(db.Count("tab_utenti"), 1);
}

TEST(SqliteErrors, BatchFailureRollsBackItsEarlierStatements) {
    fixtures::TestDatabase db;
    auto conn = db.Connect();
    EXPECT_THROW(
        conn->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('A'); INSERT INTO tab_utenti (c_utente) "
                      "VALUES (NULL)"),
        data::EDatabaseError);
    EXPECT_EQ(db.Count("tab_utenti"), 0);
}

TEST(SqliteErrors, LostOrMissingConnection) {
    fixtures::TestDatabase db;
    auto conn = db.Connect();
    data::Query q;
    q.SetConnection(conn.get());
    q.SQL.SetText("SELECT c_utente FROM tab_utenti");
    conn->Close();
    EXPECT_THROW(q.Open(), data::EConnectionError);

    data::Connection missing;
    missing.Params().initialFileName = db.Path() + ".absent";
    try {
        missing.Open();
        FAIL();
    } catch (const data::EConnectionError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open database"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(missing.Connected());
}

TEST(SqliteErrors, FileThatIsNotADatabase) {
    fixtures::TestDatabase db;
    std::string path = db.Path() + ".txt";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("this is not a database file, just some text long enough to fill a header......\n", f);
        std::fclose(f);
    }
    data::Connection c;
    c.Params().initialFileName = path;
    try {
        c.Open();
        c.ExecSQL("SELECT 1");
        FAIL();
    } catch (const data::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
    }
    std::remove(path.c_str());
    std::remove((path + "-aux").c_str());
}

} // namespace

namespace {

TEST(SqliteErrors, CommandTimeOut) {
    fixtures::TestDatabase db;
    auto conn = db.Connect();
    data::Query q;
    q.SetConnection(conn.get());
    q.CommandTimeout = 1;
    q.SQL.SetText("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n");
    try {
        q.Open();
        FAIL() << "the statement should have been interrupted";
    } catch (const data::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Timeout della connessione SQL Server.", 0), 0u) << e.what();
    }
    // The connection stays usable.
    q.CommandTimeout = 0;
    q.SQL.SetText("SELECT COUNT(*) FROM tab_utenti");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 0);
}

TEST(SqliteErrors, OverrideRegisteredAfterAFirstRunTakesEffect) {
    fixtures::TestDatabase db;
    auto conn = db.Connect();
    const std::string tsql = "SELECT 'a' + 'b' AS v FROM tab_utenti WHERE 1 = 0 UNION ALL SELECT 'x' + 'y'";
    data::Query q;
    q.SetConnection(conn.get());
    q.SQL.SetText(tsql);
    q.Open();
    EXPECT_NE(q.Fields(0)->AsString(), "xy"); // SQLite's "+" is arithmetic
    q.Close();
    data::sqlite::RegisterOverride(
        tsql, "SELECT 'a' || 'b' AS v FROM tab_utenti WHERE 1 = 0 UNION ALL SELECT 'x' || 'y'");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), "xy");
}

} // namespace
