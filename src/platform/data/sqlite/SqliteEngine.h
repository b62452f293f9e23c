#pragma once
// The embedded engine's backend (private to this folder; everything else reaches it through
// SqliteBackend.h and data::Connection). Its sources:
//   SqliteEngine.cpp            the connection and its statements: open and close, transactions,
//                               the translation and statement caches, binding and running one
//                               statement, command time-outs and the wait for locks;
//   SqliteEngineProcedures.cpp  batches, and the procedures, table types and scalar functions
//                               whose bodies the database stores (table kl_procedures).
// It uses SqliteErrors (SQLite's failures in SQL Server's words) and SqliteValues (values and
// column kinds between SQLite and the dataset model).
#include "platform/data/Backend.h"
#include "platform/data/SqlParser.h"
#include "platform/data/sqlite/Dialect.h"
#include "platform/data/sqlite/FileWatch.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace data::sqlite {

// A T-SQL text made ready once (SqliteEngine.cpp caches them by text).
struct Plan {
    ParsedSql parsed;
    bool batch = false;
    std::string single;           // translated text of a single statement
    std::vector<BatchItem> items; // batch
};

// A procedure, table type or scalar function stored in the database (SqliteEngineProcedures.cpp).
struct ProcParam {
    std::string name; // lower case, without "@"
    std::string type;
    bool output = false;
    bool table = false;
};

struct ProcDef {
    std::string name;
    char kind = 'P';
    std::vector<ProcParam> params;
    std::vector<ColumnInfo> columns;
    std::vector<std::string> statements; // body split into statements
    std::string body;
};

class SqliteEngine;

struct FunctionContext {
    SqliteEngine* backend;
    std::shared_ptr<ProcDef> def;
};

class SqliteEngine : public Backend {
public:
    ~SqliteEngine() override { Disconnect(); }

    BackendKind Kind() const override { return BackendKind::SQLite; }

    void Connect(const ConnectionParams& params) override;

    // The path of the auxiliary file of a database file.
    static std::string AuxiliaryPath(const std::string& databasePath);
    // The auxiliary file of a database that has none yet starts empty.
    static void CreateAuxiliaryFile(const std::string& path);

    void Disconnect() noexcept override;

    bool Connected() const override { return db_ != nullptr; }

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }

    ExecResult Execute(const Command& command) override;

    ExecResult ExecuteProcedure(const ProcedureCall& call) override;

    // Prepares every statement of a text without running it (schema checks).
    void Check(std::string_view text, bool translate);

    sqlite3* Db() const { return db_; }
    bool HoldsWriteTransaction() const { return writeTxn_.load(); }

    // Counts each statement the engine starts (SQLITE_TRACE_STMT).
    static int CountStatement(unsigned type, void* ctx, void* statement, void* text);

