#pragma once
// The whole time a connect to a database server may take. The driver's own login time-out bounds
// each wait for the server's next bytes, not the login as a whole: a server that accepts and then
// answers a byte now and then keeps it waiting without end. A ConnectDeadline watches the thread
// that connects from a thread of its own and, once the time is up, shuts down the socket that
// thread waits on, so the driver's wait ends, its connect fails and the caller can tell why.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace data::odbc {

class ConnectDeadline {
public:
    // Starts watching the calling thread.
    explicit ConnectDeadline(std::chrono::milliseconds limit);
    // Stops watching (the connect has returned).
    ~ConnectDeadline();
    ConnectDeadline(const ConnectDeadline&) = delete;
    ConnectDeadline& operator=(const ConnectDeadline&) = delete;

    // The time ran out before the connect returned.
    bool Expired() const { return expired_.load(); }

private:
    void Watch(std::chrono::steady_clock::time_point deadline);

    const pid_t thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> expired_{false};
    std::thread watcher_;
};

// Shuts down the socket the thread (of this process) is waiting on in poll, and says whether it
// did. It reads what the thread waits on from /proc, and shuts the socket down only when the
// thread still waits on that same socket after it holds a descriptor of its own for it, so a
// descriptor the thread has closed meanwhile, and that another thread's file took, is never touched.
bool ShutDownPolledSocket(pid_t thread);

} // namespace data::odbc
