// Two connections to one file: auxiliary transactions on the secondary
// connection are independent of the main transaction on the primary one.
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"

#include <gtest/gtest.h>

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
