#include "platform/data/sqlite/SqliteArithmetic.h"

#include "platform/data/sqlite/EngineMemory.h"
#include "platform/data/sqlite/SqliteCallbacks.h"
#include "platform/data/sqlite/SqliteDates.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace data::sqlite {

namespace {

bool IsText(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

// The date a value of the engine's canonical form holds (a date column's, GETDATE()'s), which SQL
// Server's "+" moves by days; nothing for any other text, which it reads as a number.
std::optional<rtl::TDateTime> CanonicalDateIn(const std::string& text) {
    if (text.size() != 23 || !LooksLikeCanonicalDate(text)) return std::nullopt;
    return DateFromLiteral(text);
}

// A text operand of an arithmetic operator converted to the type of the other, a number: a whole
// number beside a whole number (int), any number beside one with a fraction (float), as SQL Server
// converts it. False, with the error raised, when it is no such number.
bool TextAsNumberBeside(sqlite3_context* ctx, const std::string& text, sqlite3_value* other, int64_t& whole,
                        double& real, bool& isWhole) {
    std::string error;
    if (sqlite3_value_type(other) == SQLITE_INTEGER) {
        static const IntegerType bigint = *IntegerTypeNamed("bigint");
        const int64_t beside = sqlite3_value_int64(other);
        const IntegerType type =
            beside >= INT32_MIN && beside <= INT32_MAX ? *IntegerTypeNamed("int") : bigint;
        if (const std::optional<int64_t> n = TextToInteger(text, type, error)) {
            whole = *n;
            isWhole = true;
            return true;
        }
    } else if (const std::optional<double> d = TextToReal(text, "float", error)) {
        real = *d;
        isWhole = false;
        return true;
    }
    ResultError(ctx, error);
    return false;
}

// Both operands as numbers: each that is a text converted beside the other. False, with the error
// raised, when a text is no number.
struct Operands {
    bool whole[2] = {false, false};
    int64_t integer[2] = {0, 0};
    double real[2] = {0, 0};
    double Real(int i) const { return whole[i] ? static_cast<double>(integer[i]) : real[i]; }
};
bool NumericOperands(sqlite3_context* ctx, sqlite3_value** argv, Operands& o) {
    for (int i = 0; i < 2; ++i) {
        sqlite3_value* v = argv[i];
        if (IsText(v)) {
            if (!TextAsNumberBeside(ctx, ValueText(v), argv[1 - i], o.integer[i], o.real[i], o.whole[i]))
                return false;
        } else if (sqlite3_value_type(v) == SQLITE_INTEGER) {
            o.whole[i] = true;
            o.integer[i] = sqlite3_value_int64(v);
        } else {
            o.real[i] = sqlite3_value_double(v);
        }
    }
    return true;
}

// a + b: two texts joined; a date moved by a number of days; numbers added, a text beside a number
// read as one (SQLite's sum of two whole numbers that overflows is a real one, as before).
void FnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool text0 = IsText(argv[0]), text1 = IsText(argv[1]);
    if (text0 && text1) {
        const void* first = sqlite3_value_text(argv[0]);
        const auto firstBytes = static_cast<std::uint64_t>(sqlite3_value_bytes(argv[0]));
        const void* second = sqlite3_value_text(argv[1]);
        const auto secondBytes = static_cast<std::uint64_t>(sqlite3_value_bytes(argv[1]));
        if (first == nullptr || second == nullptr) return sqlite3_result_error_nomem(ctx);
        return ResultNewText(ctx, firstBytes + secondBytes, [&](char* joined) {
            std::memcpy(joined, first, firstBytes);
            std::memcpy(joined + firstBytes, second, secondBytes);
        });
    }
    if (text0 != text1) {
        const int t = text0 ? 0 : 1;
        if (const std::optional<rtl::TDateTime> date = CanonicalDateIn(ValueText(argv[t]))) {
            const rtl::TDateTime moved = *date + sqlite3_value_double(argv[1 - t]);
            if (!rtl::IsValidDateTime(moved)) {
                ResultError(ctx, "Adding a value to a 'datetime' column caused an overflow.");
                return;
            }
            const std::string s = CanonicalDate(moved);
            sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    Operands o;
    if (!NumericOperands(ctx, argv, o)) return;
    int64_t sum = 0;
    if (o.whole[0] && o.whole[1] && !__builtin_add_overflow(o.integer[0], o.integer[1], &sum)) {
        sqlite3_result_int64(ctx, sum);
        return;
    }
    sqlite3_result_double(ctx, o.Real(0) + o.Real(1));
}

// The operands of "/" or "%" (`name`) as numbers, a text beside a number read as one. False when
// the result is given already: NULL for a NULL, SQL Server's error for two texts (`twoTexts`), a
// date, a text that is no number or a divisor of zero.
bool DividedOperands(sqlite3_context* ctx, sqlite3_value** argv, const char* name, const char* twoTexts,
                     Operands& o) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (IsText(argv[0]) && IsText(argv[1])) {
        ResultError(ctx, twoTexts);
        return false;
    }
    for (int i = 0; i < 2; ++i)
        if (IsText(argv[i]) && CanonicalDateIn(ValueText(argv[i]))) {
            ResultError(ctx, std::string("Operand data type datetime is invalid for ") + name + " operator.");
            return false;
        }
    if (!NumericOperands(ctx, argv, o)) return false;
    if (o.whole[1] ? o.integer[1] == 0 : o.real[1] == 0) {
        ResultError(ctx, "Divide by zero error encountered.");
        return false;
    }
    return true;
}

// a / b: SQL Server's division of numbers (whole numbers cut towards zero), failing on a divisor of
// zero; a text beside a number read as one, two texts or a date refused as SQL Server refuses them.
void FnDivide(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Operands o;
    if (!DividedOperands(ctx, argv, "divide", "Operand data type varchar is invalid for divide operator.", o))
        return;
    if (o.whole[0] && o.whole[1] && !(o.integer[0] == INT64_MIN && o.integer[1] == -1)) {
        sqlite3_result_int64(ctx, o.integer[0] / o.integer[1]);
        return;
    }
    sqlite3_result_double(ctx, o.Real(0) / o.Real(1));
}

// SQLite's own round(x, digits) for digits of 0 or more: half away from zero, at most 30 digits,
// through its printf's decimal text of the value.
double RoundAsSqlite(double r, int64_t digits) {
    const int n = static_cast<int>(std::min<int64_t>(digits, 30));
    if (r < -4503599627370496.0 || r > 4503599627370496.0) return r; // no fraction to round
    if (n == 0) return static_cast<double>(static_cast<sqlite3_int64>(r + (r < 0 ? -0.5 : 0.5)));
    char* text = sqlite3_mprintf("%!.*f", n, r);
    if (text == nullptr) return r;
    const double rounded = std::strtod(text, nullptr);
    sqlite3_free(text);
    return rounded;
}

// x cut after `digits` places of its decimal text (the shortest that reads back as x): SQL Server's
// truncation of a decimal number, without the binary fraction's last digits (1.15 stays 1.15).
double TruncateAsDecimal(double x, int64_t digits) {
    if (!std::isfinite(x) || x < -4503599627370496.0 || x > 4503599627370496.0) return x; // no fraction
    char text[400];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
    if (written.ec != std::errc()) return x;
    const char* point = std::find(text, written.ptr, '.');
    if (written.ptr - point - 1 <= digits) return x; // no more places than that
    // + 0.0: a negative number cut to nothing is 0, not -0.
    const char* end = point + digits + (digits > 0 ? 1 : 0);
    return std::strtod(std::string(text, static_cast<size_t>(end - text)).c_str(), nullptr) + 0.0;
}

// An argument of a function SQL Server computes in float (ROUND's first one among them): a number,
// or a text converted to one as SQL Server converts it to float, whatever its digits. False, with
// the error raised, for a text that is no number.
bool FloatArgument(sqlite3_context* ctx, sqlite3_value* v, double& out) {
    if (!IsText(v)) {
        out = sqlite3_value_double(v);
        return true;
    }
    std::string error;
    const std::optional<double> d = TextToReal(ValueText(v), "float", error);
    if (!d) {
        ResultError(ctx, error);
        return false;
    }
    out = *d;
    return true;
}

// ROUND(x, digits[, function[, whole digits]]): rounded half away from zero, or, with a function
// that is not 0, truncated towards zero. Digits of 0 or more as SQLite's round; fewer, to tens,
// hundreds, ... a whole number staying whole (ROUND(125, -1) is 130, ROUND(123.456, -1) 120,
// ROUND(125, -1, 1) 120).
void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    sqlite3_value* x = argv[0];
    bool truncate = false;
    if (argc > 2) {
        // The function is an int: a text converted to one, a fraction cut.
        sqlite3_value* function = argv[2];
        if (IsText(function)) {
            std::string error;
            const std::optional<int64_t> n =
                TextToInteger(ValueText(function), *IntegerTypeNamed("int"), error);
            if (!n) {
                ResultError(ctx, error);
                return;
            }
            truncate = *n != 0;
        } else {
            truncate = sqlite3_value_type(function) == SQLITE_INTEGER
                           ? sqlite3_value_int64(function) != 0
                           : std::trunc(sqlite3_value_double(function)) != 0;
        }
    }
    const int64_t digits = sqlite3_value_int64(argv[1]);
    if (digits < 0 && sqlite3_value_type(x) == SQLITE_INTEGER) {
        const int64_t v = sqlite3_value_int64(x);
        if (digits < -18) { // 10^19 is beyond every whole number: all round to 0
            sqlite3_result_int64(ctx, 0);
            return;
        }
        int64_t step = 1;
        for (int64_t i = 0; i < -digits; ++i)
            step *= 10;
        int64_t quotient = v / step;
        const int64_t rest = v % step;
        if (!truncate && 2 * (rest < 0 ? -rest : rest) >= step) quotient += v < 0 ? -1 : 1;
        int64_t rounded = 0;
        if (__builtin_mul_overflow(quotient, step, &rounded)) {
            ResultError(ctx, "Arithmetic overflow error converting expression to data type bigint.");
            return;
        }
        sqlite3_result_int64(ctx, rounded);
        return;
    }
    double v = 0;
    if (!FloatArgument(ctx, x, v)) return;
    double rounded = 0.0;
    if (digits >= 0) {
        rounded = truncate ? TruncateAsDecimal(v, digits) : RoundAsSqlite(v, digits);
    } else if (digits >= -308) { // beyond 308 places every number rounds to 0 (and the negation holds)
        const double step = std::pow(10.0, static_cast<double>(-digits));
        rounded = (truncate ? std::trunc(v / step) : std::round(v / step)) * step;
        if (!std::isfinite(rounded) && std::isfinite(v)) {
            ResultError(ctx, "Arithmetic overflow error converting expression to data type float.");
            return;
        }
    }
    // The ROUND of a decimal literal keeps the literal's type, whose whole digits the dialect gives
    // as a fourth argument: a value with more of them overflows it (ROUND(748.58, -3) is 1000.00,
    // beyond a decimal(5, 2)).
    if (argc > 3 && std::fabs(rounded) >= std::pow(10.0, static_cast<double>(sqlite3_value_int64(argv[3])))) {
        ResultError(ctx, "Arithmetic overflow error converting expression to data type numeric.");
        return;
    }
    sqlite3_result_double(ctx, rounded);
}

// a % b: the remainder of SQL Server's division, the dividend's sign on it (7.5 % 2 is 1.5, -7 % 2
// is -1), failing on a divisor of zero; a text beside a number read as one, two texts or a date
// refused as SQL Server refuses them.
void FnModulo(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Operands o;
    if (!DividedOperands(ctx, argv, "modulo",
                         "The data types varchar and varchar are incompatible in the modulo operator.", o))
        return;
    if (o.whole[0] && o.whole[1]) {
        sqlite3_result_int64(ctx, o.integer[1] == -1 ? 0 : o.integer[0] % o.integer[1]);
        return;
    }
    sqlite3_result_double(ctx, std::fmod(o.Real(0), o.Real(1)));
}

// A value as SQLite's own arithmetic operators read it: a whole number or a real one; a text (a
// blob's too) the number it starts with, whole when it is written without a point or an exponent and
// fits 64 bits ('12abc' is 12, '1.0' is 1.0, 'abc' is 0).
struct SqliteNumber {
    bool whole = true;
    int64_t integer = 0;
    double real = 0;
    double Real() const { return whole ? static_cast<double>(integer) : real; }
};
SqliteNumber AsSqliteNumber(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return {true, sqlite3_value_int64(v), 0};
    case SQLITE_FLOAT:
        return {false, 0, sqlite3_value_double(v)};
    default:
        break;
    }
    const std::string text = ValueText(v);
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t from = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    const bool point =
        i < text.size() && text[i] == '.' &&
        (i > digits || (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))));
    const bool exponent = i > digits && i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E') &&
                          (std::isdigit(static_cast<unsigned char>(text[i + 1])) ||
                           (i + 2 < text.size() && (text[i + 1] == '-' || text[i + 1] == '+') &&
                            std::isdigit(static_cast<unsigned char>(text[i + 2]))));
    if (i == digits || (!point && !exponent)) {
        int64_t n = 0;
        const char* begin = text.data() + from + (from < text.size() && text[from] == '+' ? 1 : 0);
        if (i == digits) return {true, 0, 0};
        if (std::from_chars(begin, text.data() + i, n).ec == std::errc()) return {true, n, 0};
    }
    return {false, 0, sqlite3_value_double(v)};
}

