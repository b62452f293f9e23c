// The ODBC backend against a scripted driver (fake_driver/FakeOdbcDriver.c)
// that answers as SQL Server would where the SQLite ODBC driver cannot: the
// session options sent at connect, a procedure call whose in-out and result
// parameters arrive after extra row counts and result sets, Unicode columns,
// commit-mode changes, query time-outs, a lost connection, and a login or commit
// answered past its time-out but before its socket could be shut down (the
// driver sleeps, it waits on no socket).
#include "fixtures/FakeOdbcDriver.h"
#include "fixtures/TextFiles.h"
#include "platform/data/Backend.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/StoredProc.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::FakeOdbcDriverPath;
using fixtures::Occurrences;

// Fixture that pairs one driver log with at most one backend. Tests act through the backend and
// then read in the log, as text, what reached the driver. The log is not cleared between connects
// of one test, so counts taken from it cover the whole test.
class OdbcFakeDriver : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its log.
    void SetUp() override { ASSERT_TRUE(driverLog_.Open()) << driverLog_.Error(); }
    // Ends the backend while the log is still open; it does nothing when no backend was made.
    void TearDown() override { backend_.reset(); }

    data::ConnectionParams Params() const {
        data::ConnectionParams p;
        p.kind = data::BackendKind::Odbc;
        // Ends without a semicolon because tests append switches for the scripted driver, such as
        // ";Refuse=1".
        p.connectString = "Driver=" + FakeOdbcDriverPath() + ";Server=erp-host";
        return p;
    }
    // The fixture owns the backend behind the returned reference. A second call replaces that
    // backend and leaves earlier references dangling, so a test that reconnects calls Connect on
    // backend_ itself.
    data::Backend& Connect(const data::ConnectionParams& params) {
        backend_ = data::CreateOdbcBackend();
        backend_->Connect(params);
        return *backend_;
    }
    data::Backend& Connect() { return Connect(Params()); }
    std::string Log() const { return driverLog_.Text(); }

    fixtures::FakeOdbcDriverLog driverLog_;
    std::unique_ptr<data::Backend> backend_;
};

TEST_F(OdbcFakeDriver, SqlServerSessionOptionsAreSetOncePerConnect) {
    Connect();
    EXPECT_EQ(Occurrences(Log(), "SET LOCK_TIMEOUT 300000; SET QUOTED_IDENTIFIER OFF\n"), 1u) << Log();

    data::ConnectionParams p = Params();
    p.lockTimeout = 5000;
    p.quotedIdentifier = true;
    backend_->Connect(p); // reconnects
    EXPECT_EQ(Occurrences(Log(), "CONNECT"), 2u);
    // The line break right after 5000 is part of the check: with quotedIdentifier on, nothing
    // about QUOTED_IDENTIFIER may follow the lock time-out.
    EXPECT_EQ(Occurrences(Log(), "SET LOCK_TIMEOUT 5000\n"), 1u) << Log();
}

TEST_F(OdbcFakeDriver, LoginFailureIsAConnectionErrorWithTheServerText) {
    data::ConnectionParams p = Params();
    p.connectString += ";Refuse=1";
    auto backend = data::CreateOdbcBackend();
    try {
        backend->Connect(p);
        // FAIL returns from the test, so the check after the handler runs only when the connect
        // threw.
        FAIL() << "connected";
    } catch (const data::EConnectionError& e) {
        EXPECT_EQ(std::string(e.what()), "Login failed for user 'sa'.");
        EXPECT_EQ(e.NativeCode(), 18456);
    }
    EXPECT_FALSE(backend->Connected());
}

