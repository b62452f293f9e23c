// The system's connection opened through ODBC from explicit parameters: on a
// database that says it is SQL Server (the scripted driver of the data tests)
// the session statements go out once per connect; on another database (the
// SQLite ODBC driver) none is sent. The driver is chosen the way a machine
// chooses it, through KELO_ODBC_DRIVER, and the connect string is the one
// the ODBC backend builds.
#include "core/KLDatabase.h"
#include "core/KLUtilita.h"
#include "fixtures/FakeOdbcDriver.h"
#include "fixtures/TextFiles.h"
#include "platform/data/DataError.h"
#include "platform/data/odbc/OdbcProva.h"
#include "platform/rtl/ScratchFolderProva.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fixtures::FakeOdbcDriverPath;
using fixtures::Occurrences;

// The log of the scripted driver cut into one piece per connect.
std::vector<std::string> PerConnect(const std::string& log) {
    std::vector<std::string> pieces;
    const std::string mark = "CONNECT\n";
    for (size_t at = log.find(mark); at != std::string::npos;) {
        const size_t next = log.find(mark, at + mark.size());
        pieces.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return pieces;
}

class KLDatabaseFakeSqlServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(driverLog_.Open()) << driverLog_.Error(); }
    std::string Log() const { return driverLog_.Text(); }

    rtl_test::ScopedEnv driver_{"KELO_ODBC_DRIVER", FakeOdbcDriverPath().c_str()};
    fixtures::FakeOdbcDriverLog driverLog_;
};

TEST_F(KLDatabaseFakeSqlServer, SessionStatementsAreSentOncePerConnectWithOrWithoutTheHandler) {
    for (bool handler : {true, false}) {
        SCOPED_TRACE(handler ? "after-connect handler" : "no handler");
        driverLog_.Clear();
        KLDatabase db;
        if (!handler) db.AfterConnect = nullptr;
        int reconnects = 0;
        db.OnLocalReconnect = [&] { ++reconnects; };
        db.OpenFromParameters("erp-host,1444", "kelo", "segreto", "erp", 8192, 5000, false, "APP");
        ASSERT_TRUE(db.Connected());
        EXPECT_TRUE(db.IsSqlServer());
        db.OpenFromParameters("erp-host,1444", "kelo", "segreto", "erp", 8192, 5000, false, "APP");
        KLDatabase second;
        if (!handler) second.AfterConnect = nullptr;
        second.OpenFromConnection(&db, "APP2");
        ASSERT_TRUE(second.Connected());

        const std::vector<std::string> connects = PerConnect(Log());
        ASSERT_EQ(connects.size(), 3u) << Log();
        for (const std::string& piece : connects) {
            EXPECT_EQ(Occurrences(piece, "\nSET ANSI_WARNINGS OFF\n"), 1u) << piece;
            EXPECT_EQ(Occurrences(piece, "\nSET LOCK_TIMEOUT 5000; SET QUOTED_IDENTIFIER OFF\n"), 1u)
                << piece;
        }
        // The start-up statement is the one statement each connection sent.
        EXPECT_EQ(db.StatementCount(), 2u);
        EXPECT_EQ(second.StatementCount(), 1u);
        EXPECT_EQ(reconnects, handler ? 2 : 0);
    }
}

TEST_F(KLDatabaseFakeSqlServer, TheBackendBuildsTheConnectStringFromTheParameters) {
    KLDatabase db;
    db.OpenFromParameters("erp-host,1444", "kelo", "se;gr}eto", "erp", 8192, 5000, false, "APP");
    ASSERT_TRUE(db.Connected());
    EXPECT_EQ(db.ConnectStringForLog(),
              "Driver={" + FakeOdbcDriverPath() +
                  "};Server=erp-host;Port=1444;Database=erp;UID=kelo;PWD=***;APP=APP;"
                  "WSID=" +
                  KLNomeComputer(KLLinguaCompilata) +
                  ";Language=us_english;PacketSize=8192;ClientCharset=UTF-8");
    // What a peer of the same database gets is the same text with the password.
    EXPECT_EQ(db.ConnectString(),
              rtl::StringReplaceAll(db.ConnectStringForLog(), "PWD=***", "PWD={se;gr}}eto}"));
    db.OpenFromParameters("erp-host", "", "", "erp", 4096, 300000, true, "APP");
    ASSERT_TRUE(db.Connected());
    EXPECT_EQ(db.ConnectStringForLog(), "Driver={" + FakeOdbcDriverPath() +
                                            "};Server=erp-host;Database=erp;Trusted_Connection=Yes;APP=APP;"
                                            "WSID=" +
                                            KLNomeComputer(KLLinguaCompilata) +
                                            ";Language=us_english;PacketSize=4096;ClientCharset=UTF-8");
}

TEST_F(KLDatabaseFakeSqlServer, RefusedLoginPropagatesTheServerTextAndShowsNoPassword) {
    KLDatabase db;
    // The scripted driver refuses a connect string holding "Refuse=1" (here inside the password).
    try {
        db.OpenFromParameters("erp-host", "kelo", "se}Refuse=1", "erp", 4096, 300000, false, "APP");
        FAIL() << "connected";
    } catch (const data::EConnectionError& e) {
        EXPECT_EQ(std::string(e.what()), "Login failed for user 'sa'.");
    }
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(Occurrences(Log(), "SET ANSI_WARNINGS OFF"), 0u);
    EXPECT_EQ(db.ConnectStringForLog().find("Refuse"), std::string::npos) << db.ConnectStringForLog();
    EXPECT_NE(db.ConnectStringForLog().find(";PWD=***;"), std::string::npos) << db.ConnectStringForLog();
}

TEST(KLDatabaseOverSqliteOdbc, NothingIsSentToADatabaseThatIsNotSqlServer) {
    rtl_test::ScratchFolder scratch;
    const std::string file = scratch.File("erp.db");
    odbc_test::CreateEmptyDatabase(file);
    rtl_test::ScopedEnv driver("KELO_ODBC_DRIVER", odbc_test::SqliteOdbcDriver());
    KLDatabase db;
    int reconnects = 0;
    db.OnLocalReconnect = [&] { ++reconnects; };
    db.OpenFromParameters("", "sa", "", file, 4096, 300000, false, "APP");
    ASSERT_TRUE(db.Connected());
    EXPECT_EQ(db.Params().kind, data::BackendKind::Odbc);
    EXPECT_FALSE(db.IsSqlServer());
    EXPECT_EQ(db.StatementCount(), 0u);
    EXPECT_EQ(reconnects, 1);
    db.ExecSQL("CREATE TABLE t (a INTEGER)");
    EXPECT_EQ(db.StatementCount(), 1u);
}

} // namespace