// a - b and a * b as SQLite's own operators compute them (the chain of a caller's text computes the
// links SQLite's operators would: SQLite's "-" and "*" alone stay in the text): whole numbers whole,
// a result past 64 bits a real one, a result that is no number NULL.
void SqliteArithmetic(sqlite3_context* ctx, sqlite3_value** argv, bool multiply) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const SqliteNumber a = AsSqliteNumber(argv[0]), b = AsSqliteNumber(argv[1]);
    int64_t whole = 0;
    if (a.whole && b.whole &&
        !(multiply ? __builtin_mul_overflow(a.integer, b.integer, &whole)
                   : __builtin_sub_overflow(a.integer, b.integer, &whole)))
        return sqlite3_result_int64(ctx, whole);
    const double real = multiply ? a.Real() * b.Real() : a.Real() - b.Real();
    if (std::isnan(real)) return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, real);
}

// a & b and a | b (SQLite's own, of the numbers' whole parts), a ^ b (their exclusive or).
void Bitwise(sqlite3_context* ctx, sqlite3_value** argv, char op) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
    sqlite3_result_int64(ctx, op == '&' ? (a & b) : op == '|' ? (a | b) : (a ^ b));
}

constexpr const char* kInvalidFloatingPoint = "An invalid floating point operation occurred.";

