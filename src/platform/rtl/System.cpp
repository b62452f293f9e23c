#include "platform/rtl/System.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/rtl/Exception.h"

extern char** environ;

namespace rtl {

std::string ComputerName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return std::string();
    return buffer;
}

std::string UserName() {
    passwd entry{};
    passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &result) == 0 && result && result->pw_name) {
        return result->pw_name;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

int ProcessId() {
    return static_cast<int>(getpid());
}

std::string UniqueTempFileName(const std::string& folder, const std::string& prefix) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    std::string pattern = base + prefix + "XXXXXX.tmp";
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) {
        throw EInOutError("Cannot create a temporary file in \"" + folder + "\": " + std::strerror(errno));
    }
    close(fd);
    return pattern;
}

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    std::string pattern = parent;
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw EInOutError("Cannot create a private folder in \"" + parent + "\": " + std::strerror(errno));
    }
    return pattern;
}

void CreatePrivateFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) throw EInOutError("Cannot create file \"" + path + "\": " + std::strerror(errno));
    close(fd);
}

DynamicLibrary::~DynamicLibrary() {
    Unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(other.handle_), error_(std::move(other.error_)) {
    other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        handle_ = other.handle_;
        error_ = std::move(other.error_);
        other.handle_ = nullptr;
    }
    return *this;
}

bool DynamicLibrary::Load(const std::string& path) {
    Unload();
    handle_ = dlopen(path.c_str(), RTLD_LOCAL | RTLD_NOW);
    if (!handle_) {
        const char* text = dlerror();
        error_ = text ? text : "cannot load " + path;
        return false;
    }
    error_.clear();
    return true;
}

void DynamicLibrary::Unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void DynamicLibrary::KeepLoaded() {
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const std::string& name) {
    if (!handle_) {
        error_ = "no library loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name.c_str());
    if (!address) {
        const char* text = dlerror();
        error_ = text ? text : "symbol not found: " + name;
        return nullptr;
    }
    error_.clear();
    return address;
}

namespace {

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return ExitCodeOf(status);
}

pid_t Spawn(const std::string& given, const std::vector<std::string>& args, const std::string& workingFolder,
            bool ownGroup) {
    // A relative path names the program from the caller's working folder; the child moves into
    // its working folder before it starts the program, where the same path would lead elsewhere.
    std::string path = given;
    if (!workingFolder.empty() && !path.empty() && path.front() != '/') {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        if (ec) throw Exception("Cannot start \"" + given + "\": " + ec.message());
        path = absolute.string();
    }
    std::vector<std::string> strings;
    strings.push_back(path);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw Exception("Cannot start \"" + path + "\": " + std::strerror(rc));
    return pid;
}

} // namespace

ProcessResult StartProcess(const std::string& path, const std::vector<std::string>& args, bool wait,
                           const std::string& workingFolder) {
    const pid_t pid = Spawn(path, args, workingFolder, false);
    ProcessResult result;
    result.processId = static_cast<int>(pid);
    if (wait) {
        result.exitCode = WaitFor(pid);
    } else {
        std::thread([pid] { WaitFor(pid); }).detach();
    }
    return result;
}

ProcessResult RunProcess(const std::string& path, const std::vector<std::string>& args,
                         const std::string& workingFolder, long timeLimitMs) {
    const pid_t pid = Spawn(path, args, workingFolder, true);
    ProcessResult result;
    result.processId = static_cast<int>(pid);
    if (timeLimitMs <= 0) {
        result.exitCode = WaitFor(pid);
        return result;
    }
    // Polled with a growing pause (1 ms up to 50 ms): a short run costs little, a long one
    // wakes the caller rarely.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.exitCode = ExitCodeOf(status);
            return result;
        }
        if (done < 0 && errno != EINTR) {
            result.exitCode = -1;
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    result.exitCode = WaitFor(pid);
    result.timedOut = true;
    return result;
}

} // namespace rtl
