// Batches, and the procedures, table types and scalar functions whose bodies the database stores
// (table kl_procedures), run by the embedded engine's backend.
#include "platform/data/sqlite/SqliteEngine.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlLexer.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/data/sqlite/CallersTables.h"
#include "platform/data/sqlite/SqliteCallbacks.h"
#include "platform/data/sqlite/SqliteErrors.h"
#include "platform/data/sqlite/SqliteFunctions.h"
#include "platform/data/sqlite/SqliteValues.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace data::sqlite {

namespace {

// The identity the last insert into a table gave, when it has one: the last value of its IDENTITY
// column (a caller's table, CallersTables.h), or the row id of a table whose one primary key column
// is declared INTEGER (the alias of its row id, a column the engine numbers itself when an INSERT
// gives it no value). A table that is not there has none.
std::optional<int64_t> InsertedIdentity(sqlite3* db, const std::string& table) {
    sqlite3_stmt* st = nullptr;
    const std::string query = "SELECT * FROM " + sql::QuotedName(table);
    int keys = 0;
    bool integer = false, identity = false;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK)
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const char* type = nullptr;
            int key = 0;
            if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), sqlite3_column_name(st, i), &type,
                                              nullptr, nullptr, &key, nullptr) != SQLITE_OK)
                continue;
            identity = identity || (type != nullptr && IdentityOf(type));
            if (key != 0) {
                ++keys;
                integer = type != nullptr && rtl::SameText(type, "INTEGER");
            }
        }
    sqlite3_finalize(st);
    if (!identity)
        return keys == 1 && integer ? std::optional<int64_t>(sqlite3_last_insert_rowid(db)) : std::nullopt;
    std::optional<int64_t> last;
    if (sqlite3_prepare_v2(db, kLastIdentity, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_INTEGER)
        last = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return last;
}

// Whether a function's body is a whole query (its first word SELECT or WITH) rather than the
// expression it returns. The first solid token decides, so a leading comment is passed over and
// an expression that starts with a name such as selected_x stays an expression.
bool IsQuery(std::string_view body) {
    for (const sql::Token& token : sql::Tokenize(body)) {
        if (!token.Solid()) continue;
        if (token.kind != sql::TokenKind::Word) return false;
        const std::string word = rtl::UpperCase(token.text);
        return word == "SELECT" || word == "WITH";
    }
    return false;
}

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

} // namespace

