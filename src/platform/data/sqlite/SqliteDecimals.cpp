#include "platform/data/sqlite/SqliteDecimals.h"

#include "platform/data/sqlite/SqliteArithmetic.h"
#include "platform/data/sqlite/SqliteCallbacks.h"
#include "platform/data/sqlite/SqliteDates.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace data::sqlite {

namespace {

// The most digits a decimal of SQL Server holds, before its point and in all.
constexpr int kMaxDigits = 38;

// Magnitudes: decimal digits, the most significant first, without leading zeros ("" is 0).
std::string Trimmed(std::string digits) {
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return digits;
}

int CompareMagnitudes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The digit of a magnitude `place` places from its last one (0 past its first).
int DigitFromEnd(const std::string& m, size_t place) {
    return place < m.size() ? m[m.size() - 1 - place] - '0' : 0;
}

std::string AddMagnitudes(const std::string& a, const std::string& b) {
    std::string out(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (size_t place = 0; place < out.size(); ++place) {
        const int d = DigitFromEnd(a, place) + DigitFromEnd(b, place) + carry;
        out[out.size() - 1 - place] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    return Trimmed(std::move(out));
}

// a - b, for a at least b.
std::string SubtractMagnitudes(const std::string& a, const std::string& b) {
    std::string out(a.size(), '0');
    int borrow = 0;
    for (size_t place = 0; place < a.size(); ++place) {
        int d = DigitFromEnd(a, place) - DigitFromEnd(b, place) - borrow;
        borrow = d < 0 ? 1 : 0;
        out[out.size() - 1 - place] = static_cast<char>('0' + d + 10 * borrow);
    }
    return Trimmed(std::move(out));
}

std::string MultiplyMagnitudes(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return "";
    // Each place's sum of digit products first (at most 81 for each digit of the shorter one), then
    // the carries from the last place.
    std::vector<uint32_t> places(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            places[i + j + 1] += static_cast<uint32_t>((a[i] - '0') * (b[j] - '0'));
    std::string out(places.size(), '0');
    uint32_t carry = 0;
    for (size_t k = places.size(); k-- > 0;) {
        const uint32_t d = places[k] + carry;
        out[k] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    return Trimmed(std::move(out));
}

// a / b cut towards zero (b not 0), by long division; the remainder in `rest`.
std::string DivideMagnitudes(const std::string& a, const std::string& b, std::string& rest) {
    std::string quotient;
    quotient.reserve(a.size());
    rest.clear();
    for (const char digit : a) {
        if (!rest.empty() || digit != '0') rest.push_back(digit);
        char q = '0';
        while (CompareMagnitudes(rest, b) >= 0) {
            rest = SubtractMagnitudes(rest, b);
            ++q;
        }
        quotient.push_back(q);
    }
    return Trimmed(std::move(quotient));
}

ExactDecimal Normalised(ExactDecimal x) {
    x.digits = Trimmed(std::move(x.digits));
    if (x.digits.empty()) x.negative = false;
    return x;
}

// The digits of x times 10 to the power of (scale - x.scale), for a scale at least x's.
std::string DigitsAt(const ExactDecimal& x, int scale) {
    return x.digits.empty() ? std::string()
                            : x.digits + std::string(static_cast<size_t>(scale - x.scale), '0');
}

// The type of a result of kl_decimal: its precision and scale, and money's range.
struct ResultType {
    int precision = kMaxDigits;
    int scale = 0;
    const char* name = "numeric";  // as SQL Server's messages name it
    const char* highest = nullptr; // money: the largest value's digits at scale 4
    const char* lowest = nullptr;  // money: the smallest value's
};

std::optional<ResultType> ResultTypeNamed(const std::string& written) {
    const std::string upper = rtl::UpperCase(written);
    if (upper == "MONEY") return ResultType{19, 4, "money", "9223372036854775807", "9223372036854775808"};
    if (upper == "SMALLMONEY") return ResultType{10, 4, "smallmoney", "2147483647", "2147483648"};
    if (!upper.starts_with("DECIMAL(")) return std::nullopt;
    char* end = nullptr;
    ResultType t;
    t.precision = static_cast<int>(std::strtol(upper.c_str() + 8, &end, 10));
    if (*end == ',') t.scale = static_cast<int>(std::strtol(end + 1, &end, 10));
    if (*end != ')' || t.precision < 1 || t.precision > kMaxDigits || t.scale < 0 || t.scale > t.precision)
        return std::nullopt;
    return t;
}

// Whether x (at the type's scale) lies within the type: its whole digits within the precision, or
// money's range.
bool Holds(const ResultType& type, const ExactDecimal& x) {
    if (type.highest == nullptr) return WholeDigits(x) <= type.precision - type.scale;
    return CompareMagnitudes(x.digits, x.negative ? type.lowest : type.highest) <= 0;
}

void Overflow(sqlite3_context* ctx, const char* typeName) {
    ResultError(ctx, std::string("Arithmetic overflow error converting expression to data type ") + typeName +
                         ".");
}

// An operand as the decimal it stands for: a whole number as it is, a real number with at most
// `scale` places (rounded half away from zero), a text of digits (a sum's, an average's, a decimal
// written in the text) exactly, within the 38 places a decimal holds. False, with SQL Server's
// error raised (an `operation`'s, when named), for a text that is no number and for a number no
// decimal holds.
bool Operand(sqlite3_context* ctx, sqlite3_value* v, int scale, ExactDecimal& out, const char* operation) {
    const int storage = sqlite3_value_type(v);
    if ((storage == SQLITE_TEXT || storage == SQLITE_BLOB) && operation != nullptr) {
        const bool date = storage == SQLITE_TEXT && LooksLikeCanonicalDate(ValueText(v));
        ResultError(ctx, std::string("Operand data type ") + (date ? "datetime" : "varchar") +
                             " is invalid for " + operation + " operator.");
        return false;
    }
    const std::optional<std::string> digits = DecimalDigits(v);
    const std::optional<ExactDecimal> x = digits ? ExactFromDigits(*digits) : std::nullopt;
    if (!x) {
        if (storage == SQLITE_FLOAT) {
            Overflow(ctx, "numeric");
        } else {
            ResultError(ctx, "Error converting data type varchar to numeric.");
        }
        return false;
    }
    const int places = storage == SQLITE_FLOAT ? std::clamp(scale, 0, kMaxDigits) : kMaxDigits;
    out = x->scale > places ? AtScale(*x, places) : *x;
    if (WholeDigits(out) > kMaxDigits) {
        Overflow(ctx, "numeric");
        return false;
    }
    return true;
}

void ResultDecimal(sqlite3_context* ctx, const ExactDecimal& x) {
    // + 0.0: no negative zero.
    sqlite3_result_double(ctx, std::strtod(DigitsText(x).c_str(), nullptr) + 0.0);
}

// a op b as kl_decimal computes it, brought to `type`.
void Operate(sqlite3_context* ctx, const ExactDecimal& a, ExactDecimal b, char op, const ResultType& type) {
    if ((op == '/' || op == '%') && b.digits.empty())
        return ResultError(ctx, "Divide by zero error encountered.");
    ExactDecimal r;
    switch (op) {
    case '+':
        r = Sum(a, b);
        break;
    case '-':
        b.negative = !b.negative && !b.digits.empty();
        r = Sum(a, b);
        break;
    case '*':
        r = Product(a, b);
        break;
    case '/':
        r = Quotient(a, b, type.scale);
        break;
    default:
        r = Remainder(a, b);
        break;
    }
    r = AtScale(r, type.scale, op == '/');
    if (!Holds(type, r)) return Overflow(ctx, type.name);
    ResultDecimal(ctx, r);
}

// kl_decimal(a, b, op, scaleA, scaleB, type): SqliteDecimals.h.
void FnDecimal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string op = ValueText(argv[2]);
    const std::optional<ResultType> type = ResultTypeNamed(ValueText(argv[5]));
    if (!type || op.size() != 1 || std::string_view("+-*/%").find(op[0]) == std::string_view::npos)
        return ResultError(ctx, "kl_decimal: no decimal operation " + op + " to " + ValueText(argv[5]));
    ExactDecimal a, b;
    if (!Operand(ctx, argv[0], sqlite3_value_int(argv[3]), a, nullptr) ||
        !Operand(ctx, argv[1], sqlite3_value_int(argv[4]), b, nullptr))
        return;
    Operate(ctx, a, b, op[0], *type);
}

// The link of a chain a kl_op_decimal step packs: its operator, a's scale, the result's type and b
// ("N" for NULL, else "V" and its digits), parted by ';'. The operator of a reversed link ("r-") takes
// its operand as the left one: the link computes b op a.
constexpr char kLinkSeparator = ';';

// kl_op_decimal(b, op, scaleA, scaleB, type): SqliteDecimals.h.
void FnDecimalStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::string op = ValueText(argv[1]), typeName = ValueText(argv[4]);
    const size_t reversed = op.size() == 2 && op[0] == 'r' ? 1 : 0;
    if (!ResultTypeNamed(typeName) || op.size() != 1 + reversed ||
        std::string_view("+-*/%").find(op[reversed]) == std::string_view::npos)
        return ResultError(ctx, "kl_op_decimal: no decimal operation " + op + " to " + typeName);
    std::string link = op + kLinkSeparator + std::to_string(sqlite3_value_int(argv[2])) + kLinkSeparator +
                       typeName + kLinkSeparator;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        link += 'N';
    } else {
        ExactDecimal b;
        if (!Operand(ctx, argv[0], sqlite3_value_int(argv[3]), b, nullptr)) return;
        link += 'V' + DigitsText(b);
    }
    sqlite3_result_text(ctx, link.c_str(), static_cast<int>(link.size()), SQLITE_TRANSIENT);
    sqlite3_result_subtype(ctx, kDecimalStep);
}

// The state of kl_decimal_sum and kl_decimal_avg: the exact total of the values so far and their
// count; the total is made at the first value and freed at the end.
struct Total {
    ExactDecimal* total;
    int64_t count;
};

Total* TotalOf(sqlite3_context* ctx, int bytes) {
    return static_cast<Total*>(sqlite3_aggregate_context(ctx, bytes));
}

void Add(sqlite3_context* ctx, sqlite3_value* v, bool out, const char* operation) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return;
    Total* t = TotalOf(ctx, sizeof(Total));
    if (t == nullptr) return sqlite3_result_error_nomem(ctx);
    ExactDecimal x;
    if (!Operand(ctx, v, kMaxDigits, x, operation)) return;
    if (t->total == nullptr) t->total = new ExactDecimal();
    if (out) x.negative = !x.negative && !x.digits.empty();
    *t->total = Sum(*t->total, x);
    t->count += out ? -1 : 1;
}

void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Add(ctx, argv[0], false, "sum");
}
void AverageStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Add(ctx, argv[0], false, "avg");
}
void TakeOut(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Add(ctx, argv[0], true, nullptr);
}

