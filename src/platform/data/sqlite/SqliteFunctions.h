#pragma once
// SQL Server's functions and the code collation, registered on every SQLite
// connection the backend opens (internal to the SQLite backend). LIKE is T-SQL's: its
// sets and ranges ("[a-c]", "[^_]"), its characters compared as codes are.
#include "platform/rtl/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_value;

namespace data::sqlite {

// Name of the collation of code columns: codes compared as the database compares them
// (rtl::CompareCodes: letters of every alphabet without case, accents kept, trailing blanks
// ignored, punctuation ("*") before digits before letters).
inline constexpr const char* kCodeCollation = "KLCODE";

// Registers the collation and the functions on a connection.
void RegisterFunctions(sqlite3* db);

// The canonical text of a date ("YYYY-MM-DD HH:MM:SS.mmm").
std::string CanonicalDate(rtl::TDateTime value);
// A date read from a text (DateFromLiteral), or from a day number.
std::optional<rtl::TDateTime> DateFromValue(sqlite3_value* value);
// The date of a T-SQL date literal in the forms SQL Server reads whatever its language: 'yyyymmdd'
// and 'yyyy-mm-dd' (the canonical form among them), each alone or with a time of day
// 'hh:mm[:ss[.fff]]' after blanks ("T" too after the second), blanks around it; nothing for any
// other text or a day or time that does not exist.
std::optional<rtl::TDateTime> DateFromLiteral(std::string_view text);
// True when the text has the canonical date form.
bool LooksLikeCanonicalDate(std::string_view text);

} // namespace data::sqlite
