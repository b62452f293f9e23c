#pragma once
// The whole time a request to a database server may take. The driver's own time-outs bound each
// wait for the server's next bytes, not a request as a whole: a server that answers a byte now and
// then keeps a login or a statement waiting without end, and a request of the connection itself
// (starting, committing or rolling back a transaction) waits without any bound. A RequestWatch
// watches, from a thread of its own, the requests its connection makes one at a time: once a request
// has run past its time the watch asks it to stop (a statement's cancel), and once it has not
// returned one more period later (at once, for a request that cannot be asked) it shuts down the
// socket the requesting thread waits on, so that the driver's wait ends, the request fails and the
// caller can tell why.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace data::odbc {

class RequestWatch {
public:
    RequestWatch() = default;
    // Stops the watch's thread (no request may be under watch).
    ~RequestWatch();
    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    // How far a request ran past its time.
    enum class Overrun {
        None,     // it returned in time
        Stopped,  // it ran past its limit (and was asked to stop, when it could be), but returned
                  // before its socket was shut down: it may have completed all the same
        ShutDown, // its socket was shut down
    };

    // One request of the calling thread, watched from construction until End.
    class Request {
    public:
        // After `limit` the request is asked to stop through `stop`, called once from another thread
        // while the request runs; after `limit + grace` (after `limit` when there is no stop) the
        // socket the calling thread waits on is shut down, again and again until End. A limit of
        // zero or less watches nothing.
        Request(RequestWatch& watch, std::chrono::milliseconds limit, std::chrono::milliseconds grace = {},
                std::function<void()> stop = nullptr);
        ~Request() { End(); }
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

        // From here on the request is not asked to stop (what `stop` works on is going away): a stop
        // under way is waited for. The socket is still shut down after `limit + grace`.
        void WithoutStop();
        // Ends the watch and says how far the request ran past its time. A stop under way is waited
        // for first, as WithoutStop does, the request still watched meanwhile.
        Overrun End();

    private:
        RequestWatch* watch_ = nullptr; // null once ended, or when nothing is watched
        Overrun overrun_ = Overrun::None;
    };

private:
    void Watch();
    // Waits, under the lock, for a stop under way to return, and joins its thread.
    void AwaitStop(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread watcher_;
    bool quit_ = false;
    // The request under watch.
    bool watching_ = false;
    pid_t requester_ = 0;
    std::chrono::steady_clock::time_point stopAt_;
    std::chrono::steady_clock::time_point shutAt_;
    std::function<void()> stop_;
    Overrun overrun_ = Overrun::None;
    // The stop runs on a thread of its own, so that one the driver holds until the request returns
    // does not keep the watch from shutting the socket down.
    std::thread stopper_;
    bool stopping_ = false;
    pid_t stopperThread_ = 0; // the stop's thread while it runs the stop
};

// Shuts down the socket the thread (of this process) is waiting on in poll, and says whether it
// did. It reads what the thread waits on from /proc, and shuts the socket down only when the
// thread still waits on that same socket after it holds a descriptor of its own for it, so a
// descriptor the thread has closed meanwhile, and that another thread's file took, is never touched.
bool ShutDownPolledSocket(pid_t thread);

} // namespace data::odbc
