// The fault-injection seam on both ways to reach a database (the embedded SQLite
// backend and the ODBC backend over the SQLite ODBC driver): the chosen statement
// fails with SQL Server's error class, text and number, the connection is left as
// the server would leave it, and the plan's filters pick the statements that count.
#include "platform/data/FaultInjection.h"
#include "fixtures/TestDatabase.h"
#include "odbc/OdbcProva.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using data::FaultKind;

// Runs the same checks over two connection paths, each test on a new database file holding one
// table with a unique number per row. A test arms a plan, sends inserts, and compares the
// exception, the report returned on disarming and the rows that remain. The plan is held outside
// the fixture and applies to any connection it matches, so where it is armed decides which
// statement is the first to count. The tests after the typed ones cover a full disk, where
// failures go on until disarming, and procedure calls.
template <class Path> class FaultInjection : public ::testing::Test {
protected:
    // The table is created before a plan is armed, so plans do not count that statement, but the
    // connection's own StatementCount does.
    void SetUp() override {
        file_ = scratch_.File("faults.db");
        odbc_test::CreateEmptyDatabase(file_);
        db_.Params() = Path::Params(file_);
        db_.Open();
        db_.ExecSQL("CREATE TABLE t_row (n INTEGER NOT NULL PRIMARY KEY)");
    }
    // A test left early by an exception would otherwise leave its plan armed for the next test.
    void TearDown() override { data::faults::Disarm(); }

    void Insert(int n) { db_.ExecSQL("INSERT INTO t_row (n) VALUES (" + std::to_string(n) + ")"); }
    // This sends a statement of its own on db_, so it adds one to StatementCount and can be
    // counted by an armed plan.
    int64_t Rows() {
        data::Query q;
        q.SetConnection(&db_);
        q.SQL.Add("SELECT COUNT(*) FROM t_row");
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    // Runs action, which must raise E; returns its text and number.
    template <class E, class F> std::pair<std::string, int> Raised(F&& action) {
        try {
            action();
        } catch (const E& e) {
            return {e.what(), e.NativeCode()};
        }
        // Reached when action returns normally. The empty pair returned next then fails the
        // caller's comparisons too. An exception of another type is not caught here and ends the
        // test.
        ADD_FAILURE() << "nothing raised";
        return {};
    }

    rtl_test::ScratchFolder scratch_;
    std::string file_;
    data::Connection db_;
};

using Paths = ::testing::Types<odbc_test::NativeSqlite, odbc_test::OdbcSqlite>;
TYPED_TEST_SUITE(FaultInjection, Paths);

TYPED_TEST(FaultInjection, TheNthStatementFailsOnceAndTheOthersRun) {
    data::faults::Arm(data::FaultPlan::Failing(3));
    this->Insert(1);
    this->Insert(2);
    EXPECT_THROW(this->Insert(3), data::EDatabaseError);
    this->Insert(4);
    const data::faults::Report r = data::faults::Disarm();
    EXPECT_TRUE(r.fired);
    // Counting goes on after the failure: the four inserts all match, the third being the one that
    // failed.
    EXPECT_EQ(r.matched, 4u);
    EXPECT_EQ(r.failedStatement, "INSERT INTO t_row (n) VALUES (3)");
    EXPECT_EQ(this->Rows(), 3);                // the failed statement never reached the database
    // One CREATE TABLE, four inserts including the failed one, and the SELECT sent by Rows make 6.
    EXPECT_EQ(this->db_.StatementCount(), 6u); // counted like any other statement
}

TYPED_TEST(FaultInjection, LockTimeoutKeepsTheTransactionOpen) {
    this->db_.StartTransaction();
    this->Insert(1);
    // Armed after the first insert, so number 1 is the insert of 2.
    data::faults::Arm(data::FaultPlan::Failing(1, FaultKind::LockTimeout));
    // The template keyword is needed because Raised is a member template of a base that depends on
    // the type parameter.
    auto [text, code] = this->template Raised<data::EDatabaseError>([&] { this->Insert(2); });
    EXPECT_EQ(text, "Lock request time out period exceeded.");
    EXPECT_EQ(code, 1222);
    EXPECT_TRUE(this->db_.InTransaction());
    this->db_.Commit();
    // The commit keeps row 1, written before the failure; row 2 was not written.
    EXPECT_EQ(this->Rows(), 1);
}

TYPED_TEST(FaultInjection, DeadlockRollsTheTransactionBack) {
    this->db_.StartTransaction();
    this->Insert(1);
    data::faults::Arm(data::FaultPlan::Failing(1, FaultKind::Deadlock));
    auto [text, code] = this->template Raised<data::EDatabaseError>([&] { this->Insert(2); });
    EXPECT_EQ(text, data::DeadlockVictimText());
    EXPECT_NE(text.find("has been chosen as the deadlock victim. Rerun your transaction."),
              std::string::npos);
    EXPECT_EQ(code, 1205);
    EXPECT_FALSE(this->db_.InTransaction());
    // Row 1 was written in the transaction that the deadlock undid, so the table is empty again.
    EXPECT_EQ(this->Rows(), 0);
    this->Insert(3); // the connection serves on
    EXPECT_EQ(this->Rows(), 1);
}

TYPED_TEST(FaultInjection, LostConnectionClosesTheConnectionAndLosesTheTransaction) {
    this->db_.StartTransaction();
    this->Insert(1);
    data::faults::Arm(data::FaultPlan::Failing(1, FaultKind::LostConnection));
    auto [text, code] = this->template Raised<data::EConnectionError>([&] { this->Insert(2); });
    EXPECT_EQ(text, "Connection to the database lost: Communication link failure");
    EXPECT_FALSE(this->db_.Connected());
    // A statement on the closed connection raises the same class of error; the connection does not
    // reopen by itself.
    EXPECT_THROW(this->Insert(3), data::EConnectionError);
    data::faults::Disarm();
    // Opening again finds the same file, without row 1, since its transaction was never committed.
    this->db_.Open();
    EXPECT_EQ(this->Rows(), 0);
}

TYPED_TEST(FaultInjection, PatternCountsOnlyTheStatementsNamingIt) {
    data::faults::Arm(data::FaultPlan::Failing(3).Matching("values (2")); // compared without letter case
    this->Insert(1);
    this->Insert(2); // the first statement that matches
    this->Insert(20);
    EXPECT_THROW(this->Insert(21), data::EDatabaseError);
    const data::faults::Report r = data::faults::Disarm();
    EXPECT_EQ(r.matched, 3u);
    EXPECT_EQ(r.texts, (std::vector<std::string>{"INSERT INTO t_row (n) VALUES (2)",
                                                 "INSERT INTO t_row (n) VALUES (20)",
                                                 "INSERT INTO t_row (n) VALUES (21)"}));
    // Rows 1, 2 and 20 are stored; 21 was the third match and failed.
    EXPECT_EQ(this->Rows(), 3);
}

TYPED_TEST(FaultInjection, RoleCountsOnlyTheStatementsOfThatConnection) {
    data::Connection other;
    // The second connection opens the same file by the same path as db_, so Rows sees what either
    // one writes.
    other.Params() = TypeParam::Params(this->file_);
    other.Open();
    other.SetRole(data::ConnectionRole::Secondary);
    this->db_.SetRole(data::ConnectionRole::Primary);
    data::faults::Arm(data::FaultPlan::Failing(1).On(data::ConnectionRole::Secondary));
    this->Insert(1);
    EXPECT_THROW(other.ExecSQL("INSERT INTO t_row (n) VALUES (2)"), data::EDatabaseError);
    this->Insert(3);
    // Of three inserts just one was sent by the secondary connection. It failed, which leaves rows
    // 1 and 3.
    EXPECT_EQ(data::faults::Disarm().matched, 1u);
    EXPECT_EQ(this->Rows(), 2);
}

TYPED_TEST(FaultInjection, NthZeroCountsWithoutFailingAndDisarmedNothingCounts) {
    data::faults::Arm(data::FaultPlan::Counting());
    for (int n = 1; n <= 5; ++n)
        this->Insert(n);
    const data::faults::Report r = data::faults::Disarm();
    EXPECT_FALSE(r.fired);
    EXPECT_EQ(r.matched, 5u);
    EXPECT_EQ(r.texts.size(), 5u);
    this->Insert(6);
    // The insert of 6 ran with no plan armed. The zero also shows that disarming cleared the
    // earlier count of 5.
    EXPECT_EQ(data::faults::Current().matched, 0u);
    EXPECT_EQ(data::faults::Disarm().matched, 0u);
    EXPECT_EQ(this->Rows(), 6);
}

// A full disk on the embedded engine: from the chosen statement on, no file of the database grows,
// on any connection, until the plan is disarmed. Only what needs room fails.
TEST(FaultInjectionDiskFull, FromTheChosenStatementOnNoFileGrowsUntilDisarmed) {
    fixtures::TestDatabase db;
    auto conn = db.Connect();
    auto other = db.Connect();
    // The blob of 100000 bytes forces the file to grow. The blob's column name comes from the
    // key's by replacing its first two characters: c_utente gives ds_utente.
    const auto big = [](const std::string& table, const std::string& column, const std::string& code) {
        return "INSERT INTO " + table + " (" + column + ", ds_" + column.substr(2) + ") VALUES ('" + code +
               "', zeroblob(100000))";
    };
    // True means the statement raised the full-disk number, 1105. A statement that succeeds gives
    // false, and an error with other text also records a failure.
    const auto fails = [](data::Connection& c, const std::string& sql) {
        try {
            c.ExecSQL(sql);
        } catch (const data::EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("the disk is full"), std::string::npos) << e.what();
            return e.NativeCode() == 1105;
        }
        return false;
    };
    // B1 is statement 1 and goes through; B2 is statement 2, and growth stops from there.
    data::faults::Arm(data::FaultPlan::Failing(2, FaultKind::DiskFull));
    conn->ExecSQL(big("tab_utenti", "c_utente", "B1")); // room is there
    EXPECT_TRUE(fails(*conn, big("tab_utenti", "c_utente", "B2"))) << "the disk filled here";
    conn->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('S1')"); // fits in the pages there are
    EXPECT_TRUE(fails(*other, big("tab_utenti", "c_utente", "B3"))) << "another connection";
    EXPECT_TRUE(fails(*conn, big("tab_numeratori", "c_numeratore", "N1"))) << "the auxiliary file";
    const data::faults::Report r = data::faults::Disarm();
    EXPECT_TRUE(r.fired);
    // The report keeps the statement where the disk filled, not the later failures B3 and N1.
    EXPECT_EQ(r.failedStatement, big("tab_utenti", "c_utente", "B2"));
    // Space is back for every connection.
    conn->ExecSQL(big("tab_utenti", "c_utente", "B4"));
    other->ExecSQL(big("tab_numeratori", "c_numeratore", "N2"));
    // B1, S1 and B4 were stored; B2 and B3 failed.
    EXPECT_EQ(db.Count("tab_utenti"), 3);
    EXPECT_EQ(db.Count("tab_numeratori"), 1);
}

