#include "platform/data/sqlite/SchemaBuilder.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/sqlite/SqliteBackend.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace data::sqlite {

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw rtl::EInOutError("Cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Exec(sqlite3* db, const std::string& sql, const std::string& where) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw EDatabaseError(where + ": " + msg);
    }
}

// Blocks of a schema file: the text between lines that hold only "GO".
std::vector<std::string> Blocks(const std::string& text) {
    std::vector<std::string> blocks;
    std::string current;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (rtl::SameText(rtl::Trim(line), "GO")) {
            if (!rtl::Trim(current).empty()) blocks.push_back(current);
            current.clear();
            continue;
        }
        current += line + "\n";
    }
    if (!rtl::Trim(current).empty()) blocks.push_back(current);
    return blocks;
}

void ApplyBlock(sqlite3* db, const std::string& block, const std::string& where) {
    // A declaration block starts with "-- @procedure", "-- @function" or "-- @type".
    std::istringstream in(block);
    std::string line, kind, name, params, columns, body;
    bool header = true;
    while (std::getline(in, line)) {
        std::string t = rtl::Trim(line);
        if (header && t.rfind("--", 0) == 0) {
            std::string d = rtl::Trim(std::string_view(t).substr(2));
            auto value = [&](const char* key) {
                size_t n = std::strlen(key);
                return d.size() >= n && rtl::SameText(d.substr(0, n), key)
                           ? rtl::Trim(std::string_view(d).substr(n))
                           : std::string("\x01");
            };
            std::string v;
            if ((v = value("@procedure")) != "\x01") {
                kind = "P";
                name = v;
            } else if ((v = value("@function")) != "\x01") {
                kind = "F";
                name = v;
            } else if ((v = value("@type")) != "\x01") {
                kind = "T";
                name = v;
            } else if ((v = value("@params")) != "\x01") {
                params += (params.empty() ? "" : ", ") + v;
            } else if ((v = value("@columns")) != "\x01") {
                columns += (columns.empty() ? "" : ", ") + v;
            }
            continue;
        }
        if (!t.empty()) header = false;
        body += line + "\n";
    }
    if (kind.empty()) {
        Exec(db, block, where);
        return;
    }
    if (kind == "T") body = columns;
    sqlite3_stmt* st = nullptr;
    const char* sql = "INSERT OR REPLACE INTO kl_procedures (name, kind, params, columns, body) VALUES (?1, "
                      "?2, ?3, ?4, ?5)";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw EDatabaseError(where + ": " + sqlite3_errmsg(db));
    }
    std::string trimmed = rtl::Trim(body);
    for (auto [i, v] : {std::pair{1, &name}, std::pair{2, &kind}, std::pair{3, &params},
                        std::pair{4, &columns}, std::pair{5, &trimmed}})
        sqlite3_bind_text(st, i, v->c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw EDatabaseError(where + ": " + sqlite3_errmsg(db));
}

