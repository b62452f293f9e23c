#include "platform/data/sqlite/SqliteBackend.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlParser.h"
#include "platform/data/sqlite/Dialect.h"
#include "platform/data/sqlite/SqliteFunctions.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace data::sqlite {

namespace {

// ---------------------------------------------------------------- types

ColumnInfo TypeFromDeclaration(const std::string& name, const char* declared) {
    ColumnInfo c;
    c.name = name;
    if (!declared) return c;
    std::string d = rtl::UpperCase(declared);
    std::string base = rtl::Trim(d.substr(0, d.find('(')));
    int size = 0;
    size_t open = d.find('(');
    bool max = d.find("MAX") != std::string::npos;
    if (open != std::string::npos && !max) size = std::atoi(d.c_str() + open + 1);
    if (base == "NVARCHAR" || base == "NCHAR" || base == "SYSNAME") {
        c.type = max ? FieldType::WideMemo : FieldType::WideString;
        c.size = max ? 0 : (size ? size : 1);
    } else if (base == "VARCHAR" || base == "CHAR" || base == "CHARACTER" || base == "VARYING CHARACTER") {
        c.type = max ? FieldType::Memo : FieldType::String;
        c.size = max ? 0 : (size ? size : 1);
    } else if (base == "NTEXT") {
        c.type = FieldType::WideMemo;
    } else if (base == "TEXT" || base == "CLOB") {
        c.type = FieldType::Memo;
    } else if (base == "INT" || base == "INTEGER" || base == "MEDIUMINT") {
        c.type = FieldType::Integer;
    } else if (base == "SMALLINT") {
        c.type = FieldType::Smallint;
    } else if (base == "TINYINT") {
        c.type = FieldType::Word;
    } else if (base == "BIGINT") {
        c.type = FieldType::LargeInt;
    } else if (base == "BIT" || base == "BOOLEAN") {
        c.type = FieldType::Boolean;
    } else if (base == "FLOAT" || base == "REAL" || base == "DOUBLE" || base == "DOUBLE PRECISION" ||
               base == "DECIMAL" || base == "NUMERIC" || base == "MONEY" || base == "SMALLMONEY") {
        c.type = FieldType::Float;
    } else if (base == "DATETIME" || base == "SMALLDATETIME" || base == "DATE" || base == "DATETIME2") {
        c.type = FieldType::DateTime;
    } else if (base == "BLOB" || base == "VARBINARY" || base == "BINARY" || base == "IMAGE") {
        c.type = FieldType::Bytes;
    }
    return c;
}

rtl::Variant ReadRaw(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(st, i);
        return rtl::Variant(static_cast<int64_t>(v));
    }
    case SQLITE_FLOAT:
        return rtl::Variant(sqlite3_column_double(st, i));
    default: {
        const unsigned char* t = sqlite3_column_text(st, i);
        return rtl::Variant(
            std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i))));
    }
    }
}

// A raw value in the column's kind.
rtl::Variant Typed(const rtl::Variant& v, FieldType type) {
    if (v.IsNull()) return v;
    using K = rtl::Variant::Kind;
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
        if (v.kind() == K::String) {
            int64_t i;
            if (rtl::TryStrToInt64(v.AsString(), i)) return rtl::Variant(static_cast<int32_t>(i));
            return v;
        }
        if (v.kind() == K::Double) return rtl::Variant(static_cast<int32_t>(v.AsFloat()));
        return rtl::Variant(static_cast<int32_t>(v.AsInt64()));
    case FieldType::LargeInt:
        if (v.kind() == K::String) return v;
        return rtl::Variant(v.AsInt64());
    case FieldType::Float:
    case FieldType::Currency:
        if (v.kind() == K::String) {
            double d;
            if (rtl::TryStrToFloat(v.AsString(), d)) return rtl::Variant(d);
            return v;
        }
        return rtl::Variant(v.AsFloat());
    case FieldType::Boolean:
        if (v.kind() == K::String) return v;
        return rtl::Variant(v.AsInt64() != 0);
    case FieldType::DateTime:
        if (v.kind() == K::String) {
            try {
                return rtl::Variant::FromDate(rtl::IsoToDateTime(rtl::Trim(v.AsString())));
            } catch (const rtl::EConvertError&) {
                return v;
            }
        }
        return rtl::Variant::FromDate(v.AsFloat());
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
        if (v.kind() == K::Double) return rtl::Variant(v.AsString());
        if (v.kind() != K::String) return rtl::Variant(v.AsString());
        return v;
    default:
        return v;
    }
}

// Decides the kind of a column that has no declared type from its values.
void InferColumn(ColumnInfo& column, std::vector<Row>& rows, size_t c) {
    using K = rtl::Variant::Kind;
    bool anyText = false, anyDouble = false, anyInt = false, allDates = true, big = false;
    for (const auto& row : rows) {
        const rtl::Variant& v = row[c];
        if (v.IsNull()) continue;
        if (v.kind() == K::String) {
            anyText = true;
            if (!LooksLikeCanonicalDate(v.AsString())) allDates = false;
        } else if (v.kind() == K::Double) {
            anyDouble = true;
        } else {
            anyInt = true;
            int64_t i = v.AsInt64();
            if (i > INT32_MAX || i < INT32_MIN) big = true;
        }
    }
    if (anyText)
        column.type = allDates && !anyDouble && !anyInt ? FieldType::DateTime : FieldType::String;
    else if (anyDouble)
        column.type = FieldType::Float;
    else if (anyInt)
        column.type = big ? FieldType::LargeInt : FieldType::Integer;
    else
        column.type = FieldType::Unknown; // no value tells: any persistent field may read it
    if (column.type == FieldType::String) {
        size_t longest = 1;
        for (auto& row : rows) {
            if (!row[c].IsNull() && row[c].kind() != K::String) row[c] = rtl::Variant(row[c].AsString());
            if (!row[c].IsNull()) longest = std::max(longest, row[c].AsString().size());
        }
        column.size = static_cast<int>(longest);
        return;
    }
    for (auto& row : rows)
        row[c] = Typed(row[c], column.type);
}