// A result of a function computed in float: a value beyond float fails as SQL Server fails it, one
// nearer 0 than float's least normal value (2.23e-308) is 0, as SQL Server's float holds none of
// them (RADIANS(1e-307) is 0).
void ResultFloat(sqlite3_context* ctx, double value) {
    if (std::isnan(value)) return ResultError(ctx, kInvalidFloatingPoint);
    if (!std::isfinite(value))
        return ResultError(ctx, "Arithmetic overflow error converting expression to data type float.");
    sqlite3_result_double(ctx, std::fpclassify(value) == FP_SUBNORMAL ? 0.0 : value);
}

// The functions of one float argument (SQRT, EXP, LOG10, SIN, ...): outside their domain (SQRT(-1),
// LOG10(0), ASIN(2)) SQL Server fails where SQLite gives NULL. DEGREES and RADIANS keep a whole
// number whole (RADIANS(180) is 3), as SQL Server gives the argument's type.
struct FloatFunction {
    const char* name;
    double (*f)(double);
    bool keepsWhole;
};
const FloatFunction kFloatFunctions[] = {
    {"sqrt", [](double x) { return std::sqrt(x); }, false},
    {"exp", [](double x) { return std::exp(x); }, false},
    {"log10", [](double x) { return x == 0 ? std::nan("") : std::log10(x); }, false},
    {"sin", [](double x) { return std::sin(x); }, false},
    {"cos", [](double x) { return std::cos(x); }, false},
    {"tan", [](double x) { return std::tan(x); }, false},
    {"asin", [](double x) { return std::asin(x); }, false},
    {"acos", [](double x) { return std::acos(x); }, false},
    {"atan", [](double x) { return std::atan(x); }, false},
    {"degrees", [](double x) { return x * (180.0 / 3.14159265358979323846); }, true},
    {"radians", [](double x) { return x * (3.14159265358979323846 / 180.0); }, true},
};
void FnFloat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* function = static_cast<const FloatFunction*>(sqlite3_user_data(ctx));
    double x = 0;
    if (!FloatArgument(ctx, argv[0], x)) return;
    const double y = function->f(x);
    if (function->keepsWhole && sqlite3_value_type(argv[0]) == SQLITE_INTEGER && std::isfinite(y)) {
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::trunc(y)));
        return;
    }
    ResultFloat(ctx, y);
}