TEST_F(OdbcFakeDriver, ProcedureCallReturnsTheFirstResultSetAndReadsInOutValuesAfterIt) {
    data::Connection db;
    db.Params() = Params();
    db.Open();
    data::StoredProc sp;
    sp.SetConnection(&db);
    // The three named markers become three parameters, numbered in the order of the text:
    // RETURN_VALUE is 1, c_testo 2 and n_valore 3, as the BIND lines below expect.
    sp.SQL.Add("{:RETURN_VALUE = CALL dbo.p_inout (:c_testo, :n_valore)}");
    ASSERT_EQ(sp.ParamCount(), 3);
    // The name is given with "@" here and without it on the next line; both must reach the same
    // parameter.
    sp.ParamByName("@c_testo")->SetAsAnsiString("abc");
    // The call text does not tell an in-out parameter from an input one, so the direction is set
    // by hand. RETURN_VALUE gets none here and must still be bound as output.
    sp.ParamByName("c_testo")->SetParamType(data::ParamType::InputOutput);
    sp.ParamByName("n_valore")->SetAsInteger(21);
    sp.ParamByName("n_valore")->SetParamType(data::ParamType::InputOutput);
    sp.Open();

    const std::string log = Log();
    EXPECT_NE(log.find("{? = CALL dbo.p_inout (?, ?)}\n"), std::string::npos) << log;
    EXPECT_NE(log.find("BIND 1 io=4 c=-16 sql=4"), std::string::npos) << log; // result: output SLONG INTEGER
    EXPECT_NE(log.find("BIND 2 io=2 c=1 sql=12"), std::string::npos) << log;  // in-out CHAR VARCHAR
    EXPECT_NE(log.find("BIND 3 io=2 c=-16 sql=4"), std::string::npos) << log; // in-out SLONG INTEGER

    ASSERT_EQ(sp.FieldCount(), 3);
    EXPECT_EQ(sp.Fields(0)->DataType(), data::FieldType::WideString);
    EXPECT_EQ(sp.Fields(0)->Size(), 40);
    EXPECT_EQ(sp.Fields(1)->DataType(), data::FieldType::String);
    EXPECT_EQ(sp.Fields(2)->DataType(), data::FieldType::Integer);
    ASSERT_EQ(sp.RecordCount(), 2);
    EXPECT_EQ(sp.Fields(0)->AsString(), "Ω wide");
    EXPECT_EQ(sp.Fields(1)->AsString(), "narrow");
    EXPECT_EQ(sp.Fields(2)->AsInteger(), 1);
    sp.Next();
    EXPECT_EQ(sp.Fields(0)->AsString(), "x");
    EXPECT_TRUE(sp.Fields(1)->IsNull());

    // The driver delivers these values only after the later results, so Open must have read to the
    // end while keeping the first result set's rows. The inputs were "abc" and 21, and come back
    // as "abc!" and 42.
    EXPECT_EQ(sp.ParamByName("RETURN_VALUE")->AsInteger(), 7);
    EXPECT_EQ(sp.ParamByName("c_testo")->AsString(), "abc!");
    EXPECT_EQ(sp.ParamByName("n_valore")->AsInteger(), 42);

    // ExecProc drains the same results without keeping rows and still reads the outputs.
    sp.Close();
    sp.ParamByName("n_valore")->SetAsInteger(5);
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName("n_valore")->AsInteger(), 10);
    // c_testo was not set again: the "abc!" left by the first call went in as input and came back
    // with one more mark.
    EXPECT_EQ(sp.ParamByName("c_testo")->AsString(), "abc!!");
}

TEST_F(OdbcFakeDriver, RowCountOfABatchIsTheLastOneReported) {
    data::Command c;
    c.text = "UPDATE two_counts";
    c.wantRows = false;
    EXPECT_EQ(Connect().Execute(c).rowsAffected, 2);
}

TEST_F(OdbcFakeDriver, QueryTimeOutReachesTheDriver) {
    data::Backend& backend = Connect();
    data::Command c;
    c.text = "SELECT nothing";
    c.timeoutSeconds = 45;
    backend.Execute(c);
    c.timeoutSeconds = 0;
    backend.Execute(c);
    // Two executions but one entry: a time-out of 0 sends the driver no setting at all.
    EXPECT_EQ(Occurrences(Log(), "QUERY_TIMEOUT"), 1u) << Log();
    EXPECT_NE(Log().find("QUERY_TIMEOUT 45\n"), std::string::npos);
}

TEST_F(OdbcFakeDriver, TransactionsSwitchTheCommitMode) {
    data::Backend& backend = Connect();
    backend.StartTransaction();
    backend.Commit();
    backend.StartTransaction();
    backend.Rollback();
    const std::string log = Log();
    // The lines must be adjacent and in this order. In ODBC, turning autocommit on commits an open
    // transaction, so switching before ROLLBACK would keep the work that was to be undone.
    const size_t start =
        log.find("AUTOCOMMIT OFF\nCOMMIT\nAUTOCOMMIT ON\nAUTOCOMMIT OFF\nROLLBACK\nAUTOCOMMIT ON\n");
    EXPECT_NE(start, std::string::npos) << log;
}