// ---------------------------------------------------------------- registry of open backends

class SqliteBackend;

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::multimap<std::string, SqliteBackend*>& Registry() {
    static std::multimap<std::string, SqliteBackend*> map;
    return map;
}

// ---------------------------------------------------------------- translation cache

struct Plan {
    ParsedSql parsed;
    bool batch = false;
    std::string single;           // translated text of a single statement
    std::vector<BatchItem> items; // batch
};

std::mutex& PlanMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<std::string, std::shared_ptr<const Plan>>& Plans() {
    static std::unordered_map<std::string, std::shared_ptr<const Plan>> map;
    return map;
}

bool NeedsBatch(const std::string& text) {
    std::string t = rtl::UpperCase(rtl::TrimLeft(text));
    auto starts = [&](const char* w) {
        size_t n = std::strlen(w);
        return t.compare(0, n, w) == 0 && (t.size() == n || !std::isalnum(static_cast<unsigned char>(t[n])));
    };
    if (starts("DECLARE") || starts("SET") || starts("EXEC") || starts("EXECUTE")) return true;
    // A ";" followed by more text outside quotes.
    bool quote = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') quote = !quote;
        if (!quote && text[i] == ';' && !rtl::Trim(std::string_view(text).substr(i + 1)).empty()) return true;
    }
    return false;
}

uint64_t& PlansVersion() {
    static uint64_t version = 0;
    return version;
}

std::shared_ptr<const Plan> GetPlan(const std::string& text) {
    {
        std::lock_guard lock(PlanMutex());
        if (PlansVersion() != OverridesVersion()) { // an override registered since: translate again
            Plans().clear();
            PlansVersion() = OverridesVersion();
        }
        auto it = Plans().find(text);
        if (it != Plans().end()) return it->second;
    }
    auto plan = std::make_shared<Plan>();
    const std::string* over = FindOverride(text);
    plan->parsed = ParseSql(over ? *over : text);
    if (NeedsBatch(plan->parsed.numbered)) {
        plan->batch = true;
        plan->items = SplitBatch(plan->parsed.numbered);
    } else {
        plan->single = TranslateStatement(plan->parsed.numbered);
    }
    std::lock_guard lock(PlanMutex());
    if (Plans().size() > 4096) Plans().clear();
    Plans()[text] = plan;
    return plan;
}

// ---------------------------------------------------------------- procedures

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

// "@a varchar(20), @b int OUTPUT" -> parameters.
std::vector<ProcParam> ParseParamList(const std::string& text) {
    std::vector<ProcParam> out;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '(') ++depth;
        if (i < text.size() && text[i] == ')') --depth;
        if (i == text.size() || (depth == 0 && text[i] == ',')) {
            std::string item = rtl::Trim(std::string_view(text).substr(start, i - start));
            start = i + 1;
            if (item.empty()) continue;
            ProcParam p;
            size_t sp = item.find_first_of(" \t");
            std::string name = item.substr(0, sp);
            if (!name.empty() && name[0] == '@') name.erase(0, 1);
            p.name = rtl::LowerCase(name);
            std::string rest = sp == std::string::npos ? "" : rtl::Trim(std::string_view(item).substr(sp));
            std::string upper = rtl::UpperCase(rest);
            for (const char* kw : {" OUTPUT", " OUT", " READONLY"}) {
                size_t n = std::strlen(kw);
                if (upper.size() >= n && upper.compare(upper.size() - n, n, kw) == 0) {
                    if (std::string(kw) != " READONLY") p.output = true;
                    rest = rtl::Trim(std::string_view(rest).substr(0, rest.size() - n));
                    upper = rtl::UpperCase(rest);
                }
            }
            p.type = rest;
            p.table = !rest.empty() && IsTableVariableType(rest);
            out.push_back(p);
        }
    }
    return out;
}

std::vector<ColumnInfo> ParseColumnList(const std::string& text) {
    std::vector<ColumnInfo> out;
    for (const auto& p : ParseParamList(text)) {
        // Names in the column list keep their spelling.
        out.push_back(TypeFromDeclaration(p.name, p.type.c_str()));
    }
    // Restore the original spelling of names.
    size_t k = 0;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size() && k < out.size(); ++i) {
        if (i < text.size() && text[i] == '(') ++depth;
        if (i < text.size() && text[i] == ')') --depth;
        if (i == text.size() || (depth == 0 && text[i] == ',')) {
            std::string item = rtl::Trim(std::string_view(text).substr(start, i - start));
            start = i + 1;
            if (item.empty()) continue;
            std::string name = item.substr(0, item.find_first_of(" \t"));
            if (!name.empty() && name[0] == '@') name.erase(0, 1);
            out[k++].name = name;
        }
    }
    return out;
}

struct FunctionContext {
    SqliteBackend* backend;
    std::shared_ptr<ProcDef> def;
};

// ---------------------------------------------------------------- the backend

class SqliteBackend : public Backend {
public:
    ~SqliteBackend() override { Disconnect(); }

    BackendKind Kind() const override { return BackendKind::SQLite; }

