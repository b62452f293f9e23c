#pragma once
// SQL Server's arithmetic on the embedded engine (internal to the SQLite backend): the operators the
// dialect turns into calls ("+" into kl_add, "/" into kl_divide), ROUND with digits of any sign or
// with its third argument (kl_round), and the conversions of a text to a number that CAST, CONVERT
// and the operators share.
// SQLite reads a text as the number its leading digits write and divides by zero into NULL; SQL
// Server joins texts with "+", adds days to a date, and fails a text that is no number and a
// division by zero with its own errors, which these functions raise in its words.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace data::sqlite {

// One of SQL Server's whole-number types, by the name its messages use.
struct IntegerType {
    const char* name; // "int", "bigint", "smallint", "tinyint"
    int64_t lowest;
    int64_t highest;
};
// The type of that name in any letters ("INT", "integer", "BIGINT", ...); nothing for another.
std::optional<IntegerType> IntegerTypeNamed(std::string_view name);

// A text converted to a whole number of the type as SQL Server converts a varchar: blanks at both
// ends, an optional sign, decimal digits; a text of blanks is 0. Nothing, with SQL Server's error
// text in `error`, for a text that is no such number or one beyond the type's bounds.
std::optional<int64_t> TextToInteger(std::string_view text, const IntegerType& type, std::string& error);
// A text converted to a number with a fraction (float, decimal): blanks at both ends, an optional
// sign, digits with an optional "." and exponent; a text of blanks is 0 as a float. Nothing, with
// SQL Server's error text naming the type (`typeName`, "float" or "numeric"), for anything else.
std::optional<double> TextToReal(std::string_view text, const char* typeName, std::string& error);

// A number written in decimal digits (an optional "-", digits, an optional "." and digits, as
// DecimalDigits writes them) as SQL Server's decimal(precision, scale) holds it: rounded half away
// from zero at the scale through those digits (1.005 is 1.01 at scale 2, 2.5 is 3 at scale 0).
// Nothing when its whole part has more digits than precision - scale allow.
std::optional<double> DecimalAtScale(std::string_view digits, int precision, int scale);
// The decimal digits of a number: a whole number's, or a real number's shortest that read back as it
// (0.1 is "0.1"); of a text, the text without its blanks when it is such a number (no exponent).
// Nothing for a text of other characters, or a real number that is no number or an infinity.
std::optional<std::string> DecimalDigits(sqlite3_value* v);
// Those of a text.
std::optional<std::string> DecimalDigitsOfText(std::string_view text);

// Registers kl_add, kl_divide, kl_modulo, kl_round and kl_avg_int (the AVG of whole numbers of int
// or a smaller type, whose sum is an int) on a connection.
void RegisterArithmetic(sqlite3* db);
// a op b into a function's result, as a link of a chain of a caller's operators computes it
// (CallersTypes.h): "+", "/" and "%" as SQL Server's (kl_add, kl_divide, kl_modulo), "-", "*", "&"
// and "|" as SQLite's own operators, "^" the exclusive or of the numbers' whole parts.
void ResultOfOperator(sqlite3_context* ctx, char op, sqlite3_value* a, sqlite3_value* b);
// Registers the function of SQL Server's that a caller's statement calls as kl_<name> (POWER, LOG,
// AVG, SUM, SQRT, EXP, LOG10, SIN, COS, TAN, ASIN, ACOS, ATAN, DEGREES, RADIANS, ABS, CEILING, FLOOR)
// on a connection.
void RegisterCallersNumberFunction(sqlite3* db, std::string_view name);

// What the functions of this backend share: a value's text (empty for NULL), and an error raised
// with a message of any length.
std::string ValueText(sqlite3_value* v);
void ResultError(sqlite3_context* ctx, const std::string& message);

// Whether a function may make a text of `bytes` bytes: within SQL Server's bound on a text of a
// large-value type (2,147,483,647 bytes), within the engine's own bound on a value, and within the
// memory the statement may still take (EngineMemory.h). Else false, with the statement's error
// raised: a text made whole past the cap would take the memory the cap keeps.
bool MayMakeText(sqlite3_context* ctx, std::uint64_t bytes);
// Whether a function may take `bytes` more of memory for what it builds beside a text (the places of
// a long text's characters) within the statement's cap; else false, with the statement's error raised.
bool MayTakeMemory(sqlite3_context* ctx, std::uint64_t bytes);
// The function's result: a text of `bytes` bytes that `write` writes, made in the engine's memory
// (where it counts against the statement's cap and is not copied again) once MayMakeText allows it.
template <class Write> void ResultNewText(sqlite3_context* ctx, std::uint64_t bytes, const Write& write);

// The engine's memory for a function's text (internal to ResultNewText): `bytes` and its end, or
// nullptr with the statement's error raised.
char* NewResultText(sqlite3_context* ctx, std::uint64_t bytes);
void ResultText(sqlite3_context* ctx, char* text, std::uint64_t bytes);

template <class Write> void ResultNewText(sqlite3_context* ctx, std::uint64_t bytes, const Write& write) {
    char* text = NewResultText(ctx, bytes);
    if (text == nullptr) return;
    write(text);
    ResultText(ctx, text, bytes);
}

} // namespace data::sqlite
