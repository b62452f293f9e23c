#include "platform/data/sqlite/Accepted.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlLexer.h"
#include "platform/data/sqlite/SqliteFunctions.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace data::sqlite::accepted {

namespace {

using F = Function::Family;
using B = reader::SqlType::Base;
using T = Type::Takes;

// SQL Server's functions the engine computes as SQL Server does (Dialect.h translates the calls,
// SqliteFunctions.h and SqliteArithmetic.h compute them), with the numbers of arguments SQL
// Server takes. A caller's call of any other function is refused, SQLite's own among them
// (printf, instr, ifnull, typeof, group_concat, json_extract, ...).
const Function kFunctions[] = {
    {"COUNT", 1, 1, F::Aggregate}, {"SUM", 1, 1, F::Aggregate},      {"AVG", 1, 1, F::Aggregate},
    {"MIN", 1, 1, F::Aggregate},   {"MAX", 1, 1, F::Aggregate},      {"ROW_NUMBER", 0, 0, F::Ranking},
    {"RANK", 0, 0, F::Ranking},    {"DENSE_RANK", 0, 0, F::Ranking}, {"NTILE", 1, 1, F::Ranking},
    {"LAG", 1, 3, F::Ranking},     {"LEAD", 1, 3, F::Ranking},       {"LEN", 1, 1, F::Text},
    {"LEFT", 2, 2, F::Text},       {"RIGHT", 2, 2, F::Text},         {"SUBSTRING", 3, 3, F::Text},
    {"UPPER", 1, 1, F::Text},      {"LOWER", 1, 1, F::Text},         {"LTRIM", 1, 1, F::Text},
    {"RTRIM", 1, 1, F::Text},      {"REPLACE", 3, 3, F::Text},       {"CHARINDEX", 2, 3, F::Text},
    {"PATINDEX", 2, 2, F::Text},   {"REPLICATE", 2, 2, F::Text},     {"SPACE", 1, 1, F::Text},
    {"CHAR", 1, 1, F::Text},       {"ABS", 1, 1, F::Number},         {"CEILING", 1, 1, F::Number},
    {"FLOOR", 1, 1, F::Number},    {"ROUND", 2, 3, F::Number},       {"POWER", 2, 2, F::Number},
    {"SQRT", 1, 1, F::Number},     {"EXP", 1, 1, F::Number},         {"LOG", 1, 2, F::Number},
    {"LOG10", 1, 1, F::Number},    {"SIN", 1, 1, F::Number},         {"COS", 1, 1, F::Number},
    {"TAN", 1, 1, F::Number},      {"ASIN", 1, 1, F::Number},        {"ACOS", 1, 1, F::Number},
    {"ATAN", 1, 1, F::Number},     {"DEGREES", 1, 1, F::Number},     {"RADIANS", 1, 1, F::Number},
    {"GETDATE", 0, 0, F::Date},    {"YEAR", 1, 1, F::Date},          {"MONTH", 1, 1, F::Date},
    {"DAY", 1, 1, F::Date},        {"DATEADD", 3, 3, F::Date},       {"DATEDIFF", 3, 3, F::Date},
    {"DATEPART", 2, 2, F::Date},   {"ISNULL", 2, 2, F::Null},        {"COALESCE", 2, 1000, F::Null},
    {"NULLIF", 2, 2, F::Null},     {"DB_NAME", 0, 0, F::System},     {"SCOPE_IDENTITY", 0, 0, F::System},
};

// The types the conversions and the stored values compute with (SqliteFunctions.h).
const Type kTypes[] = {
    {"BIT", B::Bit, T::Nothing, 0},
    {"TINYINT", B::TinyInt, T::Nothing, 0},
    {"SMALLINT", B::SmallInt, T::Nothing, 0},
    {"INT", B::Int, T::Nothing, 0},
    {"INTEGER", B::Int, T::Nothing, 0},
    {"BIGINT", B::BigInt, T::Nothing, 0},
    {"DECIMAL", B::Numeric, T::PrecisionAndScale, 0},
    {"NUMERIC", B::Numeric, T::PrecisionAndScale, 0},
    {"MONEY", B::Money, T::Nothing, 0},
    {"SMALLMONEY", B::SmallMoney, T::Nothing, 0},
    {"FLOAT", B::Float, T::Precision, 0},
    {"REAL", B::Real, T::Nothing, 0},
    {"CHAR", B::Char, T::Length, 1},
    {"VARCHAR", B::VarChar, T::Length, 1},
    {"NCHAR", B::NChar, T::Length, 1},
    {"NVARCHAR", B::NVarChar, T::Length, 1},
    {"SYSNAME", B::NVarChar, T::Nothing, 128},
    {"TEXT", B::Text, T::Nothing, 0},
    {"NTEXT", B::NText, T::Nothing, 0},
    {"DATETIME", B::DateTime, T::Nothing, 0},
    {"DATETIME2", B::DateTime, T::Precision, 0},
    {"SMALLDATETIME", B::SmallDateTime, T::Nothing, 0},
    {"DATE", B::Date, T::Nothing, 0},
};

// SQL Server's types the engine does not compute with.
const char* const kTypesNotRun[] = {
    "TIME",  "UNIQUEIDENTIFIER", "DATETIMEOFFSET", "XML",       "SQL_VARIANT", "BINARY",      "VARBINARY",
    "IMAGE", "TIMESTAMP",        "ROWVERSION",     "GEOGRAPHY", "GEOMETRY",    "HIERARCHYID", "CURSOR"};

// The statements a caller may send.
const StatementStart kStatements[] = {
    {"SELECT", nullptr},   {"WITH", nullptr},    {"INSERT", nullptr},      {"UPDATE", nullptr},
    {"DELETE", nullptr},   {"DECLARE", nullptr}, {"SET", nullptr},         {"EXEC", nullptr},
    {"EXECUTE", nullptr},  {"CREATE", "TABLE"},  {"CREATE", "INDEX"},      {"CREATE", "UNIQUE"},
    {"CREATE", "VIEW"},    {"ALTER", "TABLE"},   {"DROP", "TABLE"},        {"DROP", "INDEX"},
    {"DROP", "VIEW"},      {"BEGIN", "TRAN"},    {"BEGIN", "TRANSACTION"}, {"COMMIT", nullptr},
    {"ROLLBACK", nullptr},
};

// Words a caller might reach for that the engine does not run, named as a refusal names them:
// SQLite's own syntax, and T-SQL's constructs whose outcome the engine does not compute.
struct RefusedWord {
    const char* word;
    const char* name;
};
const RefusedWord kRefused[] = {
    {"LIMIT", "LIMIT"},
    {"GLOB", "GLOB"},
    {"REGEXP", "REGEXP"},
    {"MATCH", "MATCH"},
    {"PRAGMA", "PRAGMA"},
    {"ATTACH", "ATTACH"},
    {"DETACH", "DETACH"},
    {"VACUUM", "VACUUM"},
    {"REINDEX", "REINDEX"},
    {"ANALYZE", "ANALYZE"},
    {"EXPLAIN", "EXPLAIN"},
    {"RETURNING", "RETURNING"},
    {"NOTNULL", "NOTNULL"},
    {"NATURAL", "NATURAL JOIN"},
    {"USING", "USING"},
    {"REPLACE", "REPLACE as a statement"},
    {"MERGE", "MERGE"},
    {"IF", "IF"},
    {"WHILE", "WHILE"},
    {"GOTO", "GOTO"},
    {"PRINT", "PRINT"},
    {"RAISERROR", "RAISERROR"},
    {"THROW", "THROW"},
    {"TRY", "TRY"},
    {"TRUNCATE", "TRUNCATE TABLE"},
    {"OFFSET", "OFFSET ... FETCH"},
    {"FETCH", "FETCH"},
    {"PIVOT", "PIVOT"},
    {"UNPIVOT", "UNPIVOT"},
    {"APPLY", "APPLY"},
    {"OUTPUT", "OUTPUT"},
    {"ROLLUP", "ROLLUP"},
    {"CUBE", "CUBE"},
    {"GROUPING", "GROUPING SETS"},
    {"COLLATE", "COLLATE"},
    {"FOR", "FOR"},
    {"INTO", "SELECT ... INTO"},
    {"GRANT", "GRANT"},
    {"REVOKE", "REVOKE"},
    {"DENY", "DENY"},
    {"USE", "USE"},
    {"GO", "GO"},
    {"TRIGGER", "TRIGGER"},
    {"PROCEDURE", "PROCEDURE"},
    {"PROC", "PROCEDURE"},
    {"FUNCTION", "FUNCTION"},
    {"CURSOR", "CURSOR"},
    {"OPEN", "OPEN"},
    {"CLOSE", "CLOSE"},
    {"DEALLOCATE", "DEALLOCATE"},
    {"WAITFOR", "WAITFOR"},
    {"RETURN", "RETURN"},
    {"BREAK", "BREAK"},
    {"CONTINUE", "CONTINUE"},
    {"TABLESAMPLE", "TABLESAMPLE"},
    {"CONTAINS", "CONTAINS"},
    {"FREETEXT", "FREETEXT"},
    {"WINDOW", "WINDOW"},
    {"FILTER", "FILTER"},
    {"GROUPS", "a window frame (GROUPS)"},
    {"SAVE", "SAVE TRANSACTION"},
};

template <class Row, size_t N> const Row* FindByName(const Row (&rows)[N], std::string_view name) {
    const auto it = std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) {
        return std::string_view(r.name).size() == name.size() && rtl::SameText(r.name, name);
    });
    return it == std::end(rows) ? nullptr : it;
}

} // namespace

