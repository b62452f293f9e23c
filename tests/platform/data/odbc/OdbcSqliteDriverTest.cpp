// The ODBC backend itself, run through the SQLite ODBC driver: connecting
// (built connect string, failures), the backend's state, transactions left
// open at disconnect, and a procedure call that the driver refuses.
#include "OdbcProva.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class OdbcSqliteDriver : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = scratch_.File("odbc.db");
        odbc_test::CreateEmptyDatabase(file_);
    }

    std::unique_ptr<data::Backend> Connected() {
        auto backend = data::CreateOdbcBackend();
        backend->Connect(odbc_test::OdbcSqlite::Params(file_));
        return backend;
    }

    static int64_t Count(data::Backend& backend, const std::string& table) {
        data::Command c;
        c.text = "SELECT COUNT(*) FROM " + table;
        data::ExecResult r = backend.Execute(c);
        EXPECT_TRUE(r.hasRows);
        return r.rows.rows.empty() ? -1 : r.rows.rows[0][0].AsInt64();
    }

    static void Exec(data::Backend& backend, const std::string& text) {
        data::Command c;
        c.text = text;
        c.wantRows = false;
        backend.Execute(c);
    }

    rtl_test::ScratchFolder scratch_;
    std::string file_;
};

TEST_F(OdbcSqliteDriver, ConnectsWithTheBuiltConnectString) {
    // The driver named by the environment instead of FreeTDS; every part of the
    // built string, a braced password included, goes through the driver manager.
    rtl_test::ScopedEnv driver("KELO_ODBC_DRIVER", odbc_test::SqliteOdbcDriver());
    data::ConnectionParams p;
    p.kind = data::BackendKind::Odbc;
    p.database = file_;
    p.userName = "sa";
    p.password = "pw;with}specials";
    p.applicationName = "VASK_KELO_ZEZODARAZA";
    p.workstationId = "PC-01";
    auto backend = data::CreateOdbcBackend();
    backend->Connect(p);
    EXPECT_TRUE(backend->Connected());
    EXPECT_EQ(backend->Kind(), data::BackendKind::Odbc);
    Exec(*backend, "CREATE TABLE t (a INTEGER)");
    EXPECT_EQ(Count(*backend, "t"), 0);
}

TEST_F(OdbcSqliteDriver, ConnectFailuresAreConnectionErrorsWithoutThePassword) {
    const std::string cases[] = {
        "Driver=/nonexistent/libnodriver.so;Database=" + file_ + ";PWD=hunter2",
        odbc_test::SqliteOdbcConnectString(scratch_.Path() + "/no/such/folder/x.db") + ";PWD=hunter2",
    };
    auto backend = data::CreateOdbcBackend();
    for (const auto& text : cases) {
        data::ConnectionParams p;
        p.kind = data::BackendKind::Odbc;
        p.connectString = text;
        try {
            backend->Connect(p);
            ADD_FAILURE() << "connected: " << text;
        } catch (const data::EConnectionError& e) {
            const std::string message = e.what();
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
        }
        EXPECT_FALSE(backend->Connected());
    }
    // The same backend connects afterwards.
    backend->Connect(odbc_test::OdbcSqlite::Params(file_));
    EXPECT_TRUE(backend->Connected());
}

TEST_F(OdbcSqliteDriver, CommandsNeedAnOpenConnection) {
    auto backend = data::CreateOdbcBackend();
    data::Command c;
    c.text = "SELECT 1";
    EXPECT_THROW(backend->Execute(c), data::EConnectionError);
    EXPECT_THROW(backend->StartTransaction(), data::EConnectionError);
    backend = Connected();
    EXPECT_EQ(backend->Execute(c).rows.rows.size(), 1u);
    backend->Disconnect();
    EXPECT_FALSE(backend->Connected());
    EXPECT_THROW(backend->Execute(c), data::EConnectionError);
    backend->Disconnect(); // twice is harmless
}

TEST_F(OdbcSqliteDriver, DisconnectRollsBackAnOpenTransaction) {
    auto backend = Connected();
    Exec(*backend, "CREATE TABLE t (a INTEGER)");
    backend->StartTransaction();
    Exec(*backend, "INSERT INTO t VALUES (1)");
    backend->Disconnect();
    EXPECT_FALSE(backend->InTransaction());
    backend = Connected();
    EXPECT_EQ(Count(*backend, "t"), 0);
}

TEST_F(OdbcSqliteDriver, ExecSqlOnASelectDropsTheRows) {
    auto backend = Connected();
    data::Command c;
    c.text = "SELECT 1 AS a";
    c.wantRows = false;
    data::ExecResult r = backend->Execute(c);
    EXPECT_TRUE(r.hasRows);
    EXPECT_TRUE(r.rows.rows.empty());
    // The statement is gone: a write on the same connection is not blocked.
    Exec(*backend, "CREATE TABLE t (a INTEGER)");
}

TEST_F(OdbcSqliteDriver, AProcedureCallTheDriverRefusesRaisesItsTextAndKeepsTheParameters) {
    auto backend = Connected();
    data::Param ret("RETURN_VALUE", data::FieldType::Integer, data::ParamType::Result);
    data::Param io("n", data::FieldType::Integer, data::ParamType::InputOutput);
    io.SetAsInteger(4);
    data::ProcedureCall call;
    call.name = "w9_sp_missing";
    call.arguments = {&io};
    call.result = &ret;
    try {
        backend->ExecuteProcedure(call);
        FAIL() << "SQLite has no procedures";
    } catch (const data::EConnectionError& e) {
        FAIL() << "not a connection error: " << e.what();
    } catch (const data::EDatabaseError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_EQ(io.AsInteger(), 4);
    EXPECT_TRUE(backend->Connected());
}

} // namespace
