/*
 * Finds the base folders the platform works with, from environment variables, the password
 * database and the place this code was loaded from. A variable that is set but empty counts as
 * unset, because Env gives the empty text for both. The public functions pass their results
 * through WithoutTrailingSlash or build them without a '/' at the end. Nothing is cached, so a
 * changed variable shows in the next call, and no function creates the folder it names.
 */
#include "platform/rtl/Folders.h"

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace rtl {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string ParentFolder(const std::string& file) {
    std::error_code ec;
    // Resolves symbolic links, and accepts a path whose last parts do not exist; on an error the
    // name is used as it was given.
    std::filesystem::path p = std::filesystem::weakly_canonical(file, ec);
    if (ec) p = file;
    return WithoutTrailingSlash(p.parent_path().string());
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    passwd entry{};
    passwd* result = nullptr;
    // The entry's strings lie in this buffer, so the folder must be copied into the returned
    // string before the function ends.
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir) {
        return result->pw_dir;
    }
    return std::string();
}

} // namespace

std::string WithoutTrailingSlash(std::string path) {
    // Stopping at one character keeps the root: "///" becomes "/". An empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string FolderAsPrefix(const std::string& folder) {
    const std::string path = WithoutTrailingSlash(folder);
    return path == "/" ? std::string() : path;
}

std::string UserAppDataFolder() {
    const std::string xdg = Env("XDG_CONFIG_HOME");
    if (!xdg.empty()) return WithoutTrailingSlash(xdg);
    const std::string home = HomeFolder();
    // With a home of "/" the prefix is empty, which gives "/.config" and not "//.config".
    return home.empty() ? std::string() : FolderAsPrefix(home) + "/.config";
}

std::string CommonAppDataFolder() {
    const std::string value = Env("KELO_COMMON_APPDATA");
    return value.empty() ? "/etc/xdg" : WithoutTrailingSlash(value);
}

std::string WindowsFolder() {
    const std::string value = Env("KELO_WINDOWS_DIR");
    return value.empty() ? "/etc" : WithoutTrailingSlash(value);
}

std::string TempFolder() {
    const std::string value = Env("TMPDIR");
    return value.empty() ? "/tmp" : WithoutTrailingSlash(value);
}

std::string ModuleFolder() {
    Dl_info info{};
    link_map* map = nullptr;
    // Looks up the loaded object that contains this very function's address; its link map entry
    // carries the path it was loaded from.
    if (dladdr1(reinterpret_cast<void*>(&ModuleFolder), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) != 0 &&
        map && map->l_name && *map->l_name) {
        return ParentFolder(map->l_name);
    }
    // The main program's entry has no name: this code is linked into the program itself.
    return HostProgramFolder();
}

std::string HostProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : WithoutTrailingSlash(exe.parent_path().string());
}

std::string LogFolder() {
    return WithoutTrailingSlash(Env("KELO_LOG_DIR"));
}

std::string KindOfEntry(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISDIR(mode)) return "a folder";
    return "an entry of another kind";
}

} // namespace rtl