ExecResult SqliteEngine::ExecuteProcedure(const ProcedureCall& call) {
    CheckOpen();
    CheckFileInPlace();
    std::shared_ptr<ProcDef> def;
    if (auto known = calledProcs_.find(call.name); known != calledProcs_.end()) {
        def = known->second;
    } else {
        std::string name = call.name;
        size_t dot = name.rfind('.');
        if (dot != std::string::npos) name = name.substr(dot + 1);
        if (name.size() >= 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
        def = FindProcedure(name, 'P');
        calledProcs_.emplace(call.name, def);
    }
    std::vector<rtl::Variant> args;
    std::vector<std::string> tableArgs;
    for (Param* p : call.arguments) {
        args.push_back(p->Value());
        tableArgs.emplace_back();
    }
    Watch watch(this, call.timeoutSeconds);
    WriteStateGuard state{this};
    Vars vars;
    ExecResult result;
    RunProcedure(*def, args, tableArgs, vars, call.wantRows, result);
    for (size_t i = 0; i < call.arguments.size() && i < def->params.size(); ++i) {
        Param* p = call.arguments[i];
        if (p->GetParamType() == ParamType::Output || p->GetParamType() == ParamType::InputOutput)
            p->SetOutputValue(Typed(vars[def->params[i].name],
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
    return result;
}

void SqliteEngine::DeclareTable(const std::string& variable, const std::string& typeName) {
    auto type = FindProcedure(typeName, 'T');
    RunPlain("DROP TABLE IF EXISTS temp.\"" + variable + "\"");
    RunPlain("CREATE TEMP TABLE \"" + variable + "\" (" + type->body + ")");
}

namespace {
constexpr const char* kBatchTransaction = "kl_transaction";

// An argument of an EXEC bound to its procedure's parameter: the parameter's index, the value's text
// and whether it is marked OUTPUT.
struct BoundArgument {
    size_t parameter;
    std::string value;
    bool output;
};

// An EXEC's arguments bound as SQL Server binds them: in the parameters' order, or by name
// (@p = value), after which every argument is named.
std::vector<BoundArgument> BoundArguments(const ProcDef& def, const std::vector<std::string>& arguments) {
    std::vector<BoundArgument> bound;
    bool named = false;
    for (const std::string& a : arguments) {
        std::string arg = rtl::Trim(a);
        bool output = false;
        for (const char* mark : {" OUTPUT", " OUT"}) {
            const size_t n = std::strlen(mark);
            if (!output && arg.size() > n &&
                rtl::SameText(std::string_view(arg).substr(arg.size() - n), mark)) {
                arg = rtl::Trim(std::string_view(arg).substr(0, arg.size() - n));
                output = true;
            }
        }
        size_t name = 1;
        while (arg.size() > 1 && arg[0] == '@' && name < arg.size() &&
               (std::isalnum(static_cast<unsigned char>(arg[name])) || arg[name] == '_'))
            ++name;
        size_t equals = name;
        while (equals < arg.size() && std::isspace(static_cast<unsigned char>(arg[equals])))
            ++equals;
        if (!arg.empty() && arg[0] == '@' && equals < arg.size() && arg[equals] == '=' &&
            (equals + 1 == arg.size() || arg[equals + 1] != '=')) {
            const std::string parameter = rtl::LowerCase(arg.substr(1, name - 1));
            const auto p = std::find_if(def.params.begin(), def.params.end(),
                                        [&](const ProcParam& q) { return q.name == parameter; });
            if (p == def.params.end())
                throw EDatabaseError(
                    arg.substr(0, name) + " is not a parameter for procedure " + def.name + ".", 8145);
            named = true;
            bound.push_back(
                {static_cast<size_t>(p - def.params.begin()), rtl::Trim(arg.substr(equals + 1)), output});
            continue;
        }
        if (named)
            throw EDatabaseError(
                "Must pass parameter number " + std::to_string(bound.size() + 1) +
                    " and subsequent parameters as '@name = value'. After the form '@name = value' "
                    "has been used, all subsequent parameters must be passed in the form "
                    "'@name = value'.",
                119);
        bound.push_back({bound.size(), arg, output});
    }
    return bound;
}
} // namespace

void SqliteEngine::RunTransactionItem(const BatchItem& item, BatchTransaction& transaction) {
    const std::string name = item.arguments.empty() ? std::string() : item.arguments.front();
    if (item.text == "BEGIN") {
        if (transaction.count++ == 0) {
            transaction.name = name;
            RunCached(std::string("SAVEPOINT ") + kBatchTransaction);
        }
        return;
    }
    if (transaction.count == 0) NoTransactionToEnd(item.text);
    if (item.text == "COMMIT") {
        if (--transaction.count == 0) RunCached(std::string("RELEASE ") + kBatchTransaction);
        return;
    }
    if (!name.empty() && !rtl::SameText(name, transaction.name))
        throw EDatabaseError(
            "Cannot roll back " + name + ". No transaction or savepoint of that name was found.", 6401);
    transaction.count = 0;
    RunCached(std::string("ROLLBACK TO ") + kBatchTransaction);
    RunCached(std::string("RELEASE ") + kBatchTransaction);
}

void SqliteEngine::RollBackBatchTransaction(BatchTransaction& transaction) {
    if (transaction.count == 0) return;
    transaction.count = 0;
    RunCached(std::string("ROLLBACK TO ") + kBatchTransaction);
    RunCached(std::string("RELEASE ") + kBatchTransaction);
}

void SqliteEngine::EndBatchTransaction(BatchTransaction& transaction) {
    if (transaction.count == 0) return;
    RollBackBatchTransaction(transaction);
    throw EDatabaseError(TransactionLeftOpenText(), 266);
}

bool SqliteEngine::KeepsStatementsBefore(const std::exception_ptr& failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const EConnectionError&) {
        return false;
    } catch (const EDatabaseError& e) {
        return e.NativeCode() != kDeniedCode && !accepted::IsRefusal(e.what()) &&
               !sqlite3_get_autocommit(db_);
    } catch (...) {
        return false;
    }
}

void SqliteEngine::CompileCallersBatch(const Plan& plan) {
    std::set<std::string> declared; // the scalar variables declared so far, in small letters
    std::set<std::string> names;    // and the table variables beside them
    for (const BatchItem& item : plan.items) {
        if (item.kind == BatchItem::Kind::Declare && !names.insert(rtl::LowerCase(item.variable)).second)
            throw EDatabaseError(
                "The variable name '" + item.variable +
                    "' has already been declared. Variable names must be unique within a query "
                    "batch or stored procedure.",
                134);
        if (item.kind == BatchItem::Kind::Declare && !IsTableVariableType(item.typeName))
            declared.insert(rtl::LowerCase(item.variable));
        if (item.kind == BatchItem::Kind::Exec && !item.variable.empty() &&
            declared.count(rtl::LowerCase(item.variable)) == 0)
            throw EDatabaseError("Must declare the scalar variable \"" + item.variable + "\".", 137);
        if (item.kind != BatchItem::Kind::Sql) continue;
        // A variable assigned before its DECLARE fails the batch before any of it runs.
        for (const std::string& variable : item.assigned)
            if (declared.count(rtl::LowerCase(variable)) == 0)
                throw EDatabaseError("Must declare the scalar variable \"" + variable + "\".", 137);
        // Preparing runs nothing: what it leaves in the authorizer's record is no statement's.
        const unsigned writes = preparedWrites_;
        sqlite3_stmt* st = nullptr;
        const int rc =
            sqlite3_prepare_v2(db_, item.text.c_str(), static_cast<int>(item.text.size()), &st, nullptr);
        sqlite3_finalize(st);
        preparedWrites_ = writes;
        // A table that is not there yet (one the batch makes) is looked for when its statement runs,
        // and so is one that a CREATE finds there already.
        const std::string_view error = rc == SQLITE_OK ? "" : sqlite3_errmsg(db_);
        if (rc != SQLITE_OK && !error.starts_with("no such table") &&
            error.find(" already exists") == std::string_view::npos)
            Fail(rc, item.text);
    }
}

void SqliteEngine::RunBatch(const Plan& plan, const Values& values, bool wantRows, ExecResult& result,
                            bool callersText, bool typed) {
    std::vector<std::string> tables;
    Vars vars;
    std::map<std::string, std::string> types; // the declared type of each scalar variable, keyed as vars
    vars[kScopeIdentity] = rtl::Variant();
    auto drop = [&] {
        for (const auto& t : tables) {
            char* err = nullptr;
            sqlite3_exec(db_, ("DROP TABLE IF EXISTS temp.\"" + t + "\"").c_str(), nullptr, nullptr, &err);
            sqlite3_free(err);
        }
    };
    if (callersText) CompileCallersBatch(plan);
    // Each statement of a caller's batch is a transaction of its own; those of a transaction it
    // begins (BEGIN TRAN) are one, rolled back when a statement fails before its COMMIT.
    BatchTransaction transaction;
    bool keepNothing = false; // the batch's own transaction could not be rolled back
    const auto keeps = [&](const std::exception_ptr& failure) {
        return callersText && !keepNothing && KeepsStatementsBefore(failure);
    };
    try {
        Atomically(keeps, [&] {
            try {
                for (size_t at = 0; at < plan.items.size(); ++at) {
                    const BatchItem& item = plan.items[at];
                    switch (item.kind) {
                    case BatchItem::Kind::SetOption:
                        break;
                    case BatchItem::Kind::Transaction:
                        RunTransactionItem(item, transaction);
                        break;
                    case BatchItem::Kind::Declare:
                        if (IsTableVariableType(item.typeName)) {
                            DeclareTable(item.variable, item.typeName);
                            tables.push_back(item.variable);
                        } else {
                            const std::string name = rtl::LowerCase(item.variable.substr(1));
                            vars[name] = rtl::Variant();
                            types[name] = item.typeName;
                        }
                        break;
                    case BatchItem::Kind::Sql: {
                        ExecResult r;
                        std::vector<std::string> assigned; // each variable's key in vars
                        for (const std::string& variable : item.assigned) {
                            assigned.push_back(rtl::LowerCase(variable.substr(1)));
                            if (vars.find(assigned.back()) == vars.end())
                                throw EDatabaseError("Must declare the scalar variable \"" + variable + "\".",
                                                     137);
                        }
                        // A variable's assignment converts its value to the variable's declared type,
                        // where the typing of a caller's text has not written the conversion.
                        std::vector<std::string> declared;
                        for (const std::string& key : assigned)
                            declared.push_back(typed || types.find(key) == types.end() ? "" : types[key]);
                        const bool converted = std::any_of(declared.begin(), declared.end(),
                                                           [](const std::string& d) { return !d.empty(); });
                        const std::vector<ColumnInfo>* columns =
                            at < plan.declaredOfItems.size() && !plan.declaredOfItems[at].empty()
                                ? &plan.declaredOfItems[at]
                                : nullptr;
                        if (converted)
                            RunStatement(AssignedInType(item.text, item.assigned, declared), values, &vars,
                                         true, r, columns);
                        else if (callersText)
                            RunCallersStatement(item.text, values, &vars, true, r, columns);
                        else
                            RunStatement(item.text, values, &vars, true, r, columns);
                        if (!item.inserted.empty() && r.rowsAffected > 0)
                            if (const std::optional<int64_t> identity = InsertedIdentity(db_, item.inserted))
                                vars[kScopeIdentity] = rtl::Variant(*identity);
                        if (!assigned.empty()) {
                            // The last row's values; no row leaves the variables as they were.
                            if (!r.rows.rows.empty())
                                for (size_t i = 0; i < assigned.size() && i < r.rows.rows.back().size(); ++i)
                                    vars[assigned[i]] = r.rows.rows.back()[i];
                        } else if (r.hasRows) {
                            // The first result is the batch's, as a client reads the first of SQL
                            // Server's results; the statements after it still run.
                            if (!result.hasRows) {
                                result.hasRows = true;
                                result.rows = std::move(r.rows);
                            }
                        } else {
                            result.rowsAffected = r.rowsAffected;
                        }
                        break;
                    }
                    case BatchItem::Kind::Exec: {
                        ExecResult r;
                        RunExecItem(item, values, vars, tables, r);
                        if (r.hasRows && !result.hasRows) {
                            result.hasRows = true;
                            result.rows = std::move(r.rows);
                        }
                        break;
                    }
                    }
                }
                EndBatchTransaction(transaction);
            } catch (...) {
                // What the batch wrote since a BEGIN TRAN it did not commit is undone.
                try {
                    RollBackBatchTransaction(transaction);
                } catch (...) {
                    keepNothing = true;
                }
                throw;
            }
        });
    } catch (...) {
        drop();
        throw;
    }
    drop();
    (void)wantRows;
}

// An EXEC of a batch: the procedure run with its arguments bound to its parameters; the variables
// passed to its OUTPUT parameters, and the one that takes its return status, take their values.
void SqliteEngine::RunExecItem(const BatchItem& item, const Values& values, Vars& vars,
                               const std::vector<std::string>& tables, ExecResult& result) {
    auto def = FindProcedure(item.procedure, 'P');
    const std::vector<BoundArgument> bound = BoundArguments(*def, item.arguments);
    size_t count = 0;
    for (const BoundArgument& b : bound)
        count = std::max(count, b.parameter + 1);
    std::vector<rtl::Variant> args(count);
    std::vector<std::string> tableArgs(count);
    for (const BoundArgument& b : bound) {
        const std::string& arg = b.value;
        if (arg.size() > 2 && arg[0] == '"' && arg[1] == '@') { // table variable
            tableArgs[b.parameter] = arg.substr(1, arg.size() - 2);
        } else if (!arg.empty() && arg[0] == '@' &&
                   std::find(tables.begin(), tables.end(), arg) != tables.end()) {
            tableArgs[b.parameter] = arg;
        } else {
            ExecResult value;
            RunStatement("SELECT " + arg, values, &vars, true, value, nullptr);
            args[b.parameter] = value.rows.rows.empty() ? rtl::Variant() : value.rows.rows[0][0];
        }
    }
    Vars procVars;
    RunProcedure(*def, args, tableArgs, procVars, true, result);
    // A variable passed to an OUTPUT parameter takes the parameter's value.
    for (const BoundArgument& b : bound) {
        if (!b.output || b.value.size() < 2 || b.value[0] != '@' || b.parameter >= def->params.size() ||
            !def->params[b.parameter].output)
            continue;
        const auto caller = vars.find(rtl::LowerCase(b.value.substr(1)));
        const auto value = procVars.find(def->params[b.parameter].name);
        if (caller != vars.end() && value != procVars.end()) caller->second = value->second;
    }
    // The return status: the procedure's RETURN_VALUE column, 0 (success) without one.
    if (item.variable.size() > 1) {
        const auto status = vars.find(rtl::LowerCase(item.variable.substr(1)));
        const auto returned = procVars.find("return_value");
        if (status == vars.end())
            throw EDatabaseError("Must declare the scalar variable \"" + item.variable + "\".", 137);
        status->second = returned != procVars.end() ? returned->second : rtl::Variant(0);
    }
}

void SqliteEngine::RunProcedure(const ProcDef& def, const std::vector<rtl::Variant>& args,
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
    // A statement's rows: in-out parameters and the return value take the same-named columns
    // of the last row (the last such column when two have one name); the rows are the result.
    // Which column each variable takes is kept with a cached statement, for the same variables.
    auto take = [&](ExecResult& r, StatementInfo* info) {
        if (!r.hasRows) return;
        if (!r.rows.rows.empty()) {
            const Row& last = r.rows.rows.back();
            auto column = [&](std::string_view key) -> int {
                for (size_t c = r.rows.columns.size(); c-- > 0;) {
                    std::string_view name = r.rows.columns[c].name;
                    if (!name.empty() && name[0] == '@') name.remove_prefix(1);
                    if (name.size() == key.size() && rtl::SameText(name, key)) return static_cast<int>(c);
                }
                return -1;
            };
            std::vector<std::string> scratchKeys;
            std::vector<int> scratchColumns;
            std::vector<std::string>& keys = info ? info->varKeys : scratchKeys;
            std::vector<int>& columns = info ? info->varColumns : scratchColumns;
            bool known = info && columns.size() == vars.size() + 1;
            if (known) {
                size_t k = 0;
                for (const auto& entry : vars)
                    if (!(known = keys[k++] == entry.first)) break;
            }
            if (!known) {
                keys.clear();
                columns.clear();
                for (const auto& entry : vars) {
                    keys.push_back(entry.first);
                    columns.push_back(column(entry.first));
                }
                columns.push_back(column("return_value"));
            }
            size_t k = 0;
            for (auto& entry : vars)
                if (const int c = columns[k++]; c >= 0) entry.second = last[static_cast<size_t>(c)];
            if (const int c = columns.back(); c >= 0) vars["return_value"] = last[static_cast<size_t>(c)];
        }
        result.hasRows = true;
        result.rows = std::move(r.rows);
    };
    try {
        // One statement that writes nothing cannot be left half done: it runs without a savepoint.
        bool done = false;
        if (def.statements.size() == 1 && views.empty()) {
            Prepared single = Prepare(def.statements.front());
            if (sqlite3_stmt_readonly(single.st)) {
                ExecResult r;
                RunPrepared(single, def.statements.front(), {}, &vars, true, r, &def.columns);
                take(r, single.info);
                done = true;
            }
        }
        if (!done) {
            Atomically([&] {
                for (const auto& sql : def.statements) {
                    ExecResult r;
                    RunStatement(sql, {}, &vars, true, r, &def.columns);
                    take(r, nullptr);
                }
            });
        }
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

std::shared_ptr<ProcDef> SqliteEngine::FindProcedure(const std::string& rawName, char kind) {
    std::string name = rawName;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    std::string key = std::string(1, kind) + rtl::LowerCase(name);
    auto it = procs_.find(key);
    if (it != procs_.end()) return it->second;
    auto def = LoadProcedure(name, kind);
    if (!def) {
        if (kind == 'T')
            throw EDatabaseError("Column, parameter, or variable: Cannot find data type " + name + ".", 2715);
        throw EDatabaseError("Could not find stored procedure '" + name + "'.", 2812);
    }
    procs_[key] = def;
    return def;
}

std::shared_ptr<ProcDef> SqliteEngine::LoadProcedure(const std::string& name, char kind) {
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT name, params, columns, body FROM kl_procedures WHERE name = ?1 AND kind = ?2";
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
std::vector<std::string> SqliteEngine::SplitBody(const std::string& body) {
    std::vector<std::string> out;
    // The statements prepared, kept once the whole body is split (each prepared as Prepare
    // prepares a statement of the cache, the files it writes noted by the authorizer).
    struct Split {
        sqlite3_stmt* st;
        unsigned writes;
    };
    std::vector<Split> prepared;
    auto drop = [&] {
        for (const Split& split : prepared)
            sqlite3_finalize(split.st);
        prepared.clear();
    };
    const char* tail = body.c_str();
    while (tail && *tail) {
        sqlite3_stmt* st = nullptr;
        const char* next = nullptr;
        preparedWrites_ = 0;
        int rc = sqlite3_prepare_v3(db_, tail, -1, SQLITE_PREPARE_PERSISTENT, &st, &next);
        if (rc != SQLITE_OK) {
            // Tables created by the body itself may not exist yet: split by ";" instead. What the
            // authorizer refused here is refused again, and reported, when the statement runs.
            sqlite3_finalize(st);
            drop();
            refused_.clear();
            return sql::SplitStatements(body);
        }
        if (st) {
            out.emplace_back(tail, static_cast<size_t>(next - tail));
            prepared.push_back(Split{st, preparedWrites_});
        }
        tail = next;
    }
    if (!authorized_) {
        drop();
        return out;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        if (cache_.count(out[i]) != 0) {
            sqlite3_finalize(prepared[i].st); // the same text, prepared before
            continue;
        }
        Cache(out[i], prepared[i].st, prepared[i].writes,
              sqlite3_stmt_status(prepared[i].st, SQLITE_STMTSTATUS_MEMUSED, 0));
    }
    return out;
}

void SqliteEngine::RegisterStoredFunctions() {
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
        CreateFunction<&SqliteEngine::CallStoredFunction>(
            db_, name.c_str(), static_cast<int>(def->params.size()), SQLITE_UTF8, ctx.get());
        functions_.push_back(std::move(ctx));
    }
}

void SqliteEngine::CallStoredFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* fc = static_cast<FunctionContext*>(sqlite3_user_data(ctx));
    Vars vars;
    for (int i = 0; i < argc && static_cast<size_t>(i) < fc->def->params.size(); ++i)
        vars[fc->def->params[static_cast<size_t>(i)].name] = FromValue(argv[i]);
    ExecResult r;
    std::string body = rtl::Trim(fc->def->body);
    std::string sql = IsQuery(body) ? body : "SELECT " + body;
    while (!sql.empty() && (sql.back() == ';' || std::isspace(static_cast<unsigned char>(sql.back()))))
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
}

} // namespace data::sqlite
