#include "core/TKLVaskLogger.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/KLLogSupporto.h"
#include "core/KLMessaggio.h"
#include "core/KLUtilita.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/System.h"

namespace {

// The thread that loaded the library: the one running static initialisation.
const long LoadingThreadId = static_cast<long>(::syscall(SYS_gettid));

std::unique_ptr<TKLVaskLogger>& Instance() {
    static std::unique_ptr<TKLVaskLogger> instance;
    return instance;
}

// Guards the creation and the release of the single object.
std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
}

std::string ModuleFileName() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleFileName), &info) != 0 && info.dli_fname)
        return std::filesystem::path(info.dli_fname).filename().string();
    return "kelo";
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool FolderWritable(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

} // namespace

TKLVaskLogger& TKLVaskLogger::GetInstance() {
    std::lock_guard lock(InstanceLock());
    auto& instance = Instance();
    if (!instance) instance.reset(new TKLVaskLogger());
    return *instance;
}

void TKLVaskLogger::FreeInstances() {
    std::lock_guard lock(InstanceLock());
    Instance().reset();
}

void TKLVaskLogger::ForgetOwner(const void* owner) {
    std::lock_guard lock(InstanceLock());
    auto& instance = Instance();
    if (!instance) return;
    std::lock_guard own(instance->FLock);
    instance->FUserNames.erase(owner);
    if (instance->FOwners.erase(owner) > 0) instance->FActive = !instance->FOwners.empty();
}

TKLVaskLogger::TKLVaskLogger() : FGuid(NewGuidText()), FApplication(ModuleFileName()) {
    try {
        FComputerName = KLNomeComputer(KLLinguaCompilata); // the failure is not shown: no language needed
    } catch (const std::exception&) {
        FComputerName.clear();
    }
    try {
        FWindowsUserName = rtl::UserName();
    } catch (const std::exception&) {
        FWindowsUserName.clear();
    }
    if (FWindowsUserName == "*") FWindowsUserName = "_";
}

TKLVaskLogger::~TKLVaskLogger() {
    CloseFile();
}

void TKLVaskLogger::CloseFile() noexcept {
    if (FFile >= 0) ::close(FFile);
    FFile = -1;
}

void TKLVaskLogger::SetActiveFor(const void* owner, bool value) {
    std::lock_guard lock(FLock);
    if (value)
        FOwners.insert(owner);
    else
        FOwners.erase(owner);
    FActive = !FOwners.empty();
}

std::string TKLVaskLogger::FileName() const {
    std::lock_guard lock(FLock);
    return FFileName;
}

std::string TKLVaskLogger::Pattern() const {
    std::lock_guard lock(FLock);
    return FPattern;
}

void TKLVaskLogger::SetPattern(std::string value) {
    std::lock_guard lock(FLock);
    FPattern = std::move(value);
}

TKLLoggerLevel TKLVaskLogger::Threshold() const {
    std::lock_guard lock(FLock);
    return FThreshold;
}

void TKLVaskLogger::SetThreshold(TKLLoggerLevel value) {
    std::lock_guard lock(FLock);
    FThreshold = value;
}

std::string TKLVaskLogger::UserName() const {
    return UserNameOf(nullptr);
}

void TKLVaskLogger::SetUserName(std::string value) {
    SetUserNameFor(nullptr, std::move(value));
}

std::string TKLVaskLogger::UserNameOf(const void* owner) const {
    std::lock_guard lock(FLock);
    return UserNameLocked(owner);
}

std::string TKLVaskLogger::UserNameLocked(const void* owner) const {
    if (owner == nullptr) return FUserName;
    const auto it = FUserNames.find(owner);
    return it == FUserNames.end() ? std::string() : it->second;
}

void TKLVaskLogger::SetUserNameFor(const void* owner, std::string value) {
    std::lock_guard lock(FLock);
    if (owner == nullptr)
        FUserName = std::move(value);
    else
        FUserNames[owner] = std::move(value);
}

const char* TKLVaskLogger::LevelName(TKLLoggerLevel level) {
    switch (level) {
    case TKLLoggerLevel::Trace:
        return "TRACE";
    case TKLLoggerLevel::Debug:
        return "DEBUG";
    case TKLLoggerLevel::Info:
        return "INFO";
    case TKLLoggerLevel::Warn:
        return "WARN";
    case TKLLoggerLevel::Error:
        return "ERROR";
    case TKLLoggerLevel::Fatal:
        return "FATAL";
    }
    return "";
}

std::string TKLVaskLogger::PulisciNomeFile(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        if (std::strchr("\\/:*?\"<>|", c) != nullptr && c != '\0') c = '_';
    return result;
}

std::string TKLVaskLogger::DefaultFolder() const {
    const std::string user = PulisciNomeFile(FWindowsUserName);
    const std::string logRoot = rtl::LogFolder();
    if (!logRoot.empty()) return WithSlash(logRoot) + user + "/";
    const std::string module = rtl::ModuleFolder();
    if (FolderWritable(module)) return WithSlash(module) + "Logs/" + user + "/";
    return WithSlash(rtl::UserAppDataFolder()) + "Ombrix/Kelo/Logs/" + user + "/";
}

void TKLVaskLogger::Init(const void* owner) {
    Init("", "", "%a.%w.%d.%g.log", owner);
}

void TKLVaskLogger::Init(const std::string& filePrefix, const std::string& filePath,
                         const std::string& format, const void* owner) {
    std::lock_guard lock(FLock);
    if (!FActive) return;
    std::string name = format;
    name = rtl::StringReplaceAll(name, "%a", FApplication);
    name = rtl::StringReplaceAll(name, "%t", std::to_string(LoadingThreadId));
    name = rtl::StringReplaceAll(name, "%d", rtl::DateToIso(rtl::Today()));
    name = rtl::StringReplaceAll(name, "%g", FGuid);
    name = rtl::StringReplaceAll(name, "%u", UserNameLocked(owner));
    name = rtl::StringReplaceAll(name, "%c", FComputerName);
    name = rtl::StringReplaceAll(name, "%w", FWindowsUserName);
    name = filePrefix + name;

    const std::string folder = WithSlash(filePath.empty() ? DefaultFolder() : filePath);
    const std::string fileName = folder + PulisciNomeFile(name);
    CreateFolders(folder);

    CloseFile();
    const int file = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        throw rtl::EInOutError("Impossibile aprire il file di log \"" + fileName +
                               "\": " + std::strerror(errno));
    FFile = file;
    FFileName = fileName;
}

void TKLVaskLogger::Log(TKLLoggerLevel ALevel, const std::string& ALabel, const std::string& AMsg,
                        const void* owner) {
    std::lock_guard lock(FLock);
    if (!FActive || ALevel < FThreshold || FFile < 0) return;
    std::string line = FPattern;
    line = rtl::StringReplaceAll(line, "%n", rtl::DateTimeToIso(rtl::Now()));
    line = rtl::StringReplaceAll(line, "%l", LevelName(ALevel));
    line = rtl::StringReplaceAll(line, "%t", std::to_string(LoadingThreadId));
    line = rtl::StringReplaceAll(line, "%b", ALabel);
    line = rtl::StringReplaceAll(line, "%m", AMsg);
    line = rtl::StringReplaceAll(line, "%u", UserNameLocked(owner));
    line = rtl::StringReplaceAll(line, "%c", FComputerName);
    line = rtl::StringReplaceAll(line, "%w", FWindowsUserName);
    line = TextForLog(line) + "\r\n";
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(FFile, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw rtl::EInOutError(std::string("Scrittura sul file di log non riuscita: ") +
                                   std::strerror(errno));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}
