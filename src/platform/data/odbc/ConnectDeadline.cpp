#include "platform/data/odbc/ConnectDeadline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace data::odbc {

namespace {

// How often the watcher tries again when the connecting thread is not waiting in poll at the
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

ConnectDeadline::ConnectDeadline(std::chrono::milliseconds limit) : thread_(::gettid()) {
    watcher_ = std::thread([this, deadline = std::chrono::steady_clock::now() + limit] { Watch(deadline); });
}

ConnectDeadline::~ConnectDeadline() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    watcher_.join();
}

void ConnectDeadline::Watch(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_until(lock, deadline, [this] { return done_; })) return;
    expired_ = true;
    // Until the connect returns: the socket is shut down while the connecting thread is known
    // to be inside the connect (done_ is false under the lock), so it is the connect's own.
    while (!done_) {
        ShutDownPolledSocket(thread_);
        wake_.wait_for(lock, kRetry, [this] { return done_; });
    }
}

} // namespace data::odbc
