// Two connections to one file: auxiliary transactions on the secondary
// connection are independent of the main transaction on the primary one.
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"
#include "platform/data/StoredProc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

class TwoConnections : public ::testing::Test {
protected:
    void SetUp() override {
        primary = db.Connect();
        secondary = db.Connect();
        // A long lock time-out: the tests show that a conflicting write does not wait for it.
        primary->Params().lockTimeout = 600000;
        secondary->Params().lockTimeout = 600000;
        primary->Close();
        secondary->Close();
        primary->Open();
        secondary->Open();
    }
    fixtures::TestDatabase db;
    std::unique_ptr<data::Connection> primary, secondary;
};

TEST_F(TwoConnections, AuxiliaryCommitSurvivesMainRollback) {
    primary->StartTransaction();
    EXPECT_THROW(primary->StartTransaction(), data::EDatabaseError);
    primary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('MAIN')");
    // The secondary takes a number in its own transaction while the main one is open.
    secondary->StartTransaction();
    secondary->ExecSQL("INSERT INTO tab_numeratori (c_numeratore) VALUES ('ORD')");
    secondary->ExecSQL("INSERT INTO tab_numeratori_anni (c_numeratore, n_anno, n_ultimo_protocollo) VALUES "
                       "('ORD', 2024, 1)");
    secondary->Commit();
    EXPECT_TRUE(primary->InTransaction());
    primary->Rollback();
    EXPECT_FALSE(primary->InTransaction());
    EXPECT_EQ(db.Count("tab_utenti"), 0);
    EXPECT_EQ(db.Count("tab_numeratori_anni", "n_anno = 2024"), 1);
}

TEST_F(TwoConnections, MainTransactionReadsAuxiliaryRowsCommittedMeanwhile) {
    primary->StartTransaction();
    primary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('MAIN')");
    secondary->ExecSQL("INSERT INTO tab_numeratori (c_numeratore) VALUES ('ORD')");
    data::Query q;
    q.SetConnection(primary.get());
    q.SQL.SetText("SELECT COUNT(*) AS n FROM tab_numeratori");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
    primary->Commit();
}

TEST_F(TwoConnections, WriteThatWouldWaitForTheOtherConnectionFailsAtOnce) {
    primary->StartTransaction();
    primary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('MAIN')");
    try {
        secondary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('SECONDARY')");
        FAIL() << "the write should not have been run";
    } catch (const data::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Lock request time out period exceeded.", 0), 0u) << e.what();
        EXPECT_EQ(e.NativeCode(), 1222);
    }
    // Readers are not blocked, and see only committed rows.
    data::Query q;
    q.SetConnection(secondary.get());
    q.SQL.SetText("SELECT c_utente FROM tab_utenti");
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    primary->Commit();
    secondary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('SECONDARY')");
    EXPECT_EQ(db.Count("tab_utenti"), 2);
}

// The same for a stored procedure whose body writes, at its first call (its statements prepared
// once, when its body is read) and at the next.
TEST_F(TwoConnections, AProcedureThatWouldWaitForTheOtherConnectionFailsAtOnce) {
    db.AddProcedure("sp_scrivi_utente", "@c varchar(20)", "",
                    "INSERT INTO tab_utenti (c_utente) VALUES (:c);\n"
                    "UPDATE tab_utenti SET ds_utente = 'scritto' WHERE c_utente = :c");
    data::StoredProc sp;
    sp.SetConnection(secondary.get());
    sp.SQL.Add("{CALL sp_scrivi_utente (:c)}");
    sp.ParamByName("c")->SetAsString("SECONDARY");
    primary->StartTransaction();
    primary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('MAIN')");
    for (int call = 0; call < 2; ++call) {
        try {
            sp.ExecProc();
            FAIL() << "the procedure should not have written";
        } catch (const data::EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Lock request time out period exceeded.", 0), 0u)
                << e.what();
        }
    }
    primary->Commit();
    sp.ExecProc();
    EXPECT_EQ(db.Count("tab_utenti", "ds_utente = 'scritto'"), 1);
}

} // namespace