    void Connect(const ConnectionParams& params) override {
        Disconnect();
        path_ = params.initialFileName;
        if (path_.empty()) throw EConnectionError("No database file given for the embedded database");
        lockTimeoutMs_ = params.lockTimeout < 0 ? 0 : params.lockTimeout;
        if (!std::filesystem::exists(path_))
            throw EConnectionError(
                "Cannot open database \"" + path_ + "\" requested by the login. The login failed.", 4060);
        CreateAuxiliaryFile(AuxiliaryPath(path_));
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw EConnectionError("Cannot open database \"" + path_ + "\": " + msg, 4060);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, &SqliteBackend::BusyHandler, this);
        RegisterFunctions(db_);
        try {
            RunPlain("PRAGMA journal_mode=WAL");
            RunPlain("PRAGMA foreign_keys=ON");
            RunPlain("PRAGMA synchronous=NORMAL");
            RunPlain("ATTACH DATABASE " + Quote(AuxiliaryPath(path_)) + " AS aux");
            RunPlain("PRAGMA aux.journal_mode=WAL");
            RunPlain("PRAGMA aux.synchronous=NORMAL");
            RegisterStoredFunctions();
        } catch (...) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
        canonicalPath_ = std::filesystem::weakly_canonical(path_).string();
        std::lock_guard lock(RegistryMutex());
        Registry().emplace(canonicalPath_, this);
    }

    // The auxiliary file of a database that has none yet starts empty.
    static void CreateAuxiliaryFile(const std::string& path) {
        if (std::filesystem::exists(path)) return;
        sqlite3* aux = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &aux, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) sqlite3_exec(aux, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        std::string msg = aux ? sqlite3_errmsg(aux) : "out of memory";
        sqlite3_close(aux);
        if (rc != SQLITE_OK)
            throw EConnectionError("Cannot create the auxiliary database \"" + path + "\": " + msg);
    }

    void Disconnect() noexcept override {
        if (!db_) return;
        {
            std::lock_guard lock(RegistryMutex());
            auto range = Registry().equal_range(canonicalPath_);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == this) {
                    Registry().erase(it);
                    break;
                }
        }
        for (auto& [text, st] : cache_)
            sqlite3_finalize(st);
        cache_.clear();
        procs_.clear();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        functions_.clear();
        required_.clear();
        writeTxn_ = false;
    }

    bool Connected() const override { return db_ != nullptr; }

    void StartTransaction() override {
        CheckOpen();
        RunPlain("BEGIN DEFERRED");
    }
    void Commit() override {
        CheckOpen();
        if (sqlite3_get_autocommit(db_))
            throw EDatabaseError("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                                 3902);
        RunPlain("COMMIT");
        UpdateWriteState();
    }
    void Rollback() override {
        CheckOpen();
        if (sqlite3_get_autocommit(db_))
            throw EDatabaseError("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                                 3903);
        RunPlain("ROLLBACK");
        UpdateWriteState();
    }
    bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }

    ExecResult Execute(const Command& command) override {
        CheckOpen();
        auto plan = GetPlan(command.text);
        Values values = ResolveParams(*plan, command.params);
        Deadline deadline(this, command.timeoutSeconds);
        ExecResult result;
        if (!plan->batch) {
            RunStatement(plan->single, values, nullptr, command.wantRows, result, nullptr);
        } else {
            RunBatch(*plan, values, command.wantRows, result);
        }
        UpdateWriteState();
        return result;
    }

    ExecResult ExecuteProcedure(const ProcedureCall& call) override {
        CheckOpen();
        std::string name = call.name;
        size_t dot = name.rfind('.');
        if (dot != std::string::npos) name = name.substr(dot + 1);
        if (name.size() >= 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
        auto def = FindProcedure(name, 'P');
        std::vector<rtl::Variant> args;
        std::vector<std::string> tableArgs;
        for (Param* p : call.arguments) {
            args.push_back(p->Value());
            tableArgs.emplace_back();
        }
        Deadline deadline(this, call.timeoutSeconds);
        Vars vars;
        ExecResult result;
        RunProcedure(*def, args, tableArgs, vars, call.wantRows, result);
        for (size_t i = 0; i < call.arguments.size() && i < def->params.size(); ++i) {
            Param* p = call.arguments[i];
            if (p->GetParamType() == ParamType::Output || p->GetParamType() == ParamType::InputOutput)
                p->SetOutputValue(
                    Typed(vars[def->params[i].name],
                          p->DataType() == FieldType::Unknown || p->DataType() == FieldType::Variant
                              ? TypeFromDeclaration("", def->params[i].type.c_str()).type
                              : p->DataType()));
        }
        if (call.result) {
            auto it = vars.find("return_value");
            call.result->SetOutputValue(it == vars.end() || it->second.IsNull()
                                            ? rtl::Variant(int32_t{0})
                                            : Typed(it->second, FieldType::Integer));
        }
        UpdateWriteState();
        return result;
    }

    // Prepares every statement of a text without running it (schema checks).
    void Check(std::string_view text, bool translate) {
        CheckOpen();
        auto plan = GetPlan(std::string(text));
        RunPlain("SAVEPOINT kl_check");
        try {
            if (!translate) {
                // An SQLite text: markers numbered, nothing rewritten.
                const char* tail = plan->parsed.numbered.c_str();
                while (tail && *tail) {
                    sqlite3_stmt* st = nullptr;
                    int rc = sqlite3_prepare_v2(db_, tail, -1, &st, &tail);
                    sqlite3_finalize(st);
                    if (rc != SQLITE_OK) Fail(rc, plan->parsed.numbered);
                }
            } else if (!plan->batch) {
                Prepared p = Prepare(plan->single);
            } else {
                for (const auto& item : plan->items) {
                    if (item.kind == BatchItem::Kind::Declare) {
                        if (IsTableVariableType(item.typeName)) DeclareTable(item.variable, item.typeName);
                    } else if (item.kind == BatchItem::Kind::Sql) {
                        Prepared p = Prepare(item.text);
                    } else if (item.kind == BatchItem::Kind::Exec) {
                        auto def = FindProcedure(item.procedure, 'P');
                        if (item.arguments.size() > def->params.size())
                            throw EDatabaseError("Procedure or function " + item.procedure +
                                                     " has too many arguments specified.",
                                                 8144);
                    }
                }
            }
        } catch (...) {
            RunPlain("ROLLBACK TO kl_check");
            RunPlain("RELEASE kl_check");
            throw;
        }
        RunPlain("ROLLBACK TO kl_check");
        RunPlain("RELEASE kl_check");
    }

    sqlite3* Db() const { return db_; }
    bool HoldsWriteTransaction() const { return writeTxn_.load(); }

private:
    using Values = std::vector<rtl::Variant>;         // value of ?N at index N-1
    using Vars = std::map<std::string, rtl::Variant>; // lower-case names without "@"

    // RAII prepared statement: from the cache, or a private one when the cached one is busy.
    struct Prepared {
        sqlite3_stmt* st = nullptr;
        bool owned = false;
        Prepared() = default;
        Prepared(Prepared&& o) noexcept : st(o.st), owned(o.owned) { o.st = nullptr; }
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
        SqliteBackend* self;
        bool active;
        Deadline(SqliteBackend* s, int seconds) : self(s), active(seconds > 0) {
            if (!active) return;
            self->deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            self->timedOut_ = false;
            sqlite3_progress_handler(self->db_, 10000, &SqliteBackend::Progress, self);
        }
        ~Deadline() {
            if (active) sqlite3_progress_handler(self->db_, 0, nullptr, nullptr);
        }
    };

    static int Progress(void* ctx) {
        auto* self = static_cast<SqliteBackend*>(ctx);
        if (std::chrono::steady_clock::now() > self->deadline_) {
            self->timedOut_ = true;
            return 1;
        }
        return 0;
    }

    static int BusyHandler(void* ctx, int count) {
        auto* self = static_cast<SqliteBackend*>(ctx);
        if (count == 0) {
            self->busyStart_ = std::chrono::steady_clock::now();
            self->failedFast_ = false;
        }
        if (self->SiblingHoldsWrite()) {
            // Waiting would wait for a transaction of this very program, which
            // may be on the caller's own thread: fail now.
            self->failedFast_ = true;
            return 0;
        }
        auto waited = std::chrono::steady_clock::now() - self->busyStart_;
        if (waited >= std::chrono::milliseconds(self->lockTimeoutMs_)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(count < 10 ? 1 : 10));
        return 1;
    }

    bool SiblingHoldsWrite() const {
        std::lock_guard lock(RegistryMutex());
        auto range = Registry().equal_range(canonicalPath_);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second != this && it->second->HoldsWriteTransaction()) return true;
        return false;
    }

    void UpdateWriteState() { writeTxn_ = db_ && sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE; }

    void CheckOpen() const {
        if (!db_)
            throw EConnectionError("Communication link failure: the connection to the database is closed");
    }

    static std::string Quote(const std::string& s) {
        std::string out = "'";
        for (char c : s) {
            if (c == '\'') out += '\'';
            out += c;
        }
        return out + "'";
    }

    void RunPlain(const std::string& sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        if (err) sqlite3_free(err);
        if (rc != SQLITE_OK) Fail(rc, sql);
    }

    Prepared Prepare(const std::string& sql) {
        Prepared p;
        auto it = cache_.find(sql);
        if (it != cache_.end() && !sqlite3_stmt_busy(it->second)) {
            p.st = it->second;
            return p;
        }
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            Fail(rc, sql);
        }
        if (!st) throw EDatabaseError("Incorrect syntax near the end of the statement.", 102);
        if (it == cache_.end()) {
            if (cache_.size() >= 256) {
                for (auto& [t, s] : cache_)
                    if (!sqlite3_stmt_busy(s)) sqlite3_finalize(s);
                cache_.clear();
            }
            cache_.emplace(sql, st);
            p.st = st;
        } else {
            p.st = st;
            p.owned = true;
        }
        return p;
    }

    static void Bind(sqlite3_stmt* st, int index, const rtl::Variant& v) {
        using K = rtl::Variant::Kind;
        switch (v.kind()) {
        case K::Null:
            sqlite3_bind_null(st, index);
            break;
        case K::Integer:
        case K::Int64:
            sqlite3_bind_int64(st, index, v.AsInt64());
            break;
        case K::Boolean:
            sqlite3_bind_int(st, index, v.AsBoolean() ? 1 : 0);
            break;
        case K::Double:
        case K::Currency:
            sqlite3_bind_double(st, index, v.AsFloat());
            break;
        case K::Date: {
            std::string s = CanonicalDate(v.AsDateTime());
            sqlite3_bind_text(st, index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case K::String: {
            std::string s = v.AsString();
            sqlite3_bind_text(st, index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }

    Values ResolveParams(const Plan& plan, const Params* params) {
        Values values;
        for (const auto& name : plan.parsed.names) {
            Param* p = params ? params->FindParam(name) : nullptr;
            if (!p) throw EDatabaseError("Must declare the scalar variable \"@" + name + "\".", 137);
            values.push_back(p->Value());
        }
        return values;
    }

    // Binds ?N from values and @x / :x / $x from vars.
    void BindAll(sqlite3_stmt* st, const Values& values, const Vars* vars) {
        int n = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= n; ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            if (!name || name[0] == '?') {
                if (static_cast<size_t>(i) <= values.size()) Bind(st, i, values[static_cast<size_t>(i) - 1]);
                continue;
            }
            std::string key = rtl::LowerCase(name + 1);
            if (vars) {
                auto it = vars->find(key);
                if (it != vars->end()) {
                    Bind(st, i, it->second);
                    continue;
                }
            }
            throw EDatabaseError(std::string("Must declare the scalar variable \"@") + (name + 1) + "\".",
                                 137);
        }
    }

    // Runs one translated statement. Rows go to result when it returns columns.
    void RunStatement(const std::string& sql, const Values& values, const Vars* vars, bool wantRows,
                      ExecResult& result, const std::vector<ColumnInfo>* declared) {
        Prepared p = Prepare(sql);
        BindAll(p.st, values, vars);
        int columns = sqlite3_column_count(p.st);
        ResultSet rs;
        std::vector<bool> typed;
        if (columns > 0) {
            for (int i = 0; i < columns; ++i) {
                ColumnInfo c =
                    TypeFromDeclaration(sqlite3_column_name(p.st, i), sqlite3_column_decltype(p.st, i));
                if (declared)
                    for (const auto& d : *declared)
                        if (rtl::SameText(d.name, c.name) && d.type != FieldType::Unknown)
                            c = ColumnInfo{c.name, d.type, d.size, false};
                c.required = Required(p.st, i);
                typed.push_back(c.type != FieldType::Unknown);
                rs.columns.push_back(c);
            }
        }
        int rc;
        while ((rc = sqlite3_step(p.st)) == SQLITE_ROW) {
            if (!wantRows && !vars) continue;
            Row row;
            row.reserve(static_cast<size_t>(columns));
            for (int i = 0; i < columns; ++i) {
                rtl::Variant v = ReadRaw(p.st, i);
                row.push_back(
                    typed[static_cast<size_t>(i)] ? Typed(v, rs.columns[static_cast<size_t>(i)].type) : v);
            }
            rs.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) Fail(rc, sql);
        if (columns > 0) {
            for (size_t i = 0; i < rs.columns.size(); ++i)
                if (!typed[i]) InferColumn(rs.columns[i], rs.rows, i);
            result.hasRows = true;
            result.rows = std::move(rs);
        } else if (!sqlite3_stmt_readonly(p.st)) {
            result.rowsAffected = sqlite3_changes64(db_);
        }
    }

    bool Required(sqlite3_stmt* st, int i) {
        const char* table = sqlite3_column_table_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        const char* dbName = sqlite3_column_database_name(st, i);
        if (!table || !origin) return false;
        std::string key = std::string(dbName ? dbName : "") + "." + table + "." + origin;
        auto it = required_.find(key);
        if (it != required_.end()) return it->second;
        int notNull = 0, primaryKey = 0, autoInc = 0;
        const char* type = nullptr;
        const char* coll = nullptr;
        sqlite3_table_column_metadata(db_, dbName, table, origin, &type, &coll, &notNull, &primaryKey,
                                      &autoInc);
        required_[key] = notNull != 0;
        return notNull != 0;
    }

    // A savepoint around a batch or a procedure, so that a failure leaves nothing half-written.
    template <class F> void Atomically(F&& body) {
        std::string name = "kl_sp" + std::to_string(++savepoints_);
        RunPlain("SAVEPOINT " + name);
        try {
            body();
        } catch (...) {
            char* err = nullptr;
            sqlite3_exec(db_, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, &err);
            sqlite3_free(err);
            sqlite3_exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, &err);
            sqlite3_free(err);
            --savepoints_;
            throw;
        }
        RunPlain("RELEASE " + name);
        --savepoints_;
    }

    void DeclareTable(const std::string& variable, const std::string& typeName) {
        auto type = FindProcedure(typeName, 'T');
        RunPlain("DROP TABLE IF EXISTS temp.\"" + variable + "\"");
        RunPlain("CREATE TEMP TABLE \"" + variable + "\" (" + type->body + ")");
    }

    void RunBatch(const Plan& plan, const Values& values, bool wantRows, ExecResult& result) {
        std::vector<std::string> tables;
        Vars vars;
        auto drop = [&] {
            for (const auto& t : tables) {
                char* err = nullptr;
                sqlite3_exec(db_, ("DROP TABLE IF EXISTS temp.\"" + t + "\"").c_str(), nullptr, nullptr,
                             &err);
                sqlite3_free(err);
            }
        };
        try {
            Atomically([&] {
                for (const auto& item : plan.items) {
                    switch (item.kind) {
                    case BatchItem::Kind::SetOption:
                        break;
                    case BatchItem::Kind::Declare:
                        if (IsTableVariableType(item.typeName)) {
                            DeclareTable(item.variable, item.typeName);
                            tables.push_back(item.variable);
                        } else {
                            vars[rtl::LowerCase(item.variable.substr(1))] = rtl::Variant();
                        }
                        break;
                    case BatchItem::Kind::Sql: {
                        ExecResult r;
                        RunStatement(item.text, values, &vars, true, r, nullptr);
                        if (!item.variable.empty()) {
                            vars[rtl::LowerCase(item.variable.substr(1))] =
                                r.rows.rows.empty() ? rtl::Variant() : r.rows.rows.back()[0];
                        } else if (r.hasRows) {
                            result.hasRows = true;
                            result.rows = std::move(r.rows);
                        } else {
                            result.rowsAffected = r.rowsAffected;
                        }
                        break;
                    }
                    case BatchItem::Kind::Exec: {
                        auto def = FindProcedure(item.procedure, 'P');
                        std::vector<rtl::Variant> args;
                        std::vector<std::string> tableArgs;
                        for (const auto& a : item.arguments) {
                            std::string arg = rtl::Trim(a);
                            std::string upper = rtl::UpperCase(arg);
                            if (upper.size() > 7 && upper.compare(upper.size() - 7, 7, " OUTPUT") == 0)
                                arg = rtl::Trim(std::string_view(arg).substr(0, arg.size() - 7));
                            if (arg.size() > 2 && arg[0] == '"' && arg[1] == '@') { // table variable
                                args.emplace_back();
                                tableArgs.push_back(arg.substr(1, arg.size() - 2));
                            } else if (!arg.empty() && arg[0] == '@' &&
                                       std::find(tables.begin(), tables.end(), arg) != tables.end()) {
                                args.emplace_back();
                                tableArgs.push_back(arg);
                            } else {
                                ExecResult r;
                                RunStatement("SELECT " + arg, values, &vars, true, r, nullptr);
                                args.push_back(r.rows.rows.empty() ? rtl::Variant() : r.rows.rows[0][0]);
                                tableArgs.emplace_back();
                            }
                        }
                        Vars procVars;
                        ExecResult r;
                        RunProcedure(*def, args, tableArgs, procVars, true, r);
                        if (r.hasRows) {
                            result.hasRows = true;
                            result.rows = std::move(r.rows);
                        }
                        break;
                    }
                    }
                }
            });
        } catch (...) {
            drop();
            throw;
        }
        drop();
        (void)wantRows;
    }

    void RunProcedure(const ProcDef& def, const std::vector<rtl::Variant>& args,
                      const std::vector<std::string>& tableArgs, Vars& vars, bool wantRows,
                      ExecResult& result) {
        if (args.size() > def.params.size())
            throw EDatabaseError("Procedure or function " + def.name + " has too many arguments specified.",
                                 8144);
        std::vector<std::string> views;
        for (size_t i = 0; i < def.params.size(); ++i) {
            const ProcParam& p = def.params[i];
            vars[p.name] = i < args.size() ? args[i] : rtl::Variant();
            if (p.table) {
                std::string source = i < tableArgs.size() ? tableArgs[i] : "";
                std::string target = "@" + p.name;
                if (source.empty()) {
                    DeclareTable(target, p.type);
                    views.push_back("TABLE:" + target);
                } else if (!rtl::SameText(source, target)) {
                    RunPlain("DROP VIEW IF EXISTS temp.\"" + target + "\"");
                    RunPlain("CREATE TEMP VIEW \"" + target + "\" AS SELECT * FROM \"" + source + "\"");
                    views.push_back("VIEW:" + target);
                }
            }
        }
        auto cleanup = [&] {
            for (const auto& v : views) {
                bool table = v.rfind("TABLE:", 0) == 0;
                std::string name = v.substr(v.find(':') + 1);
                std::string sql =
                    std::string("DROP ") + (table ? "TABLE" : "VIEW") + " IF EXISTS temp.\"" + name + "\"";
                char* err = nullptr;
                sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
                sqlite3_free(err);
            }
        };
        try {
            Atomically([&] {
                for (const auto& sql : def.statements) {
                    ExecResult r;
                    RunStatement(sql, {}, &vars, true, r, &def.columns);
                    if (!r.hasRows) continue;
                    if (!r.rows.rows.empty()) {
                        // In-out parameters take the same-named columns of the last row.
                        const Row& last = r.rows.rows.back();
                        for (size_t c = 0; c < r.rows.columns.size(); ++c) {
                            std::string key = rtl::LowerCase(r.rows.columns[c].name);
                            if (!key.empty() && key[0] == '@') key.erase(0, 1);
                            auto it = vars.find(key);
                            if (it != vars.end() || key == "return_value") vars[key] = last[c];
                        }
                    }
                    result.hasRows = true;
                    result.rows = std::move(r.rows);
                }
            });
        } catch (...) {
            cleanup();
            throw;
        }
        cleanup();
        if (!wantRows) {
            result.rows.rows.clear();
        } else if (!result.hasRows && !def.columns.empty()) {
            result.hasRows = true;
            result.rows.columns = def.columns;
        }
    }

    std::shared_ptr<ProcDef> FindProcedure(const std::string& rawName, char kind) {
        std::string name = rawName;
        size_t dot = name.rfind('.');
        if (dot != std::string::npos) name = name.substr(dot + 1);
        std::string key = std::string(1, kind) + rtl::LowerCase(name);
        auto it = procs_.find(key);
        if (it != procs_.end()) return it->second;
        auto def = LoadProcedure(name, kind);
        if (!def) {
            if (kind == 'T')
                throw EDatabaseError("Column, parameter, or variable: Cannot find data type " + name + ".",
                                     2715);
            throw EDatabaseError("Could not find stored procedure '" + name + "'.", 2812);
        }
        procs_[key] = def;
        return def;
    }

    std::shared_ptr<ProcDef> LoadProcedure(const std::string& name, char kind) {
        sqlite3_stmt* st = nullptr;
        const char* sql =
            "SELECT name, params, columns, body FROM kl_procedures WHERE name = ?1 AND kind = ?2";
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr; // no registry in this database
        }
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        char k[2] = {kind, 0};
        sqlite3_bind_text(st, 2, k, -1, SQLITE_TRANSIENT);
        std::shared_ptr<ProcDef> def;
        if (sqlite3_step(st) == SQLITE_ROW) {
            def = std::make_shared<ProcDef>();
            auto text = [&](int i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
            };
            def->name = text(0);
            def->kind = kind;
            def->params = ParseParamList(text(1));
            def->columns = ParseColumnList(text(2));
            def->body = text(3);
            if (kind == 'T' && rtl::Trim(def->body).empty()) def->body = text(2); // the column list
        }
        sqlite3_finalize(st);
        if (def && kind != 'T') def->statements = SplitBody(def->body);
        return def;
    }

    // Splits an SQLite body into statements (by preparing each in turn).
    std::vector<std::string> SplitBody(const std::string& body) {
        std::vector<std::string> out;
        const char* tail = body.c_str();
        while (tail && *tail) {
            sqlite3_stmt* st = nullptr;
            const char* next = nullptr;
            int rc = sqlite3_prepare_v2(db_, tail, -1, &st, &next);
            if (rc != SQLITE_OK) {
                // Tables created by the body itself may not exist yet: split by ";" instead.
                sqlite3_finalize(st);
                return SplitBySemicolon(body);
            }
            if (st) out.emplace_back(tail, static_cast<size_t>(next - tail));
            sqlite3_finalize(st);
            tail = next;
        }
        return out;
    }

    static std::vector<std::string> SplitBySemicolon(const std::string& body) {
        std::vector<std::string> out;
        std::string cur;
        bool quote = false;
        for (char c : body) {
            if (c == '\'') quote = !quote;
            if (c == ';' && !quote) {
                if (!rtl::Trim(cur).empty()) out.push_back(cur);
                cur.clear();
                continue;
            }
            cur += c;
        }
        if (!rtl::Trim(cur).empty()) out.push_back(cur);
        return out;
    }

    void RegisterStoredFunctions() {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name FROM kl_procedures WHERE kind = 'F'", -1, &st, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(st);
            return;
        }
        std::vector<std::string> names;
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const auto& name : names) {
            auto def = LoadProcedure(name, 'F');
            if (!def) continue;
            auto ctx = std::make_unique<FunctionContext>(FunctionContext{this, def});
            sqlite3_create_function(db_, name.c_str(), static_cast<int>(def->params.size()), SQLITE_UTF8,
                                    ctx.get(), &SqliteBackend::CallStoredFunction, nullptr, nullptr);
            functions_.push_back(std::move(ctx));
        }
    }

    static rtl::Variant FromValue(sqlite3_value* v) {
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return rtl::Variant(static_cast<int64_t>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return rtl::Variant(sqlite3_value_double(v));
        default:
            return rtl::Variant(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                            static_cast<size_t>(sqlite3_value_bytes(v))));
        }
    }

    static void CallStoredFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        auto* fc = static_cast<FunctionContext*>(sqlite3_user_data(ctx));
        try {
            Vars vars;
            for (int i = 0; i < argc && static_cast<size_t>(i) < fc->def->params.size(); ++i)
                vars[fc->def->params[static_cast<size_t>(i)].name] = FromValue(argv[i]);
            ExecResult r;
            std::string body = rtl::Trim(fc->def->body);
            std::string upper = rtl::UpperCase(body.substr(0, 7));
            std::string sql =
                upper.rfind("SELECT", 0) == 0 || upper.rfind("WITH", 0) == 0 ? body : "SELECT " + body;
            while (!sql.empty() &&
                   (sql.back() == ';' || std::isspace(static_cast<unsigned char>(sql.back()))))
                sql.pop_back();
            fc->backend->RunStatement(sql, {}, &vars, true, r, nullptr);
            if (r.rows.rows.empty() || r.rows.rows[0].empty()) {
                sqlite3_result_null(ctx);
                return;
            }
            const rtl::Variant& v = r.rows.rows[0][0];
            using K = rtl::Variant::Kind;
            switch (v.kind()) {
            case K::Null:
                sqlite3_result_null(ctx);
                break;
            case K::Integer:
            case K::Int64:
            case K::Boolean:
                sqlite3_result_int64(ctx, v.AsInt64());
                break;
            case K::Double:
            case K::Currency:
                sqlite3_result_double(ctx, v.AsFloat());
                break;
            case K::Date: {
                std::string s = CanonicalDate(v.AsDateTime());
                sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            case K::String: {
                std::string s = v.AsString();
                sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        } catch (const std::exception& e) {
            sqlite3_result_error(ctx, e.what(), -1);
        }
    }

    // ------------------------------------------------------------ errors

    [[noreturn]] void Fail(int rc, const std::string& sql) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "not connected";
        int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
        if (timedOut_ && (rc == SQLITE_INTERRUPT || ext == SQLITE_INTERRUPT)) {
            timedOut_ = false;
            throw EDatabaseError(
                "Timeout della connessione SQL Server. The command time-out elapsed before the "
                "statement completed.",
                -2);
        }
        throw EDatabaseError(TranslateError(rc, ext, msg, sql), NativeCode(ext));
    }

    static int NativeCode(int ext) {
        switch (ext) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return 2627;
        case SQLITE_CONSTRAINT_UNIQUE:
            return 2627;
        case SQLITE_CONSTRAINT_NOTNULL:
            return 515;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return 547;
        case SQLITE_CONSTRAINT_CHECK:
            return 547;
        case SQLITE_BUSY_SNAPSHOT:
            return 1205;
        default:
            break;
        }
        if ((ext & 0xff) == SQLITE_BUSY || (ext & 0xff) == SQLITE_LOCKED) return 1222;
        return 0;
    }

    std::string DatabaseName() const {
        std::filesystem::path p(path_);
        return p.stem().string();
    }

    // Verb and target table of a DML text.
    static std::pair<std::string, std::string> StatementTarget(const std::string& sql) {
        std::string t = rtl::Trim(sql);
        std::string u = rtl::UpperCase(t);
        auto word = [&](size_t from) {
            while (from < t.size() && std::isspace(static_cast<unsigned char>(t[from])))
                ++from;
            size_t end = from;
            while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end])) && t[end] != '(' &&
                   t[end] != ',')
                ++end;
            std::string w = t.substr(from, end - from);
            if (w.size() >= 2 && (w.front() == '"' || w.front() == '[')) w = w.substr(1, w.size() - 2);
            size_t dot = w.rfind('.');
            return dot == std::string::npos ? w : w.substr(dot + 1);
        };
        if (u.rfind("INSERT", 0) == 0) {
            size_t into = u.find("INTO");
            return {"INSERT", word(into == std::string::npos ? 6 : into + 4)};
        }
        if (u.rfind("UPDATE", 0) == 0) return {"UPDATE", word(6)};
        if (u.rfind("DELETE", 0) == 0) {
            size_t from = u.find("FROM");
            return {"DELETE", word(from == std::string::npos ? 6 : from + 4)};
        }
        return {"", ""};
    }

    std::vector<std::tuple<std::string, std::string, std::string>> ForeignKeys(const std::string& table) {
        // (parent table, column of table, parent column)
        std::vector<std::tuple<std::string, std::string, std::string>> out;
        sqlite3_stmt* st = nullptr;
        std::string sql = "SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1)";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                auto col = [&](int i) {
                    const unsigned char* t = sqlite3_column_text(st, i);
                    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
                };
                out.emplace_back(col(0), col(1), col(2));
            }
        }
        sqlite3_finalize(st);
        return out;
    }

    std::vector<std::string> Tables() {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        const char* sql = "SELECT name FROM sqlite_schema WHERE type = 'table' UNION ALL "
                          "SELECT name FROM aux.sqlite_schema WHERE type = 'table'";
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    std::string TranslateError(int rc, int ext, const std::string& msg, const std::string& sql) {
        const std::string db = DatabaseName();
        auto after = [&](const std::string& prefix) {
            size_t p = msg.find(prefix);
            return p == std::string::npos ? std::string() : msg.substr(p + prefix.size());
        };
        auto [verb, target] = StatementTarget(sql);
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE) {
            std::string cols = after("constraint failed: ");
            std::string table = cols.substr(0, cols.find('.'));
            if (table.empty()) table = target;
            if (ext == SQLITE_CONSTRAINT_PRIMARYKEY)
                return "Violation of PRIMARY KEY constraint 'PK_" + table +
                       "'. Cannot insert duplicate key in object 'dbo." + table +
                       "'. The statement has been terminated.";
            return "Violation of UNIQUE KEY constraint 'UQ_" + table +
                   "'. Cannot insert duplicate key in object 'dbo." + table +
                   "'. The statement has been terminated.";
        }
        if (ext == SQLITE_CONSTRAINT_NOTNULL) {
            std::string qualified = after("constraint failed: ");
            size_t dot = qualified.find('.');
            std::string table = dot == std::string::npos ? target : qualified.substr(0, dot);
            std::string column = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
            return "Cannot insert the value NULL into column '" + column + "', table '" + db + ".dbo." +
                   table + "'; column does not allow nulls. " +
                   (verb.empty() ? std::string("INSERT") : verb) +
                   " fails. The statement has been terminated.";
        }
        if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) {
            if (verb == "DELETE" || (verb == "UPDATE" && ForeignKeys(target).empty())) {
                // A row of another table refers to the row deleted (or re-keyed).
                for (const auto& child : Tables())
                    for (const auto& [parent, column, parentColumn] : ForeignKeys(child))
                        if (rtl::SameText(parent, target))
                            return (verb.empty() ? std::string("DELETE") : verb) +
                                   " statement conflicted with COLUMN REFERENCE constraint 'FK_" + child +
                                   "_" + target + "'. The conflict occurred in database '" + db +
                                   "', table '" + child + "', column '" + column +
                                   "'. The statement has been terminated.";
            }
            auto keys = ForeignKeys(target);
            std::string parent = keys.empty() ? "" : std::get<0>(keys.front());
            std::string parentColumn = keys.empty() ? "" : std::get<2>(keys.front());
            return (verb.empty() ? std::string("INSERT") : verb) +
                   " statement conflicted with COLUMN FOREIGN KEY constraint 'FK_" + target + "_" + parent +
                   "'. The conflict occurred in database '" + db + "', table '" + parent + "', column '" +
                   parentColumn + "'. The statement has been terminated.";
        }
        if (ext == SQLITE_CONSTRAINT_CHECK) {
            std::string name = after("constraint failed: ");
            return (verb.empty() ? std::string("INSERT") : verb) +
                   " statement conflicted with COLUMN CHECK constraint '" + name +
                   "'. The conflict occurred in database '" + db + "', table '" + target +
                   "'. The statement has been terminated.";
        }
        if (ext == SQLITE_BUSY_SNAPSHOT) return DeadlockVictimText();
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            if (failedFast_) {
                failedFast_ = false;
                return "Lock request time out period exceeded. The database is being written by another "
                       "connection "
                       "of this program, which holds an open write transaction; the statement was not run.";
            }
            return "Lock request time out period exceeded.";
        }
        if (msg.rfind("near \"", 0) == 0 && msg.find("syntax error") != std::string::npos) {
            std::string token = msg.substr(6, msg.find('"', 6) - 6);
            return "Incorrect syntax near '" + token + "'.";
        }
        if (msg.find("incomplete input") != std::string::npos)
            return "Incorrect syntax near the end of the statement.";
        if (msg.rfind("no such table: ", 0) == 0) {
            std::string name = msg.substr(15);
            if (name.rfind("main.", 0) == 0 || name.rfind("aux.", 0) == 0)
                name = name.substr(name.find('.') + 1);
            return "Invalid object name '" + name + "'.";
        }
        if (msg.rfind("no such column: ", 0) == 0) return "Invalid column name '" + msg.substr(16) + "'.";
        if (msg.rfind("no such function: ", 0) == 0)
            return "'" + msg.substr(18) + "' is not a recognized built-in function name.";
        if (msg.find("ambiguous column name: ") != std::string::npos)
            return "Ambiguous column name '" + after("ambiguous column name: ") + "'.";
        if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB ||
            (rc & 0xff) == SQLITE_CANTOPEN)
            throw EConnectionError("General network error: the database file cannot be read (" + msg + ")",
                                   11);
        return msg;
    }

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string canonicalPath_;
    int lockTimeoutMs_ = 300000;
    std::atomic<bool> writeTxn_{false};
    bool failedFast_ = false;
    bool timedOut_ = false;
    std::chrono::steady_clock::time_point busyStart_;
    std::chrono::steady_clock::time_point deadline_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::map<std::string, std::shared_ptr<ProcDef>> procs_;
    std::map<std::string, bool> required_;
    std::vector<std::unique_ptr<FunctionContext>> functions_;
    int savepoints_ = 0;
};

} // namespace

std::string AuxiliaryPath(const std::string& databasePath) {
    return databasePath + "-aux";
}

void CheckStatement(Backend& backend, std::string_view text, bool translate) {
    auto* sqlite = dynamic_cast<SqliteBackend*>(&backend);
    if (!sqlite) throw EDatabaseError("Not an SQLite connection");
    sqlite->Check(text, translate);
}

sqlite3* Handle(Backend& backend) {
    auto* sqlite = dynamic_cast<SqliteBackend*>(&backend);
    return sqlite ? sqlite->Db() : nullptr;
}

} // namespace data::sqlite

namespace data {

std::unique_ptr<Backend> CreateSqliteBackend() {
    return std::make_unique<sqlite::SqliteBackend>();
}

} // namespace data
