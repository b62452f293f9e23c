// The command time-out of a connection to SQL Server through FreeTDS, against a fake server on
// 127.0.0.1 that completes the login over TLS and then stays silent, or answers a byte at a time, at
// one request: a statement is stopped at its time-out as a whole and the connection goes on when
// the server answers the cancel (at each statement stopped on it), and is given up one time-out
// later, the connection lost, when it does not; starting, committing and rolling back a transaction
// end at the time-out with the connection lost, a commit whose answer never came never reported as
// done.
#include "fixtures/FakeSqlServer.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace {

using fixtures::FakeSqlServer;
using Reply = FakeSqlServer::Reply;
using Kind = FakeSqlServer::RequestKind;

constexpr int kTimeOut = 2; // seconds
// What a loaded machine of the CI may add to a time-out.
constexpr double kMargin = 3.0;
constexpr const char* kSlowText = "SELECT c_valuta FROM tab_valute";

// How a piece of work ended: whether it ended within the bound, after how long, and the error it
// raised ("" when it succeeded), a lost connection's or another.
struct Ending {
    bool ended = false;
    double seconds = 0;
    std::string error;
    bool connectionError = false;
};

// Runs the work on a thread of its own and waits for it at most the bound: work still running then
// fails the test, and the server's end (which closes its connections) ends it.
Ending Timed(const std::function<void()>& work, std::unique_ptr<FakeSqlServer>& server, double bound) {
    const auto start = std::chrono::steady_clock::now();
    auto running = std::async(std::launch::async, [&] {
        Ending e;
        try {
            work();
        } catch (const data::EConnectionError& x) {
            e.error = x.what();
            e.connectionError = true;
        } catch (const std::exception& x) {
            e.error = x.what();
        }
        e.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return e;
    });
    const bool ended = running.wait_for(std::chrono::duration<double>(bound)) == std::future_status::ready;
    if (!ended) server.reset();
    Ending e = running.get();
    e.ended = ended;
    return e;
}

class OdbcCommandTimeOut : public ::testing::Test {
protected:
    // A server answering from the test's database but as the plan says at the requests it picks.
    void Start(Reply reply, const std::function<bool(const FakeSqlServer::Request&)>& picked,
               bool answersCancel) {
        Start([reply, picked](const FakeSqlServer::Request& r) { return picked(r) ? reply : Reply::Answer; },
              answersCancel);
    }
    // A server answering from the test's database as the plan says at each request.
    void Start(const std::function<Reply(const FakeSqlServer::Request&)>& plan, bool answersCancel) {
        FakeSqlServer::Options o;
        o.database = database_.Path();
        o.answersCancel = answersCancel;
        o.plan = [plan](const FakeSqlServer::Request& r, const auto&) { return plan(r); };
        server_ = std::make_unique<FakeSqlServer>(o);
        connection_.Params().kind = data::BackendKind::Odbc;
        connection_.Params().server = server_->Server();
        connection_.Params().database = "erp";
        connection_.Params().userName = "sa";
        connection_.Params().password = "pw";
        connection_.Params().commandTimeout = kTimeOut;
        connection_.Open();
        ASSERT_TRUE(connection_.IsSqlServer());
    }
    void Select() {
        data::Command c;
        c.text = kSlowText;
        c.timeoutSeconds = kTimeOut;
        data::ExecResult r = connection_.Execute(c);
        EXPECT_TRUE(r.hasRows);
    }

    rtl_test::ScopedEnv driver_{"KELO_ODBC_DRIVER", fixtures::FreeTdsDriver()};
    fixtures::TestDatabase database_;
    std::unique_ptr<FakeSqlServer> server_;
    data::Connection connection_;
};

