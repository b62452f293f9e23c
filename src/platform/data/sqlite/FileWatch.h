#pragma once
// Whether the files of a database may have been deleted, renamed or replaced, told by one system
// call instead of a look-up of every file's path (private to this folder).
//
// The files' folder and every folder above it are watched through one inotify instance that the
// whole process shares: a change of one of the entries on the way to a file (the file itself, or
// a folder that holds it) is an event, read without blocking. An event only says "look": the
// caller then compares the files with what it opened, and arms the watch again.
//
// Where a change could happen without an event the watch is not used, and MayHaveMoved always
// says yes (the caller then looks every time): no inotify instance or watch to be had, a symbolic
// link on the way (what it points to can change elsewhere), a file system that does not report
// the changes other machines make (only local disk file systems are trusted).
#include <string>
#include <vector>

namespace data::sqlite {

class FileWatch {
public:
    // Watches the files at these paths (relative ones from the current folder). It starts as
    // "may have moved": the files may have changed between their opening and now.
    explicit FileWatch(const std::vector<std::string>& paths);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Whether a change reached the way to one of the files since the watch was armed.
    bool MayHaveMoved();

    // Arms the watch again, then the caller compares the files with what it opened (in that
    // order, so that a change between the two is seen by one or the other). A folder on the way
    // may be another one now: its watch is taken again.
    void Rearm();

    // The caller found a file moved: the next call of MayHaveMoved says yes again.
    void MarkMoved();

    // Whether the files are watched (false: MayHaveMoved always says yes).
    bool Watching() const { return watching_; }

private:
    friend struct FileWatchHub;
    void Arm();    // under the hub's lock
    void Disarm(); // under the hub's lock

    std::vector<std::string> paths_;
    std::vector<int> watches_;
    bool watching_ = false;
    bool moved_ = true;
};

} // namespace data::sqlite
