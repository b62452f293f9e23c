#include "platform/data/odbc/RequestWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace data::odbc {

namespace {

// How often the watch tries again when the requesting thread is not waiting in poll at the
// deadline (it is between two waits).
constexpr std::chrono::milliseconds kRetry{50};

// The first descriptor a thread waits on in poll or ppoll, as /proc tells the call it is in.
std::optional<int> PolledDescriptor(pid_t thread) {
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[256] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    // "number arg1 arg2 ...": the call's number in decimal, its arguments in hexadecimal.
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text) return std::nullopt; // "running"
    bool polling = false;
#ifdef SYS_poll
    polling = polling || number == SYS_poll;
#endif
#ifdef SYS_ppoll
    polling = polling || number == SYS_ppoll;
#endif
    if (!polling) return std::nullopt;
    const unsigned long long fds = std::strtoull(end, &end, 16);
    const unsigned long long count = std::strtoull(end, &end, 16);
    if (fds == 0 || count == 0) return std::nullopt;
    // The thread's array, read through the kernel: the thread may leave the call meanwhile.
    pollfd first{};
    iovec local{&first, sizeof first};
    iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(fds)), sizeof first};
    if (::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof first))
        return std::nullopt;
    if (first.fd < 0) return std::nullopt;
    return first.fd;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool ShutDownPolledSocket(pid_t thread) {
    const std::optional<int> polled = PolledDescriptor(thread);
    if (!polled) return false;
    // A descriptor of our own keeps the socket from being freed and its number from standing for
    // another file while it is checked.
    const int mine = ::fcntl(*polled, F_DUPFD_CLOEXEC, 0);
    if (mine < 0) return false;
    struct stat held {
    }, now{};
    const bool same = ::fstat(mine, &held) == 0 && S_ISSOCK(held.st_mode) &&
                      PolledDescriptor(thread) == polled && ::fstat(*polled, &now) == 0 &&
                      SameFile(held, now);
    const bool shut = same && ::shutdown(mine, SHUT_RDWR) == 0;
    ::close(mine);
    return shut;
}

RequestWatch::Request::Request(RequestWatch& watch, std::chrono::milliseconds limit,
                               std::chrono::milliseconds grace, std::function<void()> stop) {
    if (limit.count() <= 0) return;
    watch_ = &watch;
    const std::lock_guard<std::mutex> lock(watch.mutex_);
    if (!watch.watcher_.joinable()) watch.watcher_ = std::thread([&watch] { watch.Watch(); });
    const auto now = std::chrono::steady_clock::now();
    watch.watching_ = true;
    watch.requester_ = ::gettid();
    watch.stopAt_ = now + limit;
    // A request that can be asked to stop keeps its grace when it is asked no more.
    watch.shutAt_ = stop ? now + limit + std::max(grace, std::chrono::milliseconds(0)) : now + limit;
    watch.stop_ = std::move(stop);
    watch.overrun_ = Overrun::None;
    watch.wake_.notify_all();
}

void RequestWatch::Request::WithoutStop() {
    if (!watch_) return;
    std::unique_lock<std::mutex> lock(watch_->mutex_);
    watch_->AwaitStop(lock);
    watch_->stop_ = nullptr;
}

RequestWatch::Overrun RequestWatch::Request::End() {
    if (!watch_) return overrun_;
    // A stop under way is waited for while the request is still watched, so that a stop waiting
    // on the socket has its wait ended by the shutdown as the request's would be.
    WithoutStop();
    RequestWatch& watch = *watch_;
    watch_ = nullptr;
    const std::lock_guard<std::mutex> lock(watch.mutex_);
    // The socket is shut down only while watching_ holds under the lock, so only while this
    // thread is inside its request.
    watch.watching_ = false;
    overrun_ = watch.overrun_;
    watch.wake_.notify_all();
    return overrun_;
}

void RequestWatch::AwaitStop(std::unique_lock<std::mutex>& lock) {
    wake_.wait(lock, [this] { return !stopping_; });
    if (stopper_.joinable()) stopper_.join();
}

RequestWatch::~RequestWatch() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void RequestWatch::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (!watching_) {
            wake_.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (overrun_ == Overrun::None) {
            if (now < stopAt_) {
                wake_.wait_until(lock, stopAt_);
                continue;
            }
            overrun_ = Overrun::Stopped;
            if (stop_) {
                stopping_ = true;
                try {
                    stopper_ = std::thread([this] {
                        {
                            const std::lock_guard<std::mutex> started(mutex_);
                            stopperThread_ = ::gettid();
                        }
                        stop_();
                        const std::lock_guard<std::mutex> done(mutex_);
                        stopperThread_ = 0;
                        stopping_ = false;
                        wake_.notify_all();
                    });
                } catch (const std::system_error&) {
                    stopping_ = false; // no thread for the stop: the shutdown comes all the same
                }
            }
            continue;
        }
        if (overrun_ == Overrun::Stopped && now < shutAt_) {
            wake_.wait_until(lock, shutAt_);
            continue;
        }
        // Until the request returns: watching_ holds under the lock, so the socket is the request's.
        // A stop under way may wait on it too, for the server's answer to the cancel, holding what
        // the request waits for next (a driver that sends the cancel of a statement no call holds
        // waits for its answer itself): its wait ends the same way. The request counts as shut down
        // once a socket was.
        bool shut = ShutDownPolledSocket(requester_);
        if (stopperThread_ != 0) shut = ShutDownPolledSocket(stopperThread_) || shut;
        if (shut) overrun_ = Overrun::ShutDown;
        wake_.wait_for(lock, kRetry);
    }
}

} // namespace data::odbc
