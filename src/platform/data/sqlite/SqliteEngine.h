#pragma once
// The embedded engine's backend (private to this folder; everything else reaches it through
// SqliteBackend.h and data::Connection). Its sources:
//   SqliteEngine.cpp            the connection and its statements: open and close, transactions,
//                               the translation and statement caches, binding and running one
//                               statement, command time-outs and the wait for locks;
//   SqliteEngineProcedures.cpp  batches, and the procedures, table types and scalar functions
//                               whose bodies the database stores (table kl_procedures).
// It uses SqliteErrors (SQLite's failures in SQL Server's words) and SqliteValues (values and
// column kinds between SQLite and the dataset model); SqliteFunctions and SqliteArithmetic are
// SQL Server's functions and operators it registers on each connection.
#include "platform/data/Backend.h"
#include "platform/data/SqlParser.h"
#include "platform/data/sqlite/CallersTypes.h"
#include "platform/data/sqlite/Dialect.h"
#include "platform/data/sqlite/EngineMemory.h"
#include "platform/data/sqlite/FileWatch.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace data::sqlite {

// A T-SQL text made ready once (SqliteEngine.cpp caches them by text).
struct Plan {
    ParsedSql parsed;
    bool batch = false;
    std::string single;           // translated text of a single statement
    std::vector<BatchItem> items; // batch
    // A caller's single statement: the kinds of its result columns that are a conversion to a
    // character type (a text whatever it holds), where the statement's run declares none.
    std::vector<ColumnInfo> declared;
    // A caller's batch: those of each item's result, one list for each of items.
    std::vector<std::vector<ColumnInfo>> declaredOfItems;
    // A caller's text: the functions of SQL Server's it calls, registered on a connection when a
    // statement first calls them (SqliteFunctions.h, CallersFunctionBit).
    uint32_t callersFunctions = 0;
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

    // The translations of texts are kept for the whole process, at most kPlannedTexts of them of
    // kPlannedTextChars characters of text in all (all are let go when one more would pass either
    // bound); a text longer than kLongestPlannedText (a one-off list of thousands of codes) is
    // translated at each run and never kept.
    static constexpr size_t kPlannedTexts = 4096;
    static constexpr size_t kPlannedTextChars = size_t{4} << 20;
    static constexpr size_t kLongestPlannedText = size_t{1} << 20;
    // The characters of the texts whose translations are kept, for tests.
    static size_t PlannedTextChars();

    void Disconnect() noexcept override;