private:
    using Values = std::vector<const rtl::Variant*>;  // value of ?N at index N-1 (the caller's parameter)
    using Vars = std::map<std::string, rtl::Variant>; // lower-case names without "@"

    // What is fixed for a prepared statement, worked out at its first run and kept with it
    // while the engine does not prepare it again (a schema change) and the declared columns
    // it was worked out with are the same.
    struct StatementInfo {
        ColumnList columns;            // kinds from the declarations, sizes, required
        std::vector<bool> typed;       // the column's kind is known before its values
        bool allTyped = true;          // every column's is
        std::vector<std::string> keys; // lower-case name of parameter N+1 without its marker; "" for ?N
        const std::vector<ColumnInfo>* declared = nullptr;
        int reprepared = -1; // the engine's count of automatic re-preparations
        // A procedure's variables (lower-case names, in order) and the column each takes from
        // the last row (-1: none), then the return value's.
        std::vector<std::string> varKeys;
        std::vector<int> varColumns;
    };
    struct CachedStatement {
        sqlite3_stmt* st = nullptr;
        std::unique_ptr<StatementInfo> info;
    };

    // RAII prepared statement: from the cache, or a private one when the cached one is busy.
    struct Prepared {
        sqlite3_stmt* st = nullptr;
        bool owned = false;
        StatementInfo* info = nullptr; // the cached statement's (nullptr for a private one)
        Prepared() = default;
        Prepared(Prepared&& o) noexcept : st(o.st), owned(o.owned), info(o.info) { o.st = nullptr; }
        Prepared& operator=(Prepared&&) = delete;
        ~Prepared() {
            if (!st) return;
            if (owned) {
                sqlite3_finalize(st);
            } else {
                sqlite3_reset(st);
                sqlite3_clear_bindings(st);
            }
        }
    };

    // Command time-out through the progress handler.
    struct Deadline {
        SqliteEngine* self;
        bool active;
        Deadline(SqliteEngine* s, int seconds) : self(s), active(seconds > 0) {
            if (!active) return;
            self->deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            self->timedOut_ = false;
            sqlite3_progress_handler(self->db_, 10000, &SqliteEngine::Progress, self);
        }
        ~Deadline() {
            if (active) sqlite3_progress_handler(self->db_, 0, nullptr, nullptr);
        }
    };

    static int Progress(void* ctx);

    // The authorizer of every statement after the connection's set-up: no ATTACH of a file (VACUUM
    // INTO attaches its target), no DETACH, no setting of a pragma that switches off a protection.
    static int Authorize(void* ctx, int action, const char* first, const char* second, const char* database,
                         const char* trigger);

    // Fails when the database file (or its auxiliary file) was deleted or replaced since the
    // connection opened it: what the connection wrote would go to a file nobody reads again.
    // The files are compared with what the engine opened only when their watch saw a change on
    // the way to them (or cannot watch them).
    void CheckFileInPlace();

    static int BusyHandler(void* ctx, int count);

    bool SiblingHoldsWrite() const;

    void UpdateWriteState() { writeTxn_ = db_ && sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE; }

    void CheckOpen() const;

    static std::string Quote(const std::string& s);

    void RunPlain(const std::string& sql);

    Prepared Prepare(const std::string& sql);

    Values ResolveParams(const Plan& plan, const Params* params);

    // The statement's fixed description (private statements: worked out into scratch).
    const StatementInfo& Describe(const Prepared& p, const std::vector<ColumnInfo>* declared,
                                  StatementInfo& scratch);

    // Binds ?N from values and @x / :x / $x from vars.
    void BindAll(sqlite3_stmt* st, const StatementInfo& info, const Values& values, const Vars* vars);

    // Runs one translated statement. Rows go to result when it returns columns, or one by one
    // to reader when one is given and every column's kind is known before its values (the kind
    // of a column without one is decided from all its values, so those rows are read whole).
    void RunStatement(const std::string& sql, const Values& values, const Vars* vars, bool wantRows,
                      ExecResult& result, const std::vector<ColumnInfo>* declared,
                      RowReader* reader = nullptr);
    void RunPrepared(Prepared& p, const std::string& sql, const Values& values, const Vars* vars,
                     bool wantRows, ExecResult& result, const std::vector<ColumnInfo>* declared,
                     RowReader* reader = nullptr);

    bool Required(sqlite3_stmt* st, int i);

    // Runs a statement without parameters or rows through the statement cache.
    void RunCached(const std::string& sql);

    // A savepoint around a batch or a procedure, so that a failure leaves nothing half-written.
    template <class F> void Atomically(F&& body) {
        const std::string name = "kl_sp" + std::to_string(savepoints_ + 1);
        RunCached("SAVEPOINT " + name);
        ++savepoints_;
        try {
            body();
        } catch (...) {
            --savepoints_;
            for (const char* undo : {"ROLLBACK TO ", "RELEASE "}) {
                try {
                    RunCached(undo + name);
                } catch (const std::exception&) {
                    // The failure of the body is the one to report.
                }
            }
            throw;
        }
        --savepoints_;
        RunCached("RELEASE " + name);
    }

    void DeclareTable(const std::string& variable, const std::string& typeName);

    void RunBatch(const Plan& plan, const Values& values, bool wantRows, ExecResult& result);

    void RunProcedure(const ProcDef& def, const std::vector<rtl::Variant>& args,
                      const std::vector<std::string>& tableArgs, Vars& vars, bool wantRows,
                      ExecResult& result);

    std::shared_ptr<ProcDef> FindProcedure(const std::string& rawName, char kind);

    std::shared_ptr<ProcDef> LoadProcedure(const std::string& name, char kind);

    // Splits an SQLite body into statements (by preparing each in turn).
    std::vector<std::string> SplitBody(const std::string& body);

    void RegisterStoredFunctions();

    static void CallStoredFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

    // The statement's failure with SQL Server's text (SqliteErrors.h), or the command time-out.
    [[noreturn]] void Fail(int rc, const std::string& sql);

    std::string DatabaseName() const;

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string canonicalPath_;
    std::unique_ptr<FileWatch> fileWatch_; // the database file and its auxiliary file
    int lockTimeoutMs_ = 300000;
    std::atomic<bool> writeTxn_{false};
    bool failedFast_ = false;
    std::string refused_; // what the authorizer refused last
    bool timedOut_ = false;
    std::chrono::steady_clock::time_point busyStart_;
    std::chrono::steady_clock::time_point deadline_;
    std::unordered_map<std::string, CachedStatement> cache_;
    std::map<std::string, std::shared_ptr<ProcDef>> procs_;
    std::unordered_map<std::string, std::shared_ptr<ProcDef>> calledProcs_; // by the name as a call wrote it
    std::map<std::string, bool> required_;
    std::vector<std::unique_ptr<FunctionContext>> functions_;
    int savepoints_ = 0;
};

} // namespace data::sqlite
