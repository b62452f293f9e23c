#pragma once
// The process-wide trace log: one text line per event, in a file of its own.
// It writes only while active; the application environment switches it on for
// users that have rows in `settaggio_log`.
//
// Several environments (one per root object, possibly on different threads)
// share it: the on/off switch and the application user are kept per owner (an
// environment), so each environment's lines carry its own user, and every
// operation is serialised by one lock.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>

enum class TKLLoggerLevel { Trace, Debug, Info, Warn, Error, Fatal };

class TKLVaskLogger {
public:
    // The single object, created on first call.
    static TKLVaskLogger& GetInstance();
    // Frees the single object (library unload, tests); the file is closed.
    static void FreeInstances();

    ~TKLVaskLogger();
    TKLVaskLogger(const TKLVaskLogger&) = delete;
    TKLVaskLogger& operator=(const TKLVaskLogger&) = delete;

    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    // Switches tracing on or off on behalf of one owner (an application
    // environment): the log stays active while at least one owner wants it, so
    // one environment switching off does not silence another.
    void SetActiveFor(const void* owner, bool value);
    // Forgets an owner that goes away (its switch and its user). Does nothing
    // when the logger does not exist.
    static void ForgetOwner(const void* owner);

    std::string FileName() const;
    std::string Pattern() const;
    void SetPattern(std::string value);
    TKLLoggerLevel Threshold() const;
    void SetThreshold(TKLLoggerLevel value);
    // The application user of the lines written without an owner.
    std::string UserName() const;
    void SetUserName(std::string value);
    // The application user of one owner's lines ("%u"); empty until the owner
    // sets it. A null owner is the user of the lines written without an owner.
    std::string UserNameOf(const void* owner) const;
    void SetUserNameFor(const void* owner, std::string value);

    // Opens the log file "%a.%w.%d.%g.log" in the default folder.
    void Init(const void* owner = nullptr);
    // Opens the log file: filePrefix + the name made from format ("%a" module
    // file name, "%t" loading thread, "%d" today, "%g" this object's GUID, "%u"
    // application user of owner, "%c" computer, "%w" operating-system user), in
    // filePath or, when empty, in the default folder. Does nothing while inactive.
    // Raises rtl::EInOutError when the folder cannot be made or the file opened.
    void Init(const std::string& filePrefix, const std::string& filePath, const std::string& format,
              const void* owner = nullptr);

    // Writes one line when active and ALevel is at least the threshold; "%u" is
    // the application user of owner.
    void Log(TKLLoggerLevel ALevel, const std::string& ALabel, const std::string& AMsg,
             const void* owner = nullptr);
    void Trace(const std::string& ALabel, const std::string& AMsg, const void* owner = nullptr) {
        Log(TKLLoggerLevel::Trace, ALabel, AMsg, owner);
    }
    void Debug(const std::string& ALabel, const std::string& AMsg, const void* owner = nullptr) {
        Log(TKLLoggerLevel::Debug, ALabel, AMsg, owner);
    }

    // Every "\", "/", ":", "*", "?", double quote, "<", ">" and "|" becomes "_".
    static std::string PulisciNomeFile(const std::string& text);

    // The folder used when Init is given none: $KELO_LOG_DIR/<user>/ when set;
    // else <library folder>/Logs/<user>/ when that folder can be written; else
    // <user application data>/Ombrix/Kelo/Logs/<user>/.
    std::string DefaultFolder() const;

    static const char* LevelName(TKLLoggerLevel level);

private:
    TKLVaskLogger();
    void CloseFile() noexcept;
    std::string UserNameLocked(const void* owner) const;

    mutable std::mutex FLock;
    std::atomic<bool> FActive = false;
    std::string FFileName;
    int FFile = -1;
    std::string FPattern = "%n | %l | %t | %c | %w | %u | %b | %m";
    TKLLoggerLevel FThreshold = TKLLoggerLevel::Trace;
    std::string FGuid;
    std::string FUserName;
    std::string FComputerName;
    std::string FWindowsUserName;
    std::string FApplication;
    std::set<const void*> FOwners;
    std::map<const void*, std::string> FUserNames;
};