void ResultText(sqlite3_context* ctx, const std::string& text) {
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The sum, or the average cut after 38 places, of the values so far, as a text of digits.
void Result(sqlite3_context* ctx, const Total* t, bool average) {
    if (t == nullptr || t->total == nullptr || t->count <= 0) return sqlite3_result_null(ctx);
    if (!average) return ResultText(ctx, DigitsText(*t->total));
    ExactDecimal count;
    count.digits = std::to_string(t->count);
    ResultText(ctx, DigitsText(Quotient(*t->total, count, kMaxDigits)));
}

void SumValue(sqlite3_context* ctx) {
    Result(ctx, TotalOf(ctx, 0), false);
}
void AverageValue(sqlite3_context* ctx) {
    Result(ctx, TotalOf(ctx, 0), true);
}
template <bool average> void Final(sqlite3_context* ctx) {
    Total* t = TotalOf(ctx, 0);
    const std::unique_ptr<ExactDecimal> total(t != nullptr ? t->total : nullptr);
    if (t != nullptr) t->total = nullptr;
    const Total kept{total.get(), t != nullptr ? t->count : 0};
    Result(ctx, &kept, average);
}

} // namespace

std::optional<ExactDecimal> ExactFromDigits(std::string_view text) {
    ExactDecimal x;
    if (!text.empty() && text[0] == '-') {
        x.negative = true;
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!std::all_of(whole.begin(), whole.end(), digit) ||
        !std::all_of(fraction.begin(), fraction.end(), digit))
        return std::nullopt;
    x.digits = std::string(whole) + std::string(fraction);
    x.scale = static_cast<int>(fraction.size());
    return Normalised(std::move(x));
}