// The "*.sql" files of a folder in name order.
std::vector<std::filesystem::path> SqlFiles(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

void ApplyDataFolder(Connection& connection, const std::string& folder) {
    const std::vector<std::filesystem::path> files = SqlFiles(folder);
    connection.StartTransaction();
    try {
        for (const auto& file : files)
            for (const std::string& block : Blocks(ReadFile(file)))
                connection.ExecSQL(block);
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

namespace {

namespace fs = std::filesystem;

// The files SQLite may keep beside a database file.
constexpr const char* kBeside[] = {"-wal", "-shm", "-journal"};

// The files of a database under a name: its main file and its auxiliary file, each followed by
// the files SQLite keeps beside it.
std::vector<std::string> FilesUnder(const std::string& databasePath) {
    std::vector<std::string> files;
    for (const std::string& file : {databasePath, AuxiliaryPath(databasePath)}) {
        files.push_back(file);
        for (const char* suffix : kBeside)
            files.push_back(file + suffix);
    }
    return files;
}

// Makes a database without a schema in files of those names that are not there or empty.
void MakeEmpty(const std::string& databasePath) {
    for (const std::string& file : {databasePath, AuxiliaryPath(databasePath)}) {
        sqlite3* made = nullptr;
        if (sqlite3_open_v2(file.c_str(), &made, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            std::string msg = made ? sqlite3_errmsg(made) : "out of memory";
            sqlite3_close(made);
            throw EConnectionError("Cannot create " + file + ": " + msg);
        }
        try {
            Exec(made, "PRAGMA journal_mode=WAL", file);
            if (file == databasePath) {
                Exec(made,
                     "CREATE TABLE kl_procedures (name TEXT NOT NULL COLLATE NOCASE, kind TEXT NOT NULL, "
                     "params TEXT NOT NULL DEFAULT '', columns TEXT NOT NULL DEFAULT '', body TEXT NOT NULL "
                     "DEFAULT '', PRIMARY KEY (name, kind))",
                     "kl_procedures");
            }
        } catch (...) {
            sqlite3_close(made);
            throw;
        }
        sqlite3_close(made);
    }
}

// Removes a database's files and what SQLite keeps beside them.
void RemoveDatabase(const std::string& databasePath) {
    std::error_code ec;
    for (const std::string& file : FilesUnder(databasePath))
        fs::remove(file, ec);
}

// A name beside databasePath under which a database is made before it takes that name: both its
// files are made here, empty and new (a name another make took is passed over).
std::string ReserveMakingPath(const std::string& databasePath) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0;; ++attempt) {
        const std::string making = databasePath + ".making-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(serial.fetch_add(1, std::memory_order_relaxed));
        std::vector<std::string> made;
        int error = 0;
        for (const std::string& file : {making, AuxiliaryPath(making)}) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                error = errno;
                break;
            }
            ::close(fd); // a new file no connection holds: closing it takes no lock away
            made.push_back(file);
        }
        if (error == 0) return making;
        for (const std::string& file : made)
            fs::remove(file);
        if (error != EEXIST || attempt >= 100)
            throw EConnectionError("Cannot create " + databasePath + ": " + std::strerror(error));
    }
}

// Renames, undone in the reverse order when the step they belong to fails.
class Renames {
public:
    ~Renames() { Undo(); }

    // Renames from to to; false (with the error) when it cannot.
    bool Do(const std::string& from, const std::string& to, std::error_code& ec) {
        fs::rename(from, to, ec);
        if (ec) return false;
        done_.emplace_back(from, to);
        return true;
    }
    // Keeps what was renamed.
    void Keep() { done_.clear(); }
    // Puts back what was renamed; what cannot be put back is named in lost_.
    void Undo() noexcept {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
            std::error_code ec;
            fs::rename(it->second, it->first, ec);
            if (ec) lost_ += " " + it->first + " (left as " + it->second + ")";
        }
        done_.clear();
    }
    const std::string& Lost() const { return lost_; }

private:
    std::vector<std::pair<std::string, std::string>> done_;
    std::string lost_;
};

// Puts a made database (its connections closed) in place of any files of databasePath's name.
// What it replaces goes aside first, under the make's own name (making + ".old"): both files
// and the journal files beside them, which SQLite would otherwise read into the new database.
// Only once both new files have their names (and no stop was asked) is what went aside removed;
// when a rename fails (another user's file in a folder with the sticky bit, say) or a stop is
// asked, the new files go back under the make's name and what went aside is put back, so that the
// files of that name, the committed rows of their "-wal" files among them, are left as they were.
void PutInPlace(const std::string& making, const std::string& databasePath, StopRequested stop) {
    std::error_code ec;
    for (const std::string& file : {databasePath, AuxiliaryPath(databasePath)})
        if (fs::exists(fs::symlink_status(file, ec)) && !fs::is_regular_file(file, ec))
            throw EConnectionError("Cannot create " + databasePath + ": " + file + " is not a file");
    const std::vector<std::string> replaced = FilesUnder(databasePath), aside = FilesUnder(making + ".old");
    std::string failure;
    {
        Renames renames;
        const auto move = [&](const std::string& from, const std::string& to) {
            if (renames.Do(from, to, ec)) return true;
            failure = "Cannot create " + databasePath + ": " + from + " cannot be renamed to " + to + " (" +
                      ec.message() + ")";
            return false;
        };
        bool done = true;
        for (size_t i = 0; done && i < replaced.size(); ++i)
            if (fs::exists(fs::symlink_status(replaced[i], ec))) done = move(replaced[i], aside[i]);
        // The auxiliary file first: a main file that takes its name alone makes no database.
        done = done && move(AuxiliaryPath(making), AuxiliaryPath(databasePath)) && move(making, databasePath);
        if (done && stop != nullptr && stop()) {
            failure = "Cannot create " + databasePath + ": the make was stopped";
            done = false;
        }
        if (done) {
            renames.Keep();
        } else {
            renames.Undo();
            if (!renames.Lost().empty()) failure += "; these files could not be put back:" + renames.Lost();
        }
    }
    if (!failure.empty()) throw EConnectionError(failure);
    for (const std::string& file : aside)
        fs::remove(file, ec);
}

