#pragma once
// Identity of the machine, user and process; temporary files; dynamic libraries; processes.
#include <string>
#include <vector>

namespace rtl {

// The host name (gethostname), empty when it cannot be read.
std::string ComputerName();
// The name of the effective user from the password database, else $USER, else empty.
std::string UserName();
int ProcessId();

// Creates a new empty file "<folder>/<prefix>XXXXXX.tmp" with a unique name and returns its path.
// Raises EInOutError when no file can be created in the folder.
std::string UniqueTempFileName(const std::string& folder, const std::string& prefix);
// Creates a new folder "<parent>/<prefix>XXXXXX" that only its owner may enter (mode 0700), the
// parent made first when missing, and returns its path. Raises EInOutError when it cannot.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);
// Creates path as a new empty file that only its owner may read and write (mode 0600); an existing
// file is an error. Raises EInOutError when it cannot.
void CreatePrivateFile(const std::string& path);

// A shared object opened with dlopen(RTLD_LOCAL | RTLD_NOW) and closed when the object goes.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    explicit DynamicLibrary(const std::string& path) { Load(path); }
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Closes what was open, then opens path; false (with Error()) when it cannot be loaded.
    bool Load(const std::string& path);
    void Unload();
    // Lets go of the library without closing it: it stays loaded until the process ends.
    void KeepLoaded();
    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of an exported symbol of this library, or null (with Error()).
    void* Symbol(const std::string& name);
    // The text of the last failure, empty after a success.
    const std::string& Error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

struct ProcessResult {
    // The exit status of a waited process (128 + signal number when a signal ended it); 0 when not waited.
    int exitCode = 0;
    int processId = 0;
    // The process was still running when its time limit ran out and was killed.
    bool timedOut = false;
};

// Starts path with the given arguments (argv[1..]; argv[0] is path) through posix_spawn, in
// workingFolder when not empty. A relative path names the program from the caller's working
// folder (and argv[0] is then the absolute path it names), not from workingFolder. With wait,
// blocks until the process ends and returns its exit code; without, the process is reaped in the
// background when it ends. Raises rtl::Exception when the process cannot be started.
ProcessResult StartProcess(const std::string& path, const std::vector<std::string>& args, bool wait,
                           const std::string& workingFolder = "");
// Starts path as StartProcess does, in a process group of its own, and waits for it to end, at
// most timeLimitMs milliseconds when that is above 0: then the whole group (the program and
// whatever it started) is killed, reaped, and the result says timedOut.
ProcessResult RunProcess(const std::string& path, const std::vector<std::string>& args,
                         const std::string& workingFolder, long timeLimitMs);

} // namespace rtl