// ABS, CEILING and FLOOR as SQL Server computes them: a whole number stays whole (the ABS of the
// least bigint past its type), a number with a fraction, or a text read as a float, gives a number
// with one (SQLite's floor reads a text that is no number as NULL, its abs as 0); never -0, which no
// decimal is.
enum class WholePart : char { Abs, Ceiling, Floor };
void FnWholePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto part = *static_cast<const WholePart*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const int64_t x = sqlite3_value_int64(argv[0]);
        if (part != WholePart::Abs) return sqlite3_result_int64(ctx, x);
        if (x == INT64_MIN)
            return ResultError(ctx, "Arithmetic overflow error converting expression to data type bigint.");
        return sqlite3_result_int64(ctx, x < 0 ? -x : x);
    }
    double x = 0;
    if (!FloatArgument(ctx, argv[0], x)) return;
    const double y = part == WholePart::Abs       ? std::fabs(x)
                     : part == WholePart::Ceiling ? std::ceil(x)
                                                  : std::floor(x);
    sqlite3_result_double(ctx, y + 0.0);
}

// LOG(x[, base]): the natural logarithm, or the one of the base (SQLite's log is another: of base
// 10, its base first).
void FnLog(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    double x = 0, base = 0;
    if (!FloatArgument(ctx, argv[0], x) || (argc > 1 && !FloatArgument(ctx, argv[1], base))) return;
    if (x <= 0 || (argc > 1 && (base <= 0 || base == 1))) return ResultError(ctx, kInvalidFloatingPoint);
    ResultFloat(ctx, argc > 1 ? std::log(x) / std::log(base) : std::log(x));
}

