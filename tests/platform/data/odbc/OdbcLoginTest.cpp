// The login to a database server through FreeTDS, against fake servers on 127.0.0.1: a server
// that never answers, or answers a byte at a time, is given up after the login time-out with an
// error naming it; a server that says it cannot encrypt is refused before the login, so the
// password never reaches it; the time-out comes from the environment, 15 seconds by default.
#include "FakeTdsServerProva.h"
#include "platform/data/DataError.h"
#include "platform/data/odbc/OdbcBackend.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace {

using odbc_test::FakeTdsServer;

constexpr const char* kPassword = "PWSECRET_7781";

data::ConnectionParams ParamsFor(const FakeTdsServer& server) {
    data::ConnectionParams p;
    p.kind = data::BackendKind::Odbc;
    p.server = server.Server();
    p.database = "sqlskelo";
    p.userName = "sa";
    p.password = kPassword;
    p.applicationName = "VASK_KELO_ZEZODARAZA";
    return p;
}

// How a connect to a fake server went: whether it ended by itself, the text of the error it raised
// ("" when it connected), whether the backend was left connected, and what the server received.
// The connect runs on a thread of its own, so that one that does not end fails the test after a
// generous bound instead of hanging it: the server is then stopped, which ends the connect.
struct Outcome {
    bool ended = false;
    std::string error;
    bool connected = false;
    std::string received;
    int connections = 0;
};

Outcome ConnectTo(FakeTdsServer::Answer answer, std::string& server) {
    auto fake = std::make_unique<FakeTdsServer>(answer);
    server = fake->Server();
    auto backend = data::CreateOdbcBackend();
    auto attempt = std::async(std::launch::async, [&] {
        Outcome o;
        try {
            backend->Connect(ParamsFor(*fake));
        } catch (const data::EConnectionError& e) {
            o.error = e.what();
        }
        o.connected = backend->Connected();
        return o;
    });
    const bool ended = attempt.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    const std::string received = fake->Received();
    const int connections = fake->Connections();
    fake.reset();
    Outcome o = attempt.get();
    o.ended = ended;
    o.received = received;
    o.connections = connections;
    return o;
}

class OdbcLogin : public ::testing::Test {
protected:
    rtl_test::ScopedEnv driver_{"KELO_ODBC_DRIVER", odbc_test::FreeTdsDriver()};
    rtl_test::ScopedEnv timeout_{"KELO_LOGIN_TIMEOUT", "1"};
};

TEST_F(OdbcLogin, AServerThatNeverAnswersOrAnswersAByteAtATimeIsGivenUpAfterTheTimeOut) {
    for (const auto answer : {FakeTdsServer::Answer::Never, FakeTdsServer::Answer::AByteAtATime}) {
        SCOPED_TRACE(answer == FakeTdsServer::Answer::Never ? "never" : "a byte at a time");
        std::string server;
        const Outcome o = ConnectTo(answer, server);
        EXPECT_TRUE(o.ended) << "the connect did not end";
        EXPECT_EQ(o.error, "Cannot connect to the database server \"" + server +
                               "\": no answer within 1 seconds (the login "
                               "time-out)");
        EXPECT_FALSE(o.connected);
        EXPECT_EQ(o.connections, 1);
        EXPECT_FALSE(o.received.empty()) << "the server was never reached";
        EXPECT_FALSE(FakeTdsServer::HoldsPassword(o.received, kPassword));
    }
}

TEST_F(OdbcLogin, AServerThatCannotEncryptIsRefusedBeforeTheLoginReachesIt) {
    std::string server;
    const Outcome o = ConnectTo(FakeTdsServer::Answer::CannotEncrypt, server);
    EXPECT_TRUE(o.ended) << "the connect did not end";
    EXPECT_FALSE(o.connected);
    EXPECT_EQ(o.error.rfind("Cannot connect to the database server \"" + server + "\": ", 0), 0u) << o.error;
    EXPECT_NE(o.error.find("cannot encrypt it: the login is sent encrypted only"), std::string::npos)
        << o.error;
    // The pre-login (packet type 0x12) came, and nothing of the password after it.
    ASSERT_FALSE(o.received.empty());
    EXPECT_EQ(o.received[0], '\x12');
    EXPECT_FALSE(FakeTdsServer::HoldsPassword(o.received, kPassword));
}

TEST(OdbcLoginTimeOut, FifteenSecondsUnlessTheEnvironmentNamesAnotherWholeNumber) {
    struct Case {
        const char* value; // nullptr: unset
        int seconds;
    };
    const Case cases[] = {{nullptr, 15}, {"", 15},   {"1", 1},     {"40", 40}, {"3600", 3600},
                          {"0", 15},     {"-5", 15}, {"3601", 15}, {"2s", 15}, {"abc", 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        rtl_test::ScopedEnv timeout("KELO_LOGIN_TIMEOUT", c.value);
        EXPECT_EQ(data::odbc::LoginTimeoutSeconds(), c.seconds);
    }
}

} // namespace
