#pragma once
// The table of what the embedded engine accepts from a caller's text (the pass-through's): the
// statements, the constructs, the functions with their numbers of arguments and the types with
// what they take, whose outcome the engine computes as SQL Server computes it. The SET options it
// takes are those of SetOptions.h. The reader of a caller's text (CallersReader.h) refuses what
// the table does not hold, naming it, before anything of the text runs (internal to the SQLite
// backend).
#include "platform/data/sqlite/CallersReader.h"

#include <span>
#include <string>
#include <string_view>

namespace data::sqlite::accepted {

// A function of T-SQL the engine computes as SQL Server does.
struct Function {
    enum class Family { Aggregate, Ranking, Text, Number, Date, Null, System };
    const char* name; // in capitals
    int minArguments;
    int maxArguments;
    Family family;
};
// The function of that name (any letters), or nullptr.
const Function* FindFunction(std::string_view name);

// A type of T-SQL the engine computes with, with the arguments it takes: none, a length (or MAX),
// or a precision and a scale.
struct Type {
    enum class Takes { Nothing, Length, Precision, PrecisionAndScale };
    const char* name; // in capitals
    reader::SqlType::Base base;
    Takes takes;
    int defaultLength; // a character type written without its length (in a DECLARE or a column)
};
// The type of that name (any letters), or nullptr.
const Type* FindType(std::string_view name);

// Whether a name is one of SQL Server's types that the engine does not compute with (time,
// uniqueidentifier, ...): refused naming it, where another name is no type at all.
bool IsTypeNotRun(std::string_view name);

// Whether a column of CREATE TABLE may name that collation: the collation of codes
// (SqliteFunctions.h), which compares as SQL Server's case-insensitive collation of the database.
bool IsAcceptedCollation(std::string_view name);

// The kind of a statement that starts with that word (or those two words: CREATE TABLE), or false.
// `first` and `second` are the statement's first two words in capitals.
bool IsAcceptedStatement(std::string_view first, std::string_view second);

// A statement the table holds, by its first word (and second, where the first alone does not tell
// the statement).
struct StatementStart {
    const char* first;
    const char* second; // nullptr: any
};

// The table's entries, in its order: what the README lists and the table test proves.
std::span<const Function> Functions();
std::span<const Type> Types();
std::span<const StatementStart> Statements();

// A word that only SQLite reads (LIMIT, GLOB, PRAGMA, ...) or a construct of T-SQL the engine does
// not run (MERGE, OFFSET, PIVOT, ...): its name as a refusal names it, or nullptr for a word the
// table does not name so.
const char* RefusedConstruct(std::string_view word);

// A call of a function of the table with a number of arguments SQL Server takes and the engine does
// not compute (DB_NAME of a database's id): the form as a refusal names it, or nullptr.
const char* ArgumentsNotRun(std::string_view function, int arguments);

// Whether a text is one statement of the database's own upkeep, which has no T-SQL form and which
// a caller runs through the pass-through to check or mend an embedded database: VACUUM of the main
// or the auxiliary file, REINDEX of every index, of a collation's or of one index or table, and
// PRAGMA integrity_check or quick_check of either file. Taken whole, as the engine reads it; any
// other PRAGMA, VACUUM INTO and ATTACH stay refused.
bool IsUpkeepStatement(std::string_view text);

// Whether a failure's message is one of the engine's refusals of what it does not run as SQL Server
// runs it (those below, the conversions' and the stop at a statement's memory cap, each naming the
// embedded database engine), rather than SQL Server's own outcome of a statement.
bool IsRefusal(std::string_view message);

// The refusals, in the words each names the construct with.
[[noreturn]] void RefuseFunction(const std::string& name);
[[noreturn]] void RefuseConstruct(const std::string& what);
[[noreturn]] void RefuseType(const std::string& name);
[[noreturn]] void RefuseArguments(const std::string& name, int minArguments, int maxArguments);

} // namespace data::sqlite::accepted
