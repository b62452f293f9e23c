#pragma once
// SQL Server's arithmetic of decimals and money on the embedded engine, exact at the precision and
// scale of each result (internal to the SQLite backend). The engine holds a decimal as the binary
// real number nearest to it (SQLite's REAL), which stands for that decimal itself for every value of
// up to 15 significant digits: 0.1 + 0.2 is the number 0.3 is, so that comparisons, ORDER BY, GROUP
// BY, DISTINCT and UNION of decimals give SQL Server's outcome. The typing of a caller's text
// (CallersTypes.h) writes each operation whose result is a decimal or money as a call of kl_decimal,
// and each SUM and AVG of decimals or money through kl_decimal_sum and kl_decimal_avg:
// - kl_decimal(a, b, op, scaleA, scaleB, type): a op b for op "+", "-", "*", "/" or "%", each operand
//   read as the decimal it stands for at its type's scale (a real number at most scaleA places,
//   rounded half away from zero; a whole number as it is; a text of digits exactly), the result
//   computed exactly and brought to the scale of `type` ("DECIMAL(p,s)", "MONEY", "SMALLMONEY") as
//   SQL Server brings it: rounded half away from zero, a quotient cut towards zero; past the type's
//   precision (money's range) it fails with SQL Server's overflow, a divisor of zero with its error.
//   NULL when an operand is NULL.
// - kl_decimal_sum(x), kl_decimal_avg(x): the exact sum of the values (NULLs aside), and their exact
//   average cut after 38 places, as texts of digits that kl_decimal takes exactly (NULL over no
//   value); windows take values out again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace data::sqlite {

// An exact decimal number: its digits without the point (the most significant first, no leading
// zero; empty for 0) and how many of them follow the point.
struct ExactDecimal {
    bool negative = false;
    std::string digits;
    int scale = 0;
};

// A number written as DecimalDigits writes it (SqliteArithmetic.h: an optional "-", digits, an
// optional "." and digits), exactly; nothing for another text.
std::optional<ExactDecimal> ExactFromDigits(std::string_view text);
// The number written in decimal digits ("-0.25", "3").
std::string DigitsText(const ExactDecimal& x);

// The operations, exact: a sum, a product, the quotient cut after `scale` places (b not 0), and
// the remainder of the division cut towards zero, with the dividend's sign (b not 0).
ExactDecimal Sum(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal Product(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal Quotient(const ExactDecimal& a, const ExactDecimal& b, int scale);
ExactDecimal Remainder(const ExactDecimal& a, const ExactDecimal& b);
// x with `scale` places: rounded half away from zero, or cut towards zero.
ExactDecimal AtScale(const ExactDecimal& x, int scale, bool cut = false);
// The digits of x before its point.
int WholeDigits(const ExactDecimal& x);

// A link of decimals or money of a chain of a caller's operators (SqliteFunctions.cpp, regexp):
// kl_op_decimal(b, op, scaleA, scaleB, type) reads b as kl_decimal reads it and gives it packed with
// the link's operator, a's scale and the result's type, tagged kDecimalStep (the value's subtype);
// DecimalLink computes a op b from it as kl_decimal(a, b, op, scaleA, scaleB, type) does. A reversed
// link, op "r+" and the like, computes b op a: its operand is the left one (scaleA is then the scale
// of the value before the link, scaleB that of its operand).
inline constexpr unsigned char kDecimalStep = 'D';
void DecimalLink(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* step);

// Registers kl_decimal, kl_decimal_sum, kl_decimal_avg and kl_op_decimal on a connection.
void RegisterDecimals(sqlite3* db);

} // namespace data::sqlite
