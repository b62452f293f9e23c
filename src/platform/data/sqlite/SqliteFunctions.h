#pragma once
// SQL Server's functions and the code collation, registered on every SQLite
// connection the backend opens (internal to the SQLite backend). LIKE is T-SQL's: its
// sets and ranges ("[a-c]", "[^_]"), its characters compared as codes are.
#include "platform/data/sqlite/SqliteDates.h"

#include <cstdint>
#include <string_view>

struct sqlite3;

namespace data::sqlite {

// Name of the collation of code columns: codes compared as the database compares them
// (rtl::CompareCodes: letters of every alphabet without case, accents kept, trailing blanks
// ignored, punctuation ("*") before digits before letters). Only this backend's connections have
// it: on a connection of another program (SQLite's own sqlite3 tool) a statement that compares or
// sorts a code column, checks or rebuilds its index fails with "no such collation sequence: KLCODE".
inline constexpr const char* kCodeCollation = "KLCODE";

// Registers the collation and the functions on a connection.
void RegisterFunctions(sqlite3* db);

// Whether a column of that declared type ("INT", "VARCHAR(20)", "DATE", ...) stores the values a
// caller writes into it through kl_stored (a number's, a character type's, a date's or a
// smalldatetime's; a datetime's goes through kl_stored_date).
bool IsStoredAsTyped(std::string_view declaredType);

// The functions only a caller's statement calls (AsCallersStatement writes their calls as
// kl_<name>): the comparisons of a text with a value of another type (kl_cmp, kl_in, kl_between), and
// SQL Server's functions that SQLite has under the same names but computes otherwise. Each is
// registered on a connection when a statement first calls it, by the bit of its place in the list.
inline constexpr const char* kCallersFunctions[] = {
    "cmp",  "in",   "between", "upper",   "lower",   "substring", "replace", "char", "power",
    "log",  "avg",  "sum",     "sqrt",    "exp",     "log10",     "sin",     "cos",  "tan",
    "asin", "acos", "atan",    "degrees", "radians", "abs",       "ceiling", "floor"};
// The bit of a name of that list, in any letters (0 for another name).
uint32_t CallersFunctionBit(std::string_view name);
// Registers the functions of those bits on a connection.
void RegisterCallersFunctions(sqlite3* db, uint32_t bits);

} // namespace data::sqlite