// A backend that cannot keep its files from growing fails every statement from the chosen one on
// with the error of a full disk, until the plan is disarmed.
TEST(FaultInjectionDiskFull, ABackendThatCannotLimitItsFilesFailsEveryStatementUntilDisarmed) {
    rtl_test::ScratchFolder scratch;
    const std::string file = scratch.File("faults.db");
    odbc_test::CreateEmptyDatabase(file);
    data::Connection db;
    db.Params() = odbc_test::OdbcSqlite::Params(file);
    db.Open();
    db.ExecSQL("CREATE TABLE t_row (n INTEGER NOT NULL PRIMARY KEY)");
    db.ExecSQL("INSERT INTO t_row (n) VALUES (1)");
    // Row 1 was inserted before arming, so row 2 is the first statement counted and row 3 the
    // chosen one.
    data::faults::Arm(data::FaultPlan::Failing(2, FaultKind::DiskFull));
    db.ExecSQL("INSERT INTO t_row (n) VALUES (2)");
    // Both must fail: 3 is where the failures start, and 4 shows that they continue, unlike a lock
    // time-out, which strikes once.
    for (int n = 3; n <= 4; ++n) {
        try {
            db.ExecSQL("INSERT INTO t_row (n) VALUES (" + std::to_string(n) + ")");
            ADD_FAILURE() << "written on a full disk";
        } catch (const data::EDatabaseError& e) {
            EXPECT_EQ(e.NativeCode(), 1105);
        }
    }
    data::faults::Disarm();
    db.ExecSQL("INSERT INTO t_row (n) VALUES (5)");
    data::Query q;
    q.SetConnection(&db);
    q.SQL.Add("SELECT COUNT(*) FROM t_row");
    q.Open();
    // Rows 1, 2 and 5 remain.
    EXPECT_EQ(q.Fields(0)->AsInteger(), 3);
}

TEST(FaultInjectionProcedures, ACallCountsWithItsProcedureName) {
    fixtures::TestDatabase db;
    db.AddProcedure("kl_prova_uno", "", "a int", "SELECT 1 AS a");
    data::ProcedureCall call;
    call.name = "dbo.kl_prova_uno";
    data::faults::Scoped fault(data::FaultPlan::Failing(1).Matching("KL_PROVA"));
    EXPECT_THROW(db.Connection().ExecuteProcedure(call), data::EDatabaseError);
    // For a call, the name as given, with its dbo prefix, serves as the statement text. The
    // pattern is searched in it without letter case.
    EXPECT_EQ(data::faults::Current().failedStatement, "dbo.kl_prova_uno");
    // The plan is still in scope but has already fired, so the same call now runs and returns its
    // one row.
    EXPECT_EQ(db.Connection().ExecuteProcedure(call).rows.rows.size(), 1u);
}

} // namespace