const Function* FindFunction(std::string_view name) {
    return FindByName(kFunctions, name);
}

const Type* FindType(std::string_view name) {
    return FindByName(kTypes, name);
}

bool IsTypeNotRun(std::string_view name) {
    return std::any_of(std::begin(kTypesNotRun), std::end(kTypesNotRun), [&](const char* n) {
        return std::string_view(n).size() == name.size() && rtl::SameText(n, name);
    });
}

bool IsAcceptedCollation(std::string_view name) {
    return rtl::SameText(name, kCodeCollation);
}

std::span<const Function> Functions() {
    return kFunctions;
}

std::span<const Type> Types() {
    return kTypes;
}

std::span<const StatementStart> Statements() {
    return kStatements;
}

bool IsAcceptedStatement(std::string_view first, std::string_view second) {
    return std::any_of(std::begin(kStatements), std::end(kStatements), [&](const StatementStart& s) {
        return first == s.first && (s.second == nullptr || second == s.second);
    });
}

bool IsUpkeepStatement(std::string_view text) {
    std::vector<std::string> words; // the solid tokens, a last ';' left out
    for (const sql::Token& t : sql::Tokenize(text))
        if (t.Solid()) words.push_back(t.text);
    if (!words.empty() && words.back() == ";") words.pop_back();
    const auto is = [&](size_t i, std::initializer_list<const char*> names) {
        return i < words.size() && std::any_of(names.begin(), names.end(), [&](const char* n) {
                   return words[i].size() == std::strlen(n) && rtl::SameText(words[i], n);
               });
    };
    const auto isName = [&](size_t i) {
        return i < words.size() && !words[i].empty() &&
               (std::isalpha(static_cast<unsigned char>(words[i][0])) || words[i][0] == '_' ||
                words[i][0] == '[' || words[i][0] == '"');
    };
    if (is(0, {"VACUUM"})) return words.size() == 1 || (words.size() == 2 && is(1, {"main", "aux"}));
    if (is(0, {"REINDEX"})) return words.size() == 1 || (words.size() == 2 && isName(1));
    if (!is(0, {"PRAGMA"})) return false;
    const size_t check = words.size() == 4 && is(1, {"main", "aux"}) && words[2] == "." ? 3 : 1;
    return words.size() == check + 1 && is(check, {"integrity_check", "quick_check"});
}

