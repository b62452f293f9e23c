#pragma once
// Dates on the embedded engine (internal to the SQLite backend): the canonical text the date columns
// hold, and the T-SQL date literals read into a date, shared by the functions, the arithmetic and the
// triggers of the date columns.
#include "platform/rtl/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

struct sqlite3_value;

namespace data::sqlite {

// The canonical text of a date ("YYYY-MM-DD HH:MM:SS.mmm").
std::string CanonicalDate(rtl::TDateTime value);
// A number converted to a date as SQL Server converts it: days, and a fraction of one, from
// 1900-01-01 (45000.5 is 2023-03-17 12:00, -1 is 1899-12-31); not checked against the dates' years.
rtl::TDateTime DateFromDays(double days);
// A date read from a text (DateFromLiteral), or from a number (DateFromDays).
std::optional<rtl::TDateTime> DateFromValue(sqlite3_value* value);
// The date of a T-SQL date literal in the forms SQL Server reads whatever its language: 'yyyymmdd'
// and 'yyyy-mm-dd' (the canonical form among them), each alone or with a time of day
// 'hh:mm[:ss[.fff]]' after blanks ("T" too after the second), blanks around it; nothing for any
// other text or a day or time that does not exist.
std::optional<rtl::TDateTime> DateFromLiteral(std::string_view text);
// True when the text has the canonical date form.
bool LooksLikeCanonicalDate(std::string_view text);

} // namespace data::sqlite
