#pragma once
// The process-wide trace log: one text line per event, in a file of its own.
// It writes only while active; the application environment switches it on for
// users that have rows in `settaggio_log`.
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

    const std::string& FileName() const { return FFileName; }
    const std::string& Pattern() const { return FPattern; }
    void SetPattern(std::string value) { FPattern = std::move(value); }
    TKLLoggerLevel Threshold() const { return FThreshold; }
    void SetThreshold(TKLLoggerLevel value) { FThreshold = value; }
    const std::string& UserName() const { return FUserName; }
    void SetUserName(std::string value) { FUserName = std::move(value); }

    // Opens the log file "%a.%w.%d.%g.log" in the default folder.
    void Init();
    // Opens the log file: filePrefix + the name made from format ("%a" module
    // file name, "%t" loading thread, "%d" today, "%g" this object's GUID, "%u"
    // application user, "%c" computer, "%w" operating-system user), in filePath
    // or, when empty, in the default folder. Does nothing while inactive.
    // Raises rtl::EInOutError when the folder cannot be made or the file opened.
    void Init(const std::string& filePrefix, const std::string& filePath, const std::string& format);

    // Writes one line when active and ALevel is at least the threshold.
    void Log(TKLLoggerLevel ALevel, const std::string& ALabel, const std::string& AMsg);
    void Trace(const std::string& ALabel, const std::string& AMsg) {
        Log(TKLLoggerLevel::Trace, ALabel, AMsg);
    }
    void Debug(const std::string& ALabel, const std::string& AMsg) {
        Log(TKLLoggerLevel::Debug, ALabel, AMsg);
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

    bool FActive = false;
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
};
