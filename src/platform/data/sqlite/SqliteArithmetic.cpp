#include "platform/data/sqlite/SqliteArithmetic.h"

#include "platform/data/sqlite/SqliteCallbacks.h"
#include "platform/data/sqlite/SqliteDates.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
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
        const std::string joined = ValueText(argv[0]) + ValueText(argv[1]);
        sqlite3_result_text(ctx, joined.c_str(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
        return;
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

// a / b: SQL Server's division of numbers (whole numbers cut towards zero), failing on a divisor of
// zero; a text beside a number read as one, two texts or a date refused as SQL Server refuses them.
void FnDivide(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (IsText(argv[0]) && IsText(argv[1])) {
        ResultError(ctx, "Operand data type varchar is invalid for divide operator.");
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (IsText(argv[i]) && CanonicalDateIn(ValueText(argv[i]))) {
            ResultError(ctx, "Operand data type datetime is invalid for divide operator.");
            return;
        }
    Operands o;
    if (!NumericOperands(ctx, argv, o)) return;
    if (o.whole[1] ? o.integer[1] == 0 : o.real[1] == 0) {
        ResultError(ctx, "Divide by zero error encountered.");
        return;
    }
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

// The number ROUND works on: a text read as SQL Server converts it to float, whatever the digits.
// False, with the error raised, when it is no number.
bool RoundedValue(sqlite3_context* ctx, sqlite3_value* x, double& value) {
    if (!IsText(x)) {
        value = sqlite3_value_double(x);
        return true;
    }
    std::string error;
    const std::optional<double> d = TextToReal(ValueText(x), "float", error);
    if (!d) {
        ResultError(ctx, error);
        return false;
    }
    value = *d;
    return true;
}

// ROUND(x, digits[, function]): rounded half away from zero, or, with a function that is not 0,
// truncated towards zero. Digits of 0 or more as SQLite's round; fewer, to tens, hundreds, ... a
// whole number staying whole (ROUND(125, -1) is 130, ROUND(123.456, -1) 120, ROUND(125, -1, 1)
// 120).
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
    if (!RoundedValue(ctx, x, v)) return;
    if (digits >= 0) {
        sqlite3_result_double(ctx, truncate ? TruncateAsDecimal(v, digits) : RoundAsSqlite(v, digits));
        return;
    }
    // Beyond 308 places every number rounds to 0; the bound also keeps the negation defined.
    if (digits < -308) {
        sqlite3_result_double(ctx, 0.0);
        return;
    }
    const double step = std::pow(10.0, static_cast<double>(-digits));
    const double rounded = (truncate ? std::trunc(v / step) : std::round(v / step)) * step;
    if (!std::isfinite(rounded) && std::isfinite(v)) {
        ResultError(ctx, "Arithmetic overflow error converting expression to data type float.");
        return;
    }
    sqlite3_result_double(ctx, rounded);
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

void RegisterArithmetic(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    CreateFunction<FnAdd>(db, "kl_add", 2, flags);
    CreateFunction<FnDivide>(db, "kl_divide", 2, flags);
    CreateFunction<FnRound>(db, "kl_round", 2, flags);
    CreateFunction<FnRound>(db, "kl_round", 3, flags);
}

std::string ValueText(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

void ResultError(sqlite3_context* ctx, const std::string& message) {
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

} // namespace data::sqlite
