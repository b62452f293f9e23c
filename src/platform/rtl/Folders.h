#pragma once
// The known folders of the platform mapped to Linux folders. Each can be redirected by
// an environment variable (tests point them at temporary folders). Paths use '/' and
// carry no trailing separator. Also what a name of the file system leads to, as a message
// names it.
#include <sys/types.h>

#include <string>

namespace rtl {

// The path without the '/' at its end ("a/b//" gives "a/b"); the root stays "/", so that a
// folder never turns into the empty text that stands for no folder.
std::string WithoutTrailingSlash(std::string path);
// The folder as the start of a longer path that goes on with '/': without its trailing '/', and
// empty for the root ("/" + "/name" would name "//name").
std::string FolderAsPrefix(const std::string& folder);

// $XDG_CONFIG_HOME, else ~/.config (home from $HOME or the password database).
std::string UserAppDataFolder();
// $KELO_COMMON_APPDATA, else /etc/xdg.
std::string CommonAppDataFolder();
// $KELO_WINDOWS_DIR, else /etc.
std::string WindowsFolder();
// $TMPDIR, else /tmp.
std::string TempFolder();
// The folder of the shared object (or program) holding this code.
std::string ModuleFolder();
// The folder of the running program.
std::string HostProgramFolder();
// $KELO_LOG_DIR, else empty (the caller's default applies).
std::string LogFolder();

// What a file's mode (stat's st_mode) says it is when it is not a regular file, as a message
// names it: "a named pipe", "a socket", "a device", "a folder", "an entry of another kind"
// (a symbolic link among them, when looked at without following it); empty for a regular file.
std::string KindOfEntry(mode_t mode);

} // namespace rtl
