// Locating "KELO.INI": the user's copy, else a copy made from the common
// application-data folder, the Windows folder or the host program's "Default" folder.
#include "core/KLFileIni.h"

#include <filesystem>
#include <system_error>

#include "platform/rtl/Folders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SottoCartella = "Ombrix/Kelo";

bool FileExists(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

// Copies without overwriting; a failed copy is not reported (the caller only
// learns where the file was found).
void CopyIfMissing(const fs::path& from, const fs::path& to, const KLCallbackMessaggio& callback) {
    KLCopiaFile(from.filename().string(), from.parent_path().string(), to.parent_path().string(), callback);
}

fs::path InFolder(const std::string& folder, const fs::path& relative) {
    if (folder.empty()) return {};
    return fs::path(folder) / relative;
}

} // namespace

bool KLTrovaFileIni(const std::string& Nome, std::string& Path, const KLCallbackMessaggio& PCallback) {
    Path.clear();
    const fs::path name(Nome);
    const fs::path user = InFolder(rtl::UserAppDataFolder(), fs::path(SottoCartella) / name);
    if (user.empty() || Nome.empty()) return false;
    Path = user.string();
    if (FileExists(user)) return true;

    const fs::path common = InFolder(rtl::CommonAppDataFolder(), fs::path(SottoCartella) / name);
    if (FileExists(common)) {
        CopyIfMissing(common, user, PCallback);
        return true;
    }
    if (!name.has_parent_path()) {
        const fs::path windows = InFolder(rtl::WindowsFolder(), name);
        if (FileExists(windows)) {
            CopyIfMissing(windows, user, PCallback);
            return true;
        }
    }
    const fs::path host = InFolder(rtl::HostProgramFolder(), fs::path("Default") / name);
    if (FileExists(host)) {
        CopyIfMissing(host, user, PCallback);
        return true;
    }
    return false;
}

std::string KLTrovaFileIni() {
    std::string path;
    KLTrovaFileIni(KLNomeFileIni, path);
    return path;
}