// Fails a make that was asked to stop.
void StopIfAsked(StopRequested stop) {
    if (stop != nullptr && stop()) throw EConnectionError("the make was stopped");
}

// Has a connection's statements fail when a stop is asked while they run (the engine asks every
// few thousand of its steps).
void StopStatementsIfAsked(sqlite3* db, StopRequested& stop) {
    if (stop == nullptr) return;
    sqlite3_progress_handler(
        db, 1000, [](void* asked) { return (*static_cast<StopRequested*>(asked))() ? 1 : 0; }, &stop);
}

// Applies the schema and the data folders to a database made empty.
void Make(const std::string& schemaFolder, const std::string& databasePath,
          const std::vector<std::string>& dataFolders, StopRequested stop) {
    const std::vector<fs::path> files = SqlFiles(schemaFolder);
    {
        Connection connection;
        connection.Params().kind = BackendKind::SQLite;
        connection.Params().initialFileName = databasePath;
        connection.Open();
        sqlite3* db = Handle(*connection.GetBackend());
        StopStatementsIfAsked(db, stop);
        Exec(db, "BEGIN", databasePath);
        try {
            for (const auto& file : files) {
                std::vector<std::string> blocks = Blocks(ReadFile(file));
                for (size_t i = 0; i < blocks.size(); ++i) {
                    StopIfAsked(stop);
                    ApplyBlock(db, blocks[i], file.filename().string() + " block " + std::to_string(i + 1));
                }
            }
            StopIfAsked(stop);
            Exec(db, "COMMIT", databasePath);
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        Exec(db, "PRAGMA main.wal_checkpoint(TRUNCATE)", databasePath);
        Exec(db, "PRAGMA aux.wal_checkpoint(TRUNCATE)", databasePath);
        connection.Close();
    }
    if (dataFolders.empty()) return;
    // A connection of its own: a connection registers the stored functions it finds when it opens,
    // and those the schema made are there only now.
    Connection connection;
    connection.Params().kind = BackendKind::SQLite;
    connection.Params().initialFileName = databasePath;
    connection.Open();
    StopStatementsIfAsked(Handle(*connection.GetBackend()), stop);
    for (const std::string& folder : dataFolders) {
        StopIfAsked(stop);
        ApplyDataFolder(connection, folder);
    }
    connection.Close();
}

} // namespace

void CreateEmptyDatabase(const std::string& databasePath) {
    RemoveDatabase(databasePath);
    MakeEmpty(databasePath);
}

void BuildDatabase(const std::string& schemaFolder, const std::string& databasePath,
                   const std::vector<std::string>& dataFolders, StopRequested stop) {
    const std::string making = ReserveMakingPath(databasePath);
    try {
        MakeEmpty(making);
        Make(schemaFolder, making, dataFolders, stop);
        StopIfAsked(stop);
        PutInPlace(making, databasePath, stop);
    } catch (...) {
        RemoveDatabase(making);
        throw;
    }
}

} // namespace data::sqlite