std::string DigitsText(const ExactDecimal& x) {
    const size_t scale = static_cast<size_t>(x.scale);
    std::string digits = x.digits;
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale > 0) digits.insert(digits.size() - scale, ".");
    return (x.negative ? "-" : "") + digits;
}

ExactDecimal Sum(const ExactDecimal& a, const ExactDecimal& b) {
    ExactDecimal r;
    r.scale = std::max(a.scale, b.scale);
    const std::string x = DigitsAt(a, r.scale), y = DigitsAt(b, r.scale);
    if (a.negative == b.negative) {
        r.digits = AddMagnitudes(x, y);
        r.negative = a.negative;
    } else if (CompareMagnitudes(x, y) >= 0) {
        r.digits = SubtractMagnitudes(x, y);
        r.negative = a.negative;
    } else {
        r.digits = SubtractMagnitudes(y, x);
        r.negative = b.negative;
    }
    return Normalised(std::move(r));
}

ExactDecimal Product(const ExactDecimal& a, const ExactDecimal& b) {
    ExactDecimal r;
    r.digits = MultiplyMagnitudes(a.digits, b.digits);
    r.scale = a.scale + b.scale;
    r.negative = a.negative != b.negative;
    return Normalised(std::move(r));
}

ExactDecimal Quotient(const ExactDecimal& a, const ExactDecimal& b, int scale) {
    // a / b at `scale` places is the whole quotient of a's digits times 10^(scale + b.scale - a.scale)
    // and b's; a negative power cuts a's last digits first, which cuts the quotient alike.
    const int shift = scale + b.scale - a.scale;
    std::string dividend = a.digits;
    if (shift >= 0)
        dividend.append(dividend.empty() ? 0 : static_cast<size_t>(shift), '0');
    else
        dividend.resize(dividend.size() > static_cast<size_t>(-shift)
                            ? dividend.size() - static_cast<size_t>(-shift)
                            : 0);
    ExactDecimal r;
    std::string rest;
    r.digits = DivideMagnitudes(dividend, b.digits, rest);
    r.scale = scale;
    r.negative = a.negative != b.negative;
    return Normalised(std::move(r));
}