TEST_F(OdbcCommandTimeOut,
       AStatementIsStoppedAtItsTimeOutAndGivenUpOneTimeOutLaterWithoutAnAnswerToTheCancel) {
    struct Case {
        const char* name;
        Reply reply;
        bool answersCancel;
    };
    const Case cases[] = {
        {"silent, the cancel answered", Reply::Silent, true},
        {"a byte at a time, the cancel answered", Reply::AByteAtATime, true},
        {"silent", Reply::Silent, false},
        {"a byte at a time", Reply::AByteAtATime, false},
    };
    const std::string within = " within 2 seconds (the command time-out)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool slowed = false;
        Start(
            c.reply,
            [&slowed](const FakeSqlServer::Request& r) {
                return r.text == kSlowText && !std::exchange(slowed, true);
            },
            c.answersCancel);
        const Ending e = Timed([this] { Select(); }, server_, 2 * kTimeOut + 10);
        EXPECT_TRUE(e.ended) << "the statement did not end";
        if (c.answersCancel) {
            // Stopped at the time-out; the connection goes on.
            EXPECT_EQ(e.error, "The command was stopped: the database server had not completed it" + within);
            EXPECT_FALSE(e.connectionError);
            EXPECT_GE(e.seconds, kTimeOut - 0.2);
            EXPECT_LT(e.seconds, kTimeOut + kMargin);
            EXPECT_TRUE(connection_.Connected());
            if (server_) {
                EXPECT_EQ(Timed([this] { Select(); }, server_, 10).error, "");
            }
        } else {
            EXPECT_EQ(e.error,
                      "Connection to the database lost: the database server had not completed the command" +
                          within + ", nor answered its cancel in as long again");
            EXPECT_TRUE(e.connectionError);
            EXPECT_GE(e.seconds, 2 * kTimeOut - 0.2);
            EXPECT_LT(e.seconds, 2 * kTimeOut + kMargin);
            EXPECT_FALSE(connection_.Connected());
            if (server_) {
                EXPECT_EQ(Timed([this] { Select(); }, server_, 10).error, "Connection to the database lost");
            }
        }
        connection_.Close();
        server_.reset();
    }
}

// One connection whose statements are stopped one after the other, the first while its answer came
// a byte at a time, the next while the server was silent: each cancel is answered and the
// connection goes on.
TEST_F(OdbcCommandTimeOut, EachOfTheStatementsStoppedOnOneConnectionHasItsCancelAnswered) {
    std::atomic<int> slowed{0}; // the server's thread counts
    Start(
        [&slowed](const FakeSqlServer::Request& r) {
            if (r.text != kSlowText || slowed == 2) return Reply::Answer;
            return ++slowed == 1 ? Reply::AByteAtATime : Reply::Silent;
        },
        true);
    const std::string stopped =
        "The command was stopped: the database server had not completed it within 2 seconds (the command "
        "time-out)";
    for (const char* name : {"a byte at a time", "silent"}) {
        SCOPED_TRACE(name);
        const Ending e = Timed([this] { Select(); }, server_, 2 * kTimeOut + 10);
        EXPECT_TRUE(e.ended) << "the statement did not end";
        EXPECT_EQ(e.error, stopped);
        EXPECT_FALSE(e.connectionError);
        EXPECT_TRUE(connection_.Connected());
        if (!server_) return;
    }
    EXPECT_EQ(slowed.load(), 2);
    EXPECT_EQ(Timed([this] { Select(); }, server_, 10).error, "");
    if (server_) {
        EXPECT_EQ(server_->Connections(), 1);
    }
    connection_.Close();
    server_.reset();
}

TEST_F(OdbcCommandTimeOut, TransactionRequestsEndAtTheTimeOutWithTheConnectionLost) {
    struct Case {
        const char* request;
        Reply reply;
        std::function<void(data::Connection&)> work;
        std::string error;
    };
    const std::string lost = "Connection to the database lost: the database server did not answer ";
    const std::string within = " within 2 seconds (the command time-out)";
    const Case cases[] = {
        {"BEGIN", Reply::Silent, [](data::Connection& c) { c.StartTransaction(); },
         lost + "the start of a transaction" + within},
        {"BEGIN", Reply::AByteAtATime, [](data::Connection& c) { c.StartTransaction(); },
         lost + "the start of a transaction" + within},
        {"COMMIT", Reply::Silent,
         [](data::Connection& c) {
             c.StartTransaction();
             c.Commit();
         },
         lost + "the commit" + within + "; whether the transaction was committed is not known"},
        {"ROLLBACK", Reply::Silent,
         [](data::Connection& c) {
             c.StartTransaction();
             c.Rollback();
         },
         lost + "the rollback" + within + "; the server rolls the transaction back as the connection ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + (c.reply == Reply::Silent ? " silent" : " a byte at a time"));
        Start(
            c.reply,
            [&c](const FakeSqlServer::Request& r) {
                return r.kind == Kind::Transaction && r.text == c.request;
            },
            false);
        const Ending e = Timed([&] { c.work(connection_); }, server_, kTimeOut + 10);
        EXPECT_TRUE(e.ended) << "the request did not end";
        EXPECT_EQ(e.error, c.error);
        EXPECT_TRUE(e.connectionError);
        EXPECT_GE(e.seconds, kTimeOut - 0.2);
        EXPECT_LT(e.seconds, kTimeOut + kMargin);
        EXPECT_FALSE(connection_.InTransaction());
        EXPECT_FALSE(connection_.Connected());
        connection_.Close();
        server_.reset();
    }
}

} // namespace
