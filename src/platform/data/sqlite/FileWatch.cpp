#include "platform/data/sqlite/FileWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace data::sqlite {

namespace {

// What changes a folder's entries, or the folder itself.
constexpr uint32_t kMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems on a local disk or in memory: every change of their entries, whoever makes it,
// is an event. Network and user-space file systems are not among them.
bool ReportsEveryChange(const std::string& folder) {
    struct statfs fs {};
    if (statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x01021994UL: // tmpfs
    case 0x858458F6UL: // ramfs
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0xF2F52010UL: // f2fs
    case 0x2FC12FC1UL: // zfs
    case 0x794C7630UL: // overlayfs
        return true;
    default:
        return false;
    }
}

} // namespace

// The process's one inotify instance and the watches of every FileWatch on it. A folder watched
// for more than one FileWatch (or file) is one watch of the instance, counted.
struct FileWatchHub {
    struct Target {
        FileWatch* watch;
        std::string name; // the entry of the folder on the way to the file
    };

    int fd = -1;
    int users = 0;
    std::unordered_multimap<int, Target> targets; // by watch descriptor
    std::unordered_map<int, int> counts;          // FileWatch targets per watch descriptor

    // The hub exists while a FileWatch does: made by the first, deleted with the last, so that
    // nothing of it outlives the library whatever the order in which a program ends.
    static std::mutex& Mutex() {
        static std::mutex mutex; // nothing to destroy: usable to the very end
        return mutex;
    }
    static FileWatchHub*& Pointer() {
        static FileWatchHub* hub = nullptr;
        return hub;
    }
    static FileWatchHub& Get() { return *Pointer(); } // under Mutex(), while a FileWatch exists

    void MarkAll() {
        for (auto& [wd, target] : targets)
            target.watch->moved_ = true;
    }

    // Reads the events waiting, without blocking, and marks the FileWatch objects they touch.
    void Drain() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) {
                MarkAll(); // an instance that cannot be read tells nothing
                return;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    MarkAll();
                    continue;
                }
                const bool self = event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT);
                auto range = targets.equal_range(event->wd);
                for (auto it = range.first; it != range.second; ++it)
                    if (self || (event->len > 0 && it->second.name == event->name))
                        it->second.watch->moved_ = true;
            }
        }
    }
};

FileWatch::FileWatch(const std::vector<std::string>& paths) {
    std::error_code ec;
    for (const auto& path : paths) {
        std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
        if (ec) return; // not watched
        paths_.push_back(absolute.string());
    }
    std::lock_guard lock(FileWatchHub::Mutex());
    if (!FileWatchHub::Pointer()) FileWatchHub::Pointer() = new FileWatchHub;
    FileWatchHub& hub = FileWatchHub::Get();
    if (hub.users++ == 0) hub.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watching_ = hub.fd >= 0;
    Arm();
    moved_ = true;
}

FileWatch::~FileWatch() {
    std::lock_guard lock(FileWatchHub::Mutex());
    FileWatchHub& hub = FileWatchHub::Get();
    Disarm();
    if (--hub.users == 0) {
        if (hub.fd >= 0) close(hub.fd);
        delete &hub;
        FileWatchHub::Pointer() = nullptr;
    }
}

bool FileWatch::MayHaveMoved() {
    if (!watching_) return true;
    std::lock_guard lock(FileWatchHub::Mutex());
    FileWatchHub& hub = FileWatchHub::Get();
    if (!moved_) hub.Drain();
    return moved_;
}

void FileWatch::Rearm() {
    if (!watching_) return;
    std::lock_guard lock(FileWatchHub::Mutex());
    FileWatchHub& hub = FileWatchHub::Get();
    hub.Drain();
    Disarm();
    moved_ = false;
    Arm();
}

void FileWatch::MarkMoved() {
    std::lock_guard lock(FileWatchHub::Mutex());
    moved_ = true;
}

void FileWatch::Arm() {
    if (!watching_) return;
    FileWatchHub& hub = FileWatchHub::Get();
    for (const auto& file : paths_) {
        // Every folder from the root down, with the entry of it that leads to the file.
        const std::filesystem::path path(file);
        std::filesystem::path folder = path.root_path();
        for (const auto& part : path.relative_path()) {
            const std::filesystem::path entry = folder / part;
            struct stat st {};
            if (lstat(entry.c_str(), &st) != 0) {
                moved_ = true; // not there now: the caller looks, and arms again next time
                return;
            }
            if (S_ISLNK(st.st_mode) || !ReportsEveryChange(folder.string())) {
                watching_ = false; // a change could come without an event
                return;
            }
            const int wd = inotify_add_watch(hub.fd, folder.c_str(), kMask);
            if (wd < 0) {
                watching_ = false; // no watch left: look every time
                return;
            }
            ++hub.counts[wd];
            hub.targets.emplace(wd, FileWatchHub::Target{this, part.string()});
            watches_.push_back(wd);
            folder = entry;
        }
    }
}

void FileWatch::Disarm() {
    FileWatchHub& hub = FileWatchHub::Get();
    for (const int wd : watches_) {
        auto range = hub.targets.equal_range(wd);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.watch == this) {
                hub.targets.erase(it);
                break;
            }
        if (--hub.counts[wd] == 0) {
            hub.counts.erase(wd);
            inotify_rm_watch(hub.fd, wd);
        }
    }
    watches_.clear();
}

} // namespace data::sqlite