TEST_F(OdbcFakeDriver, LostConnectionIsReportedAndEndsTheSession) {
    data::Backend& backend = Connect();
    // Opened so that the loss has a transaction to clear, which InTransaction checks below.
    backend.StartTransaction();
    data::Command c;
    c.text = "SELECT lost";
    try {
        backend.Execute(c);
        FAIL() << "no error";
    } catch (const data::EConnectionError& e) {
        EXPECT_EQ(std::string(e.what()), "Connection to the database lost: Write to the server failed");
        EXPECT_EQ(e.NativeCode(), 20006);
    }
    EXPECT_FALSE(backend.Connected());
    EXPECT_FALSE(backend.InTransaction());
    EXPECT_NO_THROW(backend.Rollback()); // the server has already rolled back
    c.text = "SELECT after";
    EXPECT_THROW(backend.Execute(c), data::EConnectionError);
    // The refusal must come from the backend itself, without the statement reaching the driver.
    EXPECT_EQ(Log().find("SELECT after"), std::string::npos) << "the driver was called again";
}

// A request past its time-out whose socket was never shut down was answered: what the driver
// returned stands, and the connection goes on.
TEST_F(OdbcFakeDriver, ALoginAnsweredPastTheLoginTimeOutConnects) {
    rtl_test::ScopedEnv timeout("KELO_LOGIN_TIMEOUT", "1");
    data::ConnectionParams p = Params();
    // The driver sleeps 1500 ms against a limit of 1 second, so the answer comes about half a
    // second late.
    p.connectString += ";SlowConnect=1500";
    data::Backend& backend = Connect(p);
    EXPECT_TRUE(backend.Connected());
    // A single entry shows that the late login was accepted, not tried again.
    EXPECT_EQ(Occurrences(Log(), "CONNECT"), 1u) << Log();
}

TEST_F(OdbcFakeDriver, ACommitAnsweredPastTheCommandTimeOutIsDoneAndTheConnectionGoesOn) {
    data::ConnectionParams p = Params();
    p.connectString += ";SlowCommit=1500";
    p.commandTimeout = 1;
    data::Backend& backend = Connect(p);
    backend.StartTransaction();
    EXPECT_NO_THROW(backend.Commit());
    EXPECT_TRUE(backend.Connected());
    EXPECT_FALSE(backend.InTransaction());
    data::Command c;
    c.text = "SELECT after";
    EXPECT_NO_THROW(backend.Execute(c));
    // SELECT follows the end of the transaction directly, so the backend neither rolled back nor
    // reconnected in between.
    EXPECT_NE(Log().find("AUTOCOMMIT OFF\nCOMMIT\nAUTOCOMMIT ON\nSELECT after\n"), std::string::npos)
        << Log();
}

TEST_F(OdbcFakeDriver, ACommitRefusedPastTheCommandTimeOutIsTheServersErrorAndLeavesTheTransactionOpen) {
    data::ConnectionParams p = Params();
    p.connectString += ";SlowCommit=1500;FailCommit=1";
    p.commandTimeout = 1;
    data::Backend& backend = Connect(p);
    backend.StartTransaction();
    try {
        backend.Commit();
        FAIL() << "committed";
    } catch (const data::EConnectionError& e) {
        FAIL() << "taken for a lost connection: " << e.what();
    } catch (const data::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The transaction log for database 'erp' is full due to 'LOG_BACKUP'.");
        EXPECT_EQ(e.NativeCode(), 9002);
    }
    EXPECT_TRUE(backend.Connected());
    // A refused commit leaves the choice to the caller, who must still end the transaction.
    EXPECT_TRUE(backend.InTransaction());
    EXPECT_NO_THROW(backend.Rollback());
    EXPECT_FALSE(backend.InTransaction());
    // No AUTOCOMMIT ON may stand between the refused COMMIT and the ROLLBACK: the mode goes back
    // only once the transaction has ended.
    EXPECT_NE(Log().find("COMMIT\nROLLBACK\nAUTOCOMMIT ON\n"), std::string::npos) << Log();
}

} // namespace