ExactDecimal Remainder(const ExactDecimal& a, const ExactDecimal& b) {
    ExactDecimal r;
    r.scale = std::max(a.scale, b.scale);
    DivideMagnitudes(DigitsAt(a, r.scale), DigitsAt(b, r.scale), r.digits);
    r.negative = a.negative;
    return Normalised(std::move(r));
}

ExactDecimal AtScale(const ExactDecimal& x, int scale, bool cut) {
    if (scale >= x.scale) {
        ExactDecimal r = x;
        r.digits = DigitsAt(x, scale);
        r.scale = scale;
        return r;
    }
    const size_t dropped = static_cast<size_t>(x.scale - scale);
    ExactDecimal r;
    r.negative = x.negative;
    r.scale = scale;
    r.digits = x.digits.size() > dropped ? x.digits.substr(0, x.digits.size() - dropped) : "";
    const char first = x.digits.size() >= dropped ? x.digits[x.digits.size() - dropped] : '0';
    if (!cut && first >= '5') r.digits = AddMagnitudes(r.digits, "1");
    return Normalised(std::move(r));
}

int WholeDigits(const ExactDecimal& x) {
    return std::max(0, static_cast<int>(x.digits.size()) - x.scale);
}

void DecimalLink(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* step) {
    std::vector<std::string> parts(1);
    for (const char c : ValueText(step)) {
        if (c == kLinkSeparator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    const std::optional<ResultType> type = parts.size() == 4 ? ResultTypeNamed(parts[2]) : std::nullopt;
    const std::optional<ExactDecimal> b = type && parts[3].starts_with('V')
                                              ? ExactFromDigits(std::string_view(parts[3]).substr(1))
                                              : std::nullopt;
    const bool reversed = parts[0].size() == 2 && parts[0][0] == 'r';
    if (!type || parts[0].size() != (reversed ? 2 : 1) || (parts[3] != "N" && !b))
        return ResultError(ctx, "kl_op_decimal: no decimal link");
    if (sqlite3_value_type(a) == SQLITE_NULL || !b) return sqlite3_result_null(ctx);
    ExactDecimal x;
    if (!Operand(ctx, a, std::atoi(parts[1].c_str()), x, nullptr)) return;
    if (reversed) return Operate(ctx, *b, x, parts[0][1], *type);
    Operate(ctx, x, *b, parts[0][0], *type);
}

void RegisterDecimals(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    CreateFunction<FnDecimal>(db, "kl_decimal", 6, flags);
    CreateWindowFunction<SumStep, Final<false>, SumValue, TakeOut>(db, "kl_decimal_sum", 1, flags);
    CreateWindowFunction<AverageStep, Final<true>, AverageValue, TakeOut>(db, "kl_decimal_avg", 1, flags);
    CreateFunction<FnDecimalStep>(db, "kl_op_decimal", 5, flags);
}

} // namespace data::sqlite
