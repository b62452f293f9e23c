// The watch over the requests of a connection, around a request that waits in poll on a socket as
// the driver does: a request that returns in time is let be; one past its time is asked to stop,
// once, from another thread, then its socket is shut down after the grace (at once when it cannot
// be asked), which ends its wait; a stop that the driver holds until the request returns does not
// keep the shutdown from coming. The watch's thread and the stop's run beside the requesting one.
#include "platform/data/odbc/RequestWatch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using data::odbc::RequestWatch;
using namespace std::chrono_literals;

// A socket pair: the request waits on one end; writing to the other ends its wait.
struct Pair {
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
    ~Pair() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    // Waits at most 10 seconds on the request's end; true when something ended the wait.
    bool Wait() const {
        pollfd p{fds[0], POLLIN, 0};
        return ::poll(&p, 1, 10000) == 1;
    }
    void Answer() const { (void)!::write(fds[1], "x", 1); }
    int fds[2] = {-1, -1};
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RequestWatchThread, ARequestPastItsTimeIsStoppedOnceThenItsSocketShutDownAfterTheGrace) {
    struct Case {
        const char* name;
        bool stoppable;       // the request can be asked to stop
        bool stopEndsTheWait; // asked, it ends (the server answers the cancel)
        std::chrono::milliseconds grace;
        RequestWatch::Overrun overrun;
        double seconds; // when its wait ends
    };
    // The request whose cancel is answered has seconds of grace: on a loaded machine the thread may
    // be slow to leave its wait once the answer came, and the shutdown must not come before.
    const Case cases[] = {
        {"the cancel answered", true, true, 3s, RequestWatch::Overrun::Stopped, 0.3},
        {"the cancel not answered", true, false, 300ms, RequestWatch::Overrun::ShutDown, 0.6},
        {"no cancel", false, false, 300ms, RequestWatch::Overrun::ShutDown, 0.3},
    };
    RequestWatch watch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        std::atomic<int> stops{0};
        std::function<void()> stop;
        if (c.stoppable)
            stop = [&] {
                ++stops;
                if (c.stopEndsTheWait) pair.Answer();
            };
        const auto start = std::chrono::steady_clock::now();
        RequestWatch::Request request(watch, 300ms, c.grace, stop);
        EXPECT_TRUE(pair.Wait());
        const double seconds = SecondsSince(start);
        EXPECT_EQ(request.End(), c.overrun);
        EXPECT_EQ(stops.load(), c.stoppable ? 1 : 0);
        EXPECT_GE(seconds, c.seconds - 0.05);
        EXPECT_LT(seconds, c.seconds + 2);
    }
    // A request that returns in time is let be, and the watch serves the next one.
    Pair pair;
    std::atomic<int> stops{0};
    RequestWatch::Request request(watch, 5s, 5s, [&] { ++stops; });
    pair.Answer();
    EXPECT_TRUE(pair.Wait());
    EXPECT_EQ(request.End(), RequestWatch::Overrun::None);
    EXPECT_EQ(stops.load(), 0);
    // A limit of zero watches nothing.
    RequestWatch::Request none(watch, 0ms);
    EXPECT_EQ(none.End(), RequestWatch::Overrun::None);
}

TEST(RequestWatchThread, AStopHeldUntilTheRequestReturnsDoesNotKeepTheShutdownFromComing) {
    RequestWatch watch;
    Pair pair;
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false, stopped = false;
    const auto start = std::chrono::steady_clock::now();
    RequestWatch::Request request(watch, 200ms, 200ms, [&] {
        // As a driver manager that serialises its calls would: the cancel waits for the request.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return returned; });
        stopped = true;
    });
    EXPECT_TRUE(pair.Wait());
    const double seconds = SecondsSince(start);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        returned = true;
    }
    changed.notify_all();
    EXPECT_EQ(request.End(), RequestWatch::Overrun::ShutDown);
    // End waited for the stop, whose work is over before the request's handle could go.
    EXPECT_TRUE(stopped);
    EXPECT_GE(seconds, 0.35);
    EXPECT_LT(seconds, 2.4);
}

// A driver that sends the cancel of a statement no call holds waits for the server's answer itself,
// holding the statement, while the request's next call waits for it: the request is then in no
// poll, the stop is. A server that never answers the cancel has the stop's wait ended at the
// shutdown as the request's would be, and the request then returns.
TEST(RequestWatchThread, AStopWaitingForTheCancelsAnswerOnTheSocketHasItsWaitEndedAtTheShutdown) {
    RequestWatch watch;
    Pair pair;
    std::mutex statement; // what the driver's calls of one statement take in turn
    std::atomic<bool> held{false};
    const auto start = std::chrono::steady_clock::now();
    RequestWatch::Request request(watch, 200ms, 200ms, [&] {
        const std::lock_guard<std::mutex> cancelling(statement);
        held = true;
        pair.Wait(); // the answer to the cancel, which does not come
    });
    // The request is between two calls when the stop comes; its next call waits for the stop's.
    while (!held && SecondsSince(start) < 5)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(held) << "the request was not asked to stop";
    { const std::lock_guard<std::mutex> nextCall(statement); }
    const double seconds = SecondsSince(start);
    EXPECT_EQ(request.End(), RequestWatch::Overrun::ShutDown);
    EXPECT_GE(seconds, 0.35);
    EXPECT_LT(seconds, 2.4);
}

// A request that returns while its stop still waits on the socket for the cancel's answer, and ends
// its watch at once: the stop's wait is ended at the shutdown, not waited out.
TEST(RequestWatchThread, EndWhileTheStopWaitsOnTheSocketHasTheStopsWaitEndedAtTheShutdown) {
    RequestWatch watch;
    Pair pair;
    std::atomic<bool> held{false};
    std::atomic<bool> stopEnded{false};
    const auto start = std::chrono::steady_clock::now();
    RequestWatch::Request request(watch, 200ms, 200ms, [&] {
        held = true;
        stopEnded = pair.Wait(); // the answer to the cancel, which does not come
    });
    while (!held && SecondsSince(start) < 5)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(held) << "the request was not asked to stop";
    EXPECT_EQ(request.End(), RequestWatch::Overrun::ShutDown);
    const double seconds = SecondsSince(start);
    EXPECT_TRUE(stopEnded) << "the stop's wait ran out";
    EXPECT_GE(seconds, 0.35);
    EXPECT_LT(seconds, 2.4);
}

} // namespace