namespace {

TEST_F(TwoConnections, StaleSnapshotOfTheMainTransactionIsADeadlockVictim) {
    // The main transaction reads, the secondary connection then commits a write
    // to the same file: the main transaction can no longer write, and says so
    // with the deadlock text instead of writing over the other's change.
    primary->StartTransaction();
    data::Query q;
    q.SetConnection(primary.get());
    q.SQL.SetText("SELECT COUNT(*) FROM tab_utenti");
    q.Open();
    secondary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('SECONDARY')");
    try {
        primary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('MAIN')");
        FAIL() << "the write should have been refused";
    } catch (const data::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("was deadlocked with another process and has been chosen as the "
                                             "deadlock victim. Rerun your transaction."),
                  std::string::npos)
            << e.what();
        EXPECT_EQ(e.NativeCode(), 1205);
    }
    primary->Rollback();
    EXPECT_EQ(db.Count("tab_utenti"), 1);
}

} // namespace

namespace {

// Runs a write on its own thread, as another root object of the program would.
class WriteOnAnotherThread {
public:
    WriteOnAnotherThread(data::Connection& connection, std::string sql)
        : thread_([this, &connection, sql = std::move(sql)] {
              started_.set_value();
              try {
                  connection.ExecSQL(sql);
              } catch (const data::EDatabaseError& e) {
                  failure_ = e.what();
                  code_ = e.NativeCode();
              }
          }) {
        started_.get_future().wait();
        // Time for the write to reach the lock; a late one only finds it free.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~WriteOnAnotherThread() { Join(); }
    // Waits for the write; its failure ("" when it succeeded).
    const std::string& Join() {
        if (thread_.joinable()) thread_.join();
        return failure_;
    }
    int Code() const { return code_; }

private:
    std::promise<void> started_;
    std::string failure_;
    int code_ = 0;
    std::thread thread_;
};

// Another thread's write transaction ends by itself, as another process's does: a write that
// needs its lock waits for it.
TEST_F(TwoConnections, WriteOnAnotherThreadWaitsForTheTransactionToEnd) {
    primary->StartTransaction();
    primary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('MAIN')");
    WriteOnAnotherThread other(*secondary, "INSERT INTO tab_utenti (c_utente) VALUES ('OTHER')");
    primary->Commit();
    EXPECT_EQ(other.Join(), "");
    EXPECT_EQ(db.Count("tab_utenti"), 2);
}

// The wait for another thread lasts no longer than the lock time-out, and then fails with the text
// of a lock time-out.
TEST_F(TwoConnections, WriteOnAnotherThreadWaitsNoLongerThanTheLockTimeOut) {
    secondary->Params().lockTimeout = 200;
    secondary->Close();
    secondary->Open();
    primary->StartTransaction();
    primary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('MAIN')");
    WriteOnAnotherThread other(*secondary, "INSERT INTO tab_utenti (c_utente) VALUES ('OTHER')");
    EXPECT_EQ(other.Join(), "Lock request time out period exceeded.");
    EXPECT_EQ(other.Code(), 1222);
    primary->Commit();
    EXPECT_EQ(db.Count("tab_utenti"), 1);
}

// This thread's transaction on the auxiliary file does not hold the lock of the main file: a write
// to the main file waits for another thread's transaction there.
TEST_F(TwoConnections, WriteWaitsForAnotherThreadWhileThisThreadWritesTheOtherFile) {
    auto third = db.Connect();
    secondary->StartTransaction();
    secondary->ExecSQL("INSERT INTO tab_numeratori (c_numeratore) VALUES ('ORD')");
    std::promise<void> holding;
    bool held = false;
    std::string failure;
    std::thread other([&] {
        try {
            third->StartTransaction();
            third->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('THIRD')");
            held = true;
            holding.set_value();
            // Time for this thread's write to reach the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            third->Commit();
        } catch (const std::exception& e) {
            failure = e.what();
            if (!held) holding.set_value();
        }
    });
    holding.get_future().wait();
    EXPECT_NO_THROW(primary->ExecSQL("INSERT INTO tab_utenti (c_utente) VALUES ('MAIN')"));
    other.join();
    EXPECT_EQ(failure, "");
    secondary->Commit();
    EXPECT_EQ(db.Count("tab_utenti"), 2);
    EXPECT_EQ(db.Count("tab_numeratori"), 1);
}

} // namespace
