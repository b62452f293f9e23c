#pragma once
// The known folders of the platform mapped to Linux folders. Each can be redirected by
// an environment variable (tests point them at temporary folders). Paths use '/' and
// carry no trailing separator.
#include <string>

namespace rtl {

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

} // namespace rtl