// POWER(x, y) in x's type, as SQL Server gives it: a whole number whole (POWER(2, -1) is 0, the
// fraction cut), beyond its type an overflow; a number with a fraction, or a text, in float. The
// type of a whole number is the third argument when the statement knows it ('INT', 'BIGINT'), else
// the one its value fits.
void FnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double y = 0;
    if (!FloatArgument(ctx, argv[1], y)) return;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const int64_t x = sqlite3_value_int64(argv[0]);
        const std::optional<IntegerType> declared =
            argc > 2 ? IntegerTypeNamed(ValueText(argv[2])) : std::nullopt;
        const bool isInt =
            declared ? std::string_view(declared->name) != "bigint" : x >= INT32_MIN && x <= INT32_MAX;
        const int64_t lowest = isInt ? INT32_MIN : INT64_MIN, highest = isInt ? INT32_MAX : INT64_MAX;
        const std::string overflow =
            std::string("Arithmetic overflow error converting expression to data type ") +
            (isInt ? "int" : "bigint") + ".";
        if (y >= 0 && y == std::trunc(y) && y < 64) {
            // Multiplied out, exactly.
            int64_t r = 1;
            for (int k = 0; k < static_cast<int>(y); ++k)
                if (__builtin_mul_overflow(r, x, &r) || r < lowest || r > highest)
                    return ResultError(ctx, overflow);
            sqlite3_result_int64(ctx, r);
            return;
        }
        const double r = std::pow(static_cast<double>(x), y);
        if (std::isnan(r)) return ResultError(ctx, kInvalidFloatingPoint);
        const double cut = std::trunc(r);
        if (!(cut >= static_cast<double>(lowest) && cut < static_cast<double>(highest) + 1.0))
            return ResultError(ctx, overflow);
        sqlite3_result_int64(ctx, static_cast<int64_t>(cut));
        return;
    }
    double x = 0;
    if (!FloatArgument(ctx, argv[0], x)) return;
    if (x == 0 && y < 0) return ResultError(ctx, kInvalidFloatingPoint);
    ResultFloat(ctx, std::pow(x, y));
}