const char* RefusedConstruct(std::string_view word) {
    const auto it = std::find_if(std::begin(kRefused), std::end(kRefused), [&](const RefusedWord& r) {
        return std::string_view(r.word).size() == word.size() && rtl::SameText(r.word, word);
    });
    return it == std::end(kRefused) ? nullptr : it->name;
}

const char* ArgumentsNotRun(std::string_view function, int arguments) {
    // SQL Server's DB_NAME(id) names another database; LTRIM and RTRIM take the characters to trim
    // from SQL Server 2022 on.
    static const struct {
        const char* name;
        int arguments;
        const char* form;
    } kForms[] = {
        {"DB_NAME", 1, "DB_NAME of a database id"},
        {"LTRIM", 2, "LTRIM of the characters to trim"},
        {"RTRIM", 2, "RTRIM of the characters to trim"},
    };
    for (const auto& f : kForms)
        if (f.arguments == arguments && rtl::SameText(f.name, function)) return f.form;
    return nullptr;
}

bool IsRefusal(std::string_view message) {
    return message.find("the embedded database engine") != std::string_view::npos;
}

void RefuseFunction(const std::string& name) {
    throw EDatabaseError("'" + name +
                             "' is not a recognized built-in function name: the embedded database engine "
                             "does not run it.",
                         195);
}

void RefuseConstruct(const std::string& what) {
    throw EDatabaseError(what + " is not run by the embedded database engine.");
}

void RefuseType(const std::string& name) {
    throw EDatabaseError("Type " + name + " is not a defined system type.", 243);
}

void RefuseArguments(const std::string& name, int minArguments, int maxArguments) {
    const std::string lower = rtl::LowerCase(name);
    if (minArguments == maxArguments)
        throw EDatabaseError(
            "The " + lower + " function requires " + std::to_string(minArguments) + " argument(s).", 174);
    throw EDatabaseError("The " + lower + " function requires " + std::to_string(minArguments) + " to " +
                             std::to_string(maxArguments) + " arguments.",
                         174);
}

} // namespace data::sqlite::accepted