    bool Connected() const override { return db_ != nullptr; }

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }

    ExecResult Execute(const Command& command) override;

    ExecResult ExecuteProcedure(const ProcedureCall& call) override;

    // A full disk for tests: the page limit of both files lowered to their size, or set back.
    bool LimitGrowth(bool limited) override;

    // Every turn of a database is the turn of its folder (FolderTurn), which makes in that folder
    // take too: one key for every name.
    std::string TurnKey(const std::string& name) const override;
    std::unique_ptr<TurnHold> HoldTurn(const std::string& name) override;

    // Prepares every statement of a text without running it (schema checks).
    void Check(std::string_view text, bool translate);

    sqlite3* Db() const { return db_; }

    // Counts each statement the engine starts (SQLITE_TRACE_STMT), not the programs of the triggers
    // it fires.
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
        std::vector<ColumnInfo> declaredKinds; // what it pointed to then
        int reprepared = -1;                   // the engine's count of automatic re-preparations
        // A procedure's variables (lower-case names, in order) and the column each takes from
        // the last row (-1: none), then the return value's.
        std::vector<std::string> varKeys;
        std::vector<int> varColumns;
    };
    struct CachedStatement {
        sqlite3_stmt* st = nullptr;
        std::unique_ptr<StatementInfo> info;
        unsigned writes = 0; // the files it writes (kMainFile, kAuxFile)
        // Its memory is bounded by the database it works on (VACUUM, REINDEX, CREATE INDEX): it
        // runs whatever the memory cap.
        bool boundedByTheDatabase = false;
        int64_t bytes = 0; // the engine's memory it took when prepared
    };

    // RAII prepared statement: from the cache, or a private one when the cached one is busy.
    struct Prepared {
        sqlite3_stmt* st = nullptr;
        bool owned = false;
        StatementInfo* info = nullptr;     // the cached statement's (nullptr for a private one)
        CachedStatement* cached = nullptr; // the cache's entry (nullptr for a private one)
        unsigned writes = 0;               // the files it writes (kMainFile, kAuxFile)
        bool boundedByTheDatabase = false; // as the cache's entry says
        // BindAll bound every parameter for this run: the next run binds every one again, so the
        // values need not be cleared after it (a run that stopped binding clears them).
        bool allBound = false;
        Prepared() = default;
        Prepared(Prepared&& o) noexcept
            : st(o.st), owned(o.owned), info(o.info), cached(o.cached), writes(o.writes),
              boundedByTheDatabase(o.boundedByTheDatabase), allBound(o.allBound) {
            o.st = nullptr;
        }
        Prepared& operator=(Prepared&&) = delete;
        ~Prepared() {
            if (!st) return;
            if (owned) {
                sqlite3_finalize(st);
            } else {
                sqlite3_reset(st);
                if (!allBound) sqlite3_clear_bindings(st);
            }
        }
    };

    // What a command's owner keeps between runs of the same text (Command::kept): the text's plan,
    // where the value of each of its markers is, and its cached statement.
    struct KeptCommand {
        std::shared_ptr<const Plan> plan;
        uint64_t overrides = 0;         // the overrides' version the plan was looked up under
        const Params* params = nullptr; // the list the values were found in, at paramsVersion
        uint64_t paramsVersion = 0;
        bool callersText = false;  // the plan is one of a caller's text (Command::callersText)
        bool schemaScript = false; // and of a schema's data script (Command::schemaScript)
        std::vector<const rtl::Variant*> values;
        CachedStatement* statement = nullptr; // a single statement's entry in the cache, while
        uint64_t cacheGeneration = 0;         // the cache has dropped no entry since
    };

    // What a command may take, watched by the progress handler while it runs: its time (the
    // command time-out, when it has one) and the memory the engine takes for it on this thread
    // (the connection's cap; a statement whose memory is bounded by the database it works on runs
    // whatever the cap). Commands do not nest on one connection; a scope inside another keeps the
    // outer one's watch.
    struct Watch {
        SqliteEngine* self;
        bool outer;
        Watch(SqliteEngine* s, int seconds) : self(s), outer(!s->watching_) {
            if (!outer) return;
            self->watching_ = true;
            self->timed_ = seconds > 0;
            self->timeoutSeconds_ = seconds;
            if (self->timed_)
                self->deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            self->timedOut_ = false;
            self->overMemory_ = false;
            self->memoryAtStart_ = EngineMemoryOfThisThread();
            WatchStatementMemory(self->memoryCap_);
        }
        ~Watch() {
            if (!outer) return;
            self->watching_ = self->timed_ = false;
            EndStatementMemoryWatch();
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
    };

    static int Progress(void* ctx);

    // The authorizer of every statement after the connection's set-up: no ATTACH of a file (VACUUM
    // INTO attaches its target) or of a name the engine computes, no DETACH, no setting of a pragma
    // that switches off a protection, holds for the whole process or replaces the connection's wait
    // for a lock, no call of fts3_tokenizer (a pointer to code read or given as bytes).
    static int Authorize(void* ctx, int action, const char* first, const char* second, const char* database,
                         const char* trigger);

    // Fails when the database file (or its auxiliary file) was deleted or replaced since the
    // connection opened it: what the connection wrote would go to a file nobody reads again.
    // The files are compared with what the engine opened only when their watch saw a change on
    // the way to them (or cannot watch them).
    void CheckFileInPlace();

    // The files of a database, as bits of a mask: the database file and its auxiliary file.
    static constexpr unsigned kMainFile = 1;
    static constexpr unsigned kAuxFile = 2;
    static constexpr unsigned kEveryFile = kMainFile | kAuxFile;
    static unsigned FileBit(const char* schema);

    // The wait for a lock another connection holds: up to the lock time-out, as for another
    // process, unless the lock is one this very thread holds through another connection of this
    // program (waiting would wait for itself).
    static int BusyHandler(void* ctx, int count);

    // Whether another connection to the file, used by the calling thread, holds the write
    // transaction of one of the files the statement running here writes.
    bool OwnThreadHoldsWrite() const;

    // Records which files this connection's open transaction writes, and for which thread; run
    // after every statement and transaction command, failed ones too (a failure can end the
    // transaction).
    void UpdateWriteState();

    // Runs UpdateWriteState when the scope ends, however it ends.
    struct WriteStateGuard {
        SqliteEngine* self;
        ~WriteStateGuard() { self->UpdateWriteState(); }
    };

    // Sets the files the statement being stepped writes, and whether its memory is bounded by the
    // database, for the scope (statements nest: a procedure's body runs inside the call).
    struct Stepping {
        SqliteEngine* self;
        unsigned saved;
        bool savedBounded;
        Stepping(SqliteEngine* s, unsigned writes, bool bounded)
            : self(s), saved(s->stepping_), savedBounded(s->boundedByTheDatabase_) {
            s->stepping_ = writes;
            s->boundedByTheDatabase_ = bounded;
        }
        ~Stepping() {
            self->stepping_ = saved;
            self->boundedByTheDatabase_ = savedBounded;
        }
    };

    void CheckOpen() const;

    static std::string Quote(const std::string& s);

    void RunPlain(const std::string& sql);
    // Sets a connection up once its files are known to be a database of this system: WAL mode and
    // the other settings of both files, for a session's connect (whole) the indexes a database
    // made by an earlier version lacks and without the date triggers of the make before, the
    // authorizer, the stored functions.
    void SetUp(bool whole);

    Prepared Prepare(const std::string& sql);
    // The statement cache keeps at most kCachedStatements statements taking kCachedStatementBytes
    // of the engine's memory in all; a statement taking more than kLargestCachedStatement (a
    // one-off text naming thousands of codes) is prepared for its run and let go after it.
    static constexpr size_t kCachedStatements = 256;
    static constexpr int64_t kCachedStatementBytes = int64_t{16} << 20;
    static constexpr int64_t kLargestCachedStatement = int64_t{1} << 20;
    // Puts a prepared statement of the text, taking bytes, into the cache, which first drops its
    // idle statements when one more would pass either bound.
    CachedStatement& Cache(const std::string& sql, sqlite3_stmt* st, unsigned writes, int64_t bytes);
    // The statement a command's kept state names when it is still cached and free, else Prepare's
    // (then named there for the next run).
    Prepared Prepare(const std::string& sql, KeptCommand& kept);

    Values ResolveParams(const Plan& plan, const Params* params);

    // The command's kept state, filled first when it is empty, another connection's, or made
    // before the parameter list or the overrides changed; nullptr when the command keeps none.
    KeptCommand* Kept(const Command& command);

    // The statement's fixed description (private statements: worked out into scratch).
    const StatementInfo& Describe(const Prepared& p, const std::vector<ColumnInfo>* declared,
                                  std::optional<StatementInfo>& scratch);

    // Binds every parameter: ?N from values (NULL past them) and @x / :x / $x from vars.
    void BindAll(sqlite3_stmt* st, const StatementInfo& info, const Values& values, const Vars* vars);

    // Runs one translated statement. Rows go to result when it returns columns, or one by one
    // to reader when one is given and every column's kind is known before its values (the kind
    // of a column without one is decided from all its values, so those rows are read whole).
    // Registers on the connection the caller's functions a plan calls that it has not yet.
    void RegisterCallersFunctionsOf(const Plan& plan);
    void RunStatement(const std::string& sql, const Values& values, const Vars* vars, bool wantRows,
                      ExecResult& result, const std::vector<ColumnInfo>* declared,
                      RowReader* reader = nullptr, KeptCommand* kept = nullptr);
    void RunPrepared(Prepared& p, const std::string& sql, const Values& values, const Vars* vars,
                     bool wantRows, ExecResult& result, const std::vector<ColumnInfo>* declared,
                     RowReader* reader = nullptr);

    bool Required(sqlite3_stmt* st, int i);

    // Runs a statement without parameters or rows through the statement cache.
    void RunCached(const std::string& sql);

    // A savepoint around a batch or a procedure, so that a failure leaves nothing half-written.
    template <class F> void Atomically(F&& body) {
        Atomically([](const std::exception_ptr&) { return false; }, std::forward<F>(body));
    }
    // The same, where `keeps` tells of a failure of the body whether what the body wrote before it
    // stays: the savepoint is then released and the failure raised.
    template <class Keeps, class F> void Atomically(Keeps&& keeps, F&& body) {
        const bool opens = sqlite3_get_autocommit(db_) != 0; // the savepoint begins the transaction
        const std::string name = "kl_sp" + std::to_string(savepoints_ + 1);
        RunCached("SAVEPOINT " + name);
        ++savepoints_;
        std::exception_ptr failure;
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
        --savepoints_;
        EndSavepoint(name, opens, failure, failure && keeps(failure));
    }

    // Releases the savepoint of a body that succeeded (failure: nullptr) or whose failure keeps what
    // it wrote (`keep`, the failure then raised), or rolls back to the savepoint of one that failed
    // and raises its failure. When releasing or rolling back fails (a full disk can fail the release
    // that commits), what the body wrote must not stay: the transaction is rolled back when the
    // savepoint began it or could not be rolled back to, and the first failure is raised.
    void EndSavepoint(const std::string& name, bool opened, std::exception_ptr failure, bool keep = false);

    void DeclareTable(const std::string& variable, const std::string& typeName);

    // Prepares each statement of a caller's batch against the schema as it stands, running none, as
    // SQL Server compiles a batch before it runs it: a statement whose names or shape the schema
    // refuses (a column its table lacks, a row of another number of values) fails the batch (Fail)
    // with nothing of it run; one that names a table not there yet, or creates one that is there
    // already, is left to fail, or not, when it runs (SQL Server resolves those names then).
    void CompileCallersBatch(const Plan& plan);

    // Whether a statement's failure leaves the statements of a caller's batch before it written: SQL
    // Server's error of the statement does, while its transaction stays open; a refusal of what the
    // engine does not run as SQL Server runs it (accepted::IsRefusal, the authorizer's), a lost
    // connection or a transaction the engine rolled back leave nothing of the batch.
    bool KeepsStatementsBefore(const std::exception_ptr& failure) const;
    // The error number of a statement the authorizer refuses (Fail).
    static constexpr int kDeniedCode = 262;

    // callersText: the batch is a caller's text (its writes go through CallersWrite). A caller's batch
    // is compiled before any of it runs (CompileCallersBatch), and each of its statements is a
    // transaction of its own, as on SQL Server outside a transaction: a statement that fails with SQL
    // Server's error ends the batch, raising the error, and leaves the statements before it written;
    // a refusal of the engine's (KeepsStatementsBefore) leaves nothing of the batch. A batch of the
    // library's own is written whole or not at all. typed: the text is the one the typing made of it
    // (CallersTypes.h), whose assignments convert their values to their variables' types themselves.
    void RunBatch(const Plan& plan, const Values& values, bool wantRows, ExecResult& result,
                  bool callersText = false, bool typed = false);
    // The transaction a batch begins with BEGIN TRAN, as SQL Server counts it, run within the batch's
    // own: the outermost BEGIN sets a savepoint, a BEGIN within it adds to the count, the COMMIT that
    // ends the count releases the savepoint, a ROLLBACK (of the outermost name, when it names one)
    // rolls back to it and ends the count. A COMMIT or ROLLBACK without its BEGIN fails as SQL Server
    // fails it; a batch that ends with the transaction open rolls it back and fails (error 266).
    struct BatchTransaction {
        int count = 0;
        std::string name; // the outermost BEGIN's
    };
    void RunTransactionItem(const BatchItem& item, BatchTransaction& transaction);
    void RunExecItem(const BatchItem& item, const Values& values, Vars& vars,
                     const std::vector<std::string>& tables, ExecResult& result);
    // Rolls back what the batch wrote since its outermost BEGIN, when its transaction is open.
    void RollBackBatchTransaction(BatchTransaction& transaction);
    void EndBatchTransaction(BatchTransaction& transaction);

    // Runs a statement of a caller's text (translated): each value it writes stored as SQL Server
    // stores it (CallersWrite), and a table it creates with an IDENTITY column made to number its rows
    // (CallersTables.h) in one savepoint with the table.
    void RunCallersStatement(const std::string& sql, const Values& values, const Vars* vars, bool wantRows,
                             ExecResult& result, const std::vector<ColumnInfo>* declared,
                             RowReader* reader = nullptr, KeptCommand* kept = nullptr);
    // A caller's statement with each value it writes into a column stored as SQL Server stores it
    // in the column's type (Dialect.h, WithValuesStored); nothing when it writes no such column. The tables
    // and queries it names are described by preparing them, which runs nothing.
    std::optional<std::string> CallersWrite(const std::string& sql);
    // A caller's text typed (CallersTypes.h): the conversions SQL Server makes implicitly, and its
    // operators as the engine's text writes them, the columns' types read from the schema as it is now.
    types::TypedText CallersTyped(const std::string& text);
    // The columns of a query (an SQLite text), prepared and not run, with their declared types
    // (empty for an expression's); nothing when it does not prepare. What preparing leaves in the
    // authorizer's record is no statement's: it is kept as it was.
    struct DescribedColumn {
        std::string name, table, declared;
    };
    std::optional<std::vector<DescribedColumn>> DeclaredColumns(const std::string& query);

    void RunProcedure(const ProcDef& def, const std::vector<rtl::Variant>& args,
                      const std::vector<std::string>& tableArgs, Vars& vars, bool wantRows,
                      ExecResult& result);

    std::shared_ptr<ProcDef> FindProcedure(const std::string& rawName, char kind);

    std::shared_ptr<ProcDef> LoadProcedure(const std::string& name, char kind);

    // Splits an SQLite body into statements (by preparing each in turn). The statements prepared
    // are kept in the cache for the body's first run, once the connection's authorizer watches.
    std::vector<std::string> SplitBody(const std::string& body);

    void RegisterStoredFunctions();

    static void CallStoredFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

    // The statement's failure with SQL Server's text (SqliteErrors.h), or the command time-out.
    [[noreturn]] void Fail(int rc, const std::string& sql);

    std::string DatabaseName() const;

    sqlite3* db_ = nullptr;
    bool authorized_ = false;       // the authorizer watches every statement prepared
    uint64_t connectId_ = 0;        // unique in the process for each connect (KeptState::owner)
    uint32_t callersFunctions_ = 0; // the caller's functions registered on the connection (Plan)
    uint64_t cacheGeneration_ = 0;  // grows whenever the statement cache drops entries
    int64_t cacheBytes_ = 0;        // the engine's memory the cached statements took
    std::string path_;
    std::string canonicalPath_;            // the file path_ leads to, as SQLite names it (the registry's key)
    std::string turnKey_;                  // the key of its folder's turn (TurnKey)
    std::unique_ptr<FileWatch> fileWatch_; // the database file and its auxiliary file
    int lockTimeoutMs_ = 300000;
    // The files this connection's open transaction writes (0: none), and the thread that ran the
    // statement that made it so; read by the other connections' busy handlers.
    std::atomic<unsigned> writeFiles_{0};
    std::atomic<std::thread::id> writer_{};
    unsigned preparedWrites_ = 0;       // the files written by the statement being prepared (authorizer)
    unsigned stepping_ = kEveryFile;    // the files written by the statement being stepped (all: unknown)
    bool boundedByTheDatabase_ = false; // and its memory is bounded by the database (no cap)
    bool failedFast_ = false;
    std::string refused_;             // what the authorizer refused last
    const char* refusedBecause_ = ""; // and why
    bool watching_ = false;           // a command runs (Watch)
    bool timed_ = false;              // it has a time-out, at deadline_
    bool timedOut_ = false;           // the progress handler stopped it at its time-out
    int timeoutSeconds_ = 0;          // that time-out
    bool overMemory_ = false;         // or at the memory cap
    int64_t memoryCap_ = 0;           // bytes a command may take (0: no cap)
    int64_t memoryAtStart_ = 0;       // EngineMemoryOfThisThread when the command began
    std::chrono::steady_clock::time_point busyStart_;
    std::chrono::steady_clock::time_point deadline_;
    std::unordered_map<std::string, CachedStatement> cache_;
    std::map<std::string, std::shared_ptr<ProcDef>> procs_;
    std::unordered_map<std::string, std::shared_ptr<ProcDef>> calledProcs_; // by the name as a call wrote it
    std::map<std::string, bool> required_;
    std::vector<std::unique_ptr<FunctionContext>> functions_;
    int savepoints_ = 0;
    int64_t pageLimits_[2] = {0, 0}; // the files' page limits before LimitGrowth lowered them (0: not)
};

} // namespace data::sqlite