// AVG as SQL Server computes it: of whole numbers a whole number (the sum divided as whole numbers
// are, 1 for 1 and 2), of any number with a fraction a number with one; a text fails. A window
// takes values out again (xInverse).
struct Average {
    int64_t count = 0;
    int64_t wholes = 0; // the sum of the whole numbers
    double reals = 0;   // the sum of the numbers with a fraction
    int64_t realCount = 0;
    bool overflow = false;
    bool intSum = false; // the average of tinyint, smallint or int values: their sum is an int
};
void AverageStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* a = static_cast<Average*>(sqlite3_aggregate_context(ctx, sizeof(Average)));
    if (a == nullptr) return sqlite3_result_error_nomem(ctx);
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        if (__builtin_add_overflow(a->wholes, sqlite3_value_int64(v), &a->wholes)) a->overflow = true;
        break;
    case SQLITE_FLOAT:
        a->reals += sqlite3_value_double(v);
        ++a->realCount;
        break;
    default:
        return ResultError(ctx, std::string("Operand data type ") +
                                    (CanonicalDateIn(ValueText(v)) ? "datetime" : "varchar") +
                                    " is invalid for avg operator.");
    }
    ++a->count;
}
// SUM as SQL Server computes it: of whole numbers a whole number, of any number with a fraction a
// number with one; a text fails.
void SumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsText(argv[0]))
        return ResultError(ctx, std::string("Operand data type ") +
                                    (CanonicalDateIn(ValueText(argv[0])) ? "datetime" : "varchar") +
                                    " is invalid for sum operator.");
    AverageStep(ctx, argc, argv);
}
void SumValue(sqlite3_context* ctx) {
    const auto* a = static_cast<const Average*>(sqlite3_aggregate_context(ctx, 0));
    if (a == nullptr || a->count == 0) return sqlite3_result_null(ctx);
    if (a->overflow)
        return ResultError(ctx, "Arithmetic overflow error converting expression to data type bigint.");
    if (a->realCount == 0) return sqlite3_result_int64(ctx, a->wholes);
    sqlite3_result_double(ctx, static_cast<double>(a->wholes) + a->reals);
}
void AverageInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* a = static_cast<Average*>(sqlite3_aggregate_context(ctx, sizeof(Average)));
    if (a == nullptr) return sqlite3_result_error_nomem(ctx);
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        if (__builtin_sub_overflow(a->wholes, sqlite3_value_int64(v), &a->wholes)) a->overflow = true;
        break;
    case SQLITE_FLOAT:
        a->reals -= sqlite3_value_double(v);
        --a->realCount;
        break;
    default:
        return;
    }
    --a->count;
}
// AVG of tinyint, smallint or int values (kl_avg_int): SQL Server sums them as an int, which fails
// past its range however small the average.
void IntAverageStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    AverageStep(ctx, argc, argv);
    if (auto* a = static_cast<Average*>(sqlite3_aggregate_context(ctx, sizeof(Average)))) a->intSum = true;
}
void AverageValue(sqlite3_context* ctx) {
    const auto* a = static_cast<const Average*>(sqlite3_aggregate_context(ctx, 0));
    if (a == nullptr || a->count == 0) return sqlite3_result_null(ctx);
    if (a->overflow)
        return ResultError(ctx, "Arithmetic overflow error converting expression to data type bigint.");
    if (a->intSum && (a->wholes < INT32_MIN || a->wholes > INT32_MAX))
        return ResultError(ctx, "Arithmetic overflow error converting expression to data type int.");
    if (a->realCount == 0) return sqlite3_result_int64(ctx, a->wholes / a->count);
    sqlite3_result_double(ctx, (static_cast<double>(a->wholes) + a->reals) / static_cast<double>(a->count));
}

} // namespace

std::optional<IntegerType> IntegerTypeNamed(std::string_view name) {
    static const IntegerType types[] = {
        {"int", INT32_MIN, INT32_MAX},
        {"bigint", INT64_MIN, INT64_MAX},
        {"smallint", INT16_MIN, INT16_MAX},
        {"tinyint", 0, 255},
    };
    if (rtl::SameText(name, "INTEGER")) return types[0];
    for (const IntegerType& type : types)
        if (rtl::SameText(name, type.name)) return type;
    return std::nullopt;
}

std::optional<int64_t> TextToInteger(std::string_view text, const IntegerType& type, std::string& error) {
    const std::string trimmed = rtl::Trim(text);
    size_t i = 0;
    const bool negative = !trimmed.empty() && trimmed[0] == '-';
    if (!trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+')) ++i;
    bool digits = false, overflow = false;
    uint64_t magnitude = 0;
    for (; i < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[i])); ++i) {
        digits = true;
        const uint64_t digit = static_cast<uint64_t>(trimmed[i] - '0');
        if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (trimmed.empty()) return 0;
    if (!digits || i != trimmed.size()) {
        error = "Conversion failed when converting the varchar value '" + std::string(text) +
                "' to data type " + type.name + ".";
        return std::nullopt;
    }
    const uint64_t highest = static_cast<uint64_t>(type.highest);
    const uint64_t lowestMagnitude = type.lowest < 0 ? static_cast<uint64_t>(-(type.lowest + 1)) + 1 : 0;
    if (overflow || (negative ? magnitude > lowestMagnitude : magnitude > highest)) {
        error = "The conversion of the varchar value '" + std::string(text) + "' overflowed an " +
                (type.name[0] == 'i' ? "int" : type.name) + " column.";
        return std::nullopt;
    }
    if (!negative) return static_cast<int64_t>(magnitude);
    return magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
}

std::optional<double> TextToReal(std::string_view text, const char* typeName, std::string& error) {
    const std::string trimmed = rtl::Trim(text);
    // Digits, at most one ".", then an optional exponent: what strtod reads, without its
    // hexadecimal, infinity and NaN forms.
    size_t i = 0;
    if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) ++i;
    size_t mantissa = 0;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++mantissa;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    bool valid = mantissa > 0;
    if (valid && i < trimmed.size() && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
        ++i;
        if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) ++i;
        size_t exponent = 0;
        for (; i < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[i])); ++i)
            ++exponent;
        valid = exponent > 0;
    }
    // A text of blanks is 0 as a float, and no number as a decimal.
    if (trimmed.empty() && std::string_view(typeName) == "float") return 0.0;
    if (valid && i == trimmed.size()) {
        const double value = std::strtod(trimmed.c_str(), nullptr);
        if (std::isfinite(value)) return value;
    }
    error = std::string("Error converting data type varchar to ") + typeName + ".";
    return std::nullopt;
}

std::optional<double> DecimalAtScale(std::string_view digits, int precision, int scale) {
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    const size_t point = digits.find('.');
    std::string whole(digits.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view() : digits.substr(point + 1));
    // The places kept, then half away from zero on the first one dropped.
    const bool up =
        fraction.size() > static_cast<size_t>(scale) && fraction[static_cast<size_t>(scale)] >= '5';
    fraction.resize(static_cast<size_t>(scale), '0');
    std::string kept = whole + fraction;
    if (up) {
        size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    whole = kept.substr(0, kept.size() - static_cast<size_t>(scale));
    fraction = kept.substr(whole.size());
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() > static_cast<size_t>(precision - scale)) return std::nullopt;
    const std::string text = (negative ? "-" : "") + (whole.empty() ? "0" : whole) + "." + fraction;
    // + 0.0: a negative number rounded to nothing is 0, not -0.
    return std::strtod(text.c_str(), nullptr) + 0.0;
}

std::optional<std::string> DecimalDigits(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        if (!std::isfinite(x)) return std::nullopt;
        char text[400];
        const std::to_chars_result written =
            std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
        if (written.ec != std::errc()) return std::nullopt;
        return std::string(text, written.ptr);
    }
    case SQLITE_NULL:
        return std::nullopt;
    default:
        return DecimalDigitsOfText(ValueText(v));
    }
}

std::optional<std::string> DecimalDigitsOfText(std::string_view text) {
    std::string t = rtl::Trim(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const bool plus = i > 0 && t[0] == '+';
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i])))
            digit = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit) return std::nullopt;
    if (plus) t.erase(0, 1);
    return t;
}

void RegisterArithmetic(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    CreateFunction<FnAdd>(db, "kl_add", 2, flags);
    CreateFunction<FnDivide>(db, "kl_divide", 2, flags);
    CreateFunction<FnRound>(db, "kl_round", 2, flags);
    CreateFunction<FnRound>(db, "kl_round", 3, flags);
    CreateFunction<FnRound>(db, "kl_round", 4, flags);
    CreateFunction<FnModulo>(db, "kl_modulo", 2, flags);
    CreateWindowFunction<IntAverageStep, AverageValue, AverageValue, AverageInverse>(db, "kl_avg_int", 1,
                                                                                     flags);
}

void ResultOfOperator(sqlite3_context* ctx, char op, sqlite3_value* a, sqlite3_value* b) {
    sqlite3_value* operands[2] = {a, b};
    switch (op) {
    case '+':
        return FnAdd(ctx, 2, operands);
    case '-':
        return SqliteArithmetic(ctx, operands, false);
    case '*':
        return SqliteArithmetic(ctx, operands, true);
    case '/':
        return FnDivide(ctx, 2, operands);
    case '%':
        return FnModulo(ctx, 2, operands);
    default:
        return Bitwise(ctx, operands, op);
    }
}

void RegisterCallersNumberFunction(sqlite3* db, std::string_view name) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (name == "power") {
        CreateFunction<FnPower>(db, "kl_power", 2, flags);
        CreateFunction<FnPower>(db, "kl_power", 3, flags);
    } else if (name == "log") {
        CreateFunction<FnLog>(db, "kl_log", 1, flags);
        CreateFunction<FnLog>(db, "kl_log", 2, flags);
    } else if (name == "avg") {
        CreateWindowFunction<AverageStep, AverageValue, AverageValue, AverageInverse>(db, "kl_avg", 1, flags);
    } else if (name == "sum") {
        CreateWindowFunction<SumStep, SumValue, SumValue, AverageInverse>(db, "kl_sum", 1, flags);
    } else if (name == "abs" || name == "ceiling" || name == "floor") {
        static const WholePart kParts[] = {WholePart::Abs, WholePart::Ceiling, WholePart::Floor};
        const WholePart* part = name == "abs" ? &kParts[0] : name == "ceiling" ? &kParts[1] : &kParts[2];
        CreateFunction<FnWholePart>(db, (std::string("kl_") + std::string(name)).c_str(), 1, flags,
                                    const_cast<void*>(static_cast<const void*>(part)));
    } else {
        for (const FloatFunction& function : kFloatFunctions)
            if (name == function.name)
                CreateFunction<FnFloat>(db, (std::string("kl_") + function.name).c_str(), 1, flags,
                                        const_cast<void*>(static_cast<const void*>(&function)));
    }
}

std::string ValueText(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

void ResultError(sqlite3_context* ctx, const std::string& message) {
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

bool MayMakeText(sqlite3_context* ctx, std::uint64_t bytes) {
    constexpr std::uint64_t kLongestText = 2147483647;
    if (bytes > kLongestText) {
        ResultError(ctx, "Attempting to grow LOB beyond maximum allowed size of 2147483647 bytes.");
        return false;
    }
    const int engines = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    if (engines >= 0 && bytes > static_cast<std::uint64_t>(engines)) {
        ResultError(ctx, "A text of " + std::to_string(bytes) + " bytes is longer than the " +
                             std::to_string(engines) +
                             " bytes a value of the embedded database engine holds.");
        return false;
    }
    return MayTakeMemory(ctx, bytes);
}

bool MayTakeMemory(sqlite3_context* ctx, std::uint64_t bytes) {
    if (!PassesStatementMemoryCap(bytes)) return true;
    ResultError(ctx, StatementMemoryCapMessage());
    return false;
}

char* NewResultText(sqlite3_context* ctx, std::uint64_t bytes) {
    if (!MayMakeText(ctx, bytes)) return nullptr;
    char* text = static_cast<char*>(sqlite3_malloc64(bytes + 1));
    if (text == nullptr) sqlite3_result_error_nomem(ctx);
    return text;
}

void ResultText(sqlite3_context* ctx, char* text, std::uint64_t bytes) {
    text[bytes] = '\0';
    sqlite3_result_text64(ctx, text, bytes, sqlite3_free, SQLITE_UTF8);
}

} // namespace data::sqlite
