#include "platform/rtl/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/RegionalSettings.h"

namespace rtl {

namespace {

// A finite value as 0.d1d2d3... x 10^exponent, with no trailing zero digits; no digits is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The 18 significant digits the platform extracts from a double before any rounding.
Decimal ToDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0) return d;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
    // "d.ddddddddddddddddde+XX"
    std::string text(buffer);
    const size_t e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.exponent = std::stoi(text.substr(e + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `count` leading digits, rounding the rest half away from zero.
void KeepDigits(Decimal& d, int count) {
    if (count < 0) {
        d.digits.clear();
    } else if (count == 0) {
        const bool up = !d.digits.empty() && d.digits[0] >= '5';
        d.digits = up ? "1" : "";
        if (up) ++d.exponent;
    } else if (static_cast<size_t>(count) < d.digits.size()) {
        const bool up = d.digits[count] >= '5';
        d.digits.resize(count);
        if (up) {
            int i = count - 1;
            while (i >= 0 && d.digits[i] == '9')
                d.digits[i--] = '0';
            if (i >= 0) {
                ++d.digits[i];
            } else {
                d.digits.insert(d.digits.begin(), '1');
                d.digits.pop_back();
                ++d.exponent;
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

char DigitAt(const Decimal& d, int index) {
    return index >= 0 && static_cast<size_t>(index) < d.digits.size() ? d.digits[index] : '0';
}

std::string GroupThousands(const std::string& integer, char separator) {
    std::string out;
    const size_t n = integer.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += integer[i];
    }
    return out;
}

// Fixed notation of an already rounded decimal: sign not included.
std::string FixedDigits(const Decimal& d, int decimals, bool thousands, char decimalSeparator) {
    std::string integer;
    if (d.exponent <= 0) {
        integer = "0";
    } else {
        for (int i = 0; i < d.exponent; ++i)
            integer += DigitAt(d, i);
    }
    const RegionalSettings& settings = Settings();
    std::string out = thousands ? GroupThousands(integer, settings.ThousandSeparator) : integer;
    if (decimals > 0) {
        out += decimalSeparator;
        for (int i = 0; i < decimals; ++i)
            out += DigitAt(d, d.exponent + i);
    }
    return out;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string Sign(const Decimal& d) {
    return d.negative && !d.digits.empty() ? "-" : "";
}

std::string FormatFixed(double value, int decimals, bool thousands) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = ToDecimal(value);
    KeepDigits(d, d.exponent + decimals);
    return Sign(d) + FixedDigits(d, decimals, thousands, Settings().DecimalSeparator);
}

std::string FormatExponent(double value, int precision) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    Decimal d = ToDecimal(value);
    KeepDigits(d, precision);
    const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
    std::string out = Sign(d);
    out += DigitAt(d, 0);
    if (precision > 1) {
        out += Settings().DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            out += DigitAt(d, i);
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + buffer;
}

std::string FormatMoney(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = ToDecimal(value);
    KeepDigits(d, d.exponent + decimals);
    const RegionalSettings& s = Settings();
    const std::string number = FixedDigits(d, decimals, true, s.DecimalSeparator);
    const std::string& c = s.CurrencyString;
    if (!(d.negative && !d.digits.empty())) {
        switch (s.CurrencyFormat) {
        case 1:
            return number + c;
        case 2:
            return c + " " + number;
        case 3:
            return number + " " + c;
        default:
            return c + number;
        }
    }
    switch (s.NegCurrFormat) {
    case 0:
        return "(" + c + number + ")";
    case 2:
        return c + "-" + number;
    case 3:
        return c + number + "-";
    case 4:
        return "(" + number + c + ")";
    case 5:
        return "-" + number + c;
    case 6:
        return number + "-" + c;
    case 7:
        return number + c + "-";
    case 8:
        return "-" + number + " " + c;
    case 9:
        return "-" + c + " " + number;
    case 10:
        return number + " " + c + "-";
    case 11:
        return c + " " + number + "-";
    case 12:
        return c + " -" + number;
    case 13:
        return number + "- " + c;
    case 14:
        return "(" + c + " " + number + ")";
    case 15:
        return "(" + number + " " + c + ")";
    default:
        return "-" + c + number;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses an integer whose magnitude may not exceed maxPositive (maxPositive + 1 when negative);
// hexadecimal texts are bit patterns up to maxHex.
bool ParseInteger(std::string_view text, uint64_t maxPositive, uint64_t maxHex, bool& negative,
                  uint64_t& magnitude, bool& hex) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    hex = false;
    if (pos < text.size() && text[pos] == '$') {
        hex = true, ++pos;
    } else if (pos < text.size() && (text[pos] == 'x' || text[pos] == 'X')) {
        hex = true, ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true, pos += 2;
    }
    if (pos >= text.size()) return false;
    magnitude = 0;
    const uint64_t base = hex ? 16 : 10;
    const uint64_t limit = hex ? maxHex : maxPositive + (negative ? 1 : 0);
    for (; pos < text.size(); ++pos) {
        const int digit = hex ? HexValue(text[pos]) : (IsDigit(text[pos]) ? text[pos] - '0' : -1);
        if (digit < 0) return false;
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / base) return false;
        magnitude = magnitude * base + static_cast<uint64_t>(digit);
    }
    return true;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

[[noreturn]] void BadFormat(std::string_view format) {
    throw EConvertError("Format " + Quoted(format) + " invalid or incompatible with argument");
}

size_t CodePoints(std::string_view text) {
    size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The first `count` characters of a UTF-8 text.
std::string_view LeadingCharacters(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

} // namespace

static std::string GeneralText(double value, int precision, char separator) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    Decimal d = ToDecimal(value);
    KeepDigits(d, precision);
    if (d.digits.empty()) return "0";
    const std::string sign = Sign(d);
    if (d.exponent > precision || d.exponent < -3) {
        std::string out = sign + d.digits.substr(0, 1);
        if (d.digits.size() > 1) out += separator + d.digits.substr(1);
        return out + "E" + std::to_string(d.exponent - 1);
    }
    const int decimals = static_cast<int>(d.digits.size()) - d.exponent;
    return sign + FixedDigits(d, decimals > 0 ? decimals : 0, false, separator);
}

std::string FloatToStrGeneral(double value, int precision) {
    return GeneralText(value, precision, Settings().DecimalSeparator);
}

std::string FloatToStr(double value) {
    return GeneralText(value, 15, Settings().DecimalSeparator);
}

std::string FloatToStr(double value, char decimalSeparator) {
    return GeneralText(value, 15, decimalSeparator);
}

std::string FloatToStrFixed(double value, int decimals) {
    return FormatFixed(value, decimals, false);
}

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}

std::string IntToHex(int64_t value, int digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits < 0 ? 0 : (digits > 16 ? 16 : digits),
                  static_cast<unsigned long long>(value));
    return buffer;
}

bool TryStrToInt64(std::string_view text, int64_t& value) {
    bool negative = false, hex = false;
    uint64_t magnitude = 0;
    if (!ParseInteger(text, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()),
                      std::numeric_limits<uint64_t>::max(), negative, magnitude, hex)) {
        return false;
    }
    value = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
    bool negative = false, hex = false;
    uint64_t magnitude = 0;
    if (!ParseInteger(text, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()), 0xFFFFFFFFull,
                      negative, magnitude, hex)) {
        return false;
    }
    const auto bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
    value = static_cast<int32_t>(bits);
    return true;
}

int32_t StrToInt(std::string_view text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value)) throw EConvertError(Quoted(text) + " is not a valid integer value");
    return value;
}

int64_t StrToInt64(std::string_view text) {
    int64_t value = 0;
    if (!TryStrToInt64(text, value)) throw EConvertError(Quoted(text) + " is not a valid integer value");
    return value;
}

bool TryStrToFloat(std::string_view text, double& value) {
    return TryStrToFloat(text, value, Settings().DecimalSeparator);
}

bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator) {
    size_t pos = 0;
    const auto blanks = [&] {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
    };
    blanks();
    std::string normal;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    int digits = 0;
    int magnitude = 0; // power of ten of the first significant digit, to tell underflow from overflow
    bool significant = false;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits) {
        normal += text[pos];
        significant = significant || text[pos] != '0';
        if (significant) ++magnitude;
    }
    if (pos < text.size() && text[pos] == decimalSeparator) {
        normal += '.';
        for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits) {
            normal += text[pos];
            if (!significant && text[pos] == '0') --magnitude;
            significant = significant || text[pos] != '0';
        }
    }
    if (digits == 0) return false;
    int exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            negativeExponent = text[pos++] == '-';
        if (pos >= text.size() || !IsDigit(text[pos])) return false;
        for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
            if (exponent < 100000) exponent = exponent * 10 + (text[pos] - '0');
        }
        if (negativeExponent) exponent = -exponent;
        normal += 'e' + std::to_string(exponent);
    }
    blanks();
    if (pos != text.size()) return false;
    double result = 0.0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), result);
    if (end != normal.data() + normal.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        if (!significant || magnitude + exponent <= 0) {
            result = 0.0; // underflow reads as zero
        } else {
            return false;
        }
    } else if (ec != std::errc()) {
        return false;
    }
    value = negative ? -result : result;
    return true;
}

double StrToFloat(std::string_view text) {
    return StrToFloat(text, Settings().DecimalSeparator);
}

double StrToFloat(std::string_view text, char decimalSeparator) {
    double value = 0.0;
    if (!TryStrToFloat(text, value, decimalSeparator))
        throw EConvertError(Quoted(text) + " is not a valid floating point value");
    return value;
}

std::string Format(std::string_view format, std::initializer_list<Variant> args) {
    const std::vector<const Variant*> list = [&] {
        std::vector<const Variant*> v;
        for (const Variant& a : args)
            v.push_back(&a);
        return v;
    }();
    size_t next = 0;
    const auto take = [&]() -> const Variant& {
        if (next >= list.size()) BadFormat(format);
        return *list[next++];
    };
    const auto takeCount = [&] {
        const Variant& v = take();
        if (v.kind() != Variant::Kind::Integer && v.kind() != Variant::Kind::Int64) BadFormat(format);
        return static_cast<int>(v.AsInt64());
    };
    std::string out;
    size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (pos >= format.size()) BadFormat(format);
        if (format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        const auto number = [&](int& value) {
            if (pos < format.size() && format[pos] == '*') {
                ++pos;
                value = takeCount();
                return true;
            }
            if (pos >= format.size() || !IsDigit(format[pos])) return false;
            value = 0;
            while (pos < format.size() && IsDigit(format[pos])) {
                if (value < 100000) value = value * 10 + (format[pos] - '0');
                ++pos;
            }
            return true;
        };
        int first = -1;
        bool hasFirst = false;
        // An index "n:" or a width.
        if (pos < format.size() && IsDigit(format[pos])) {
            hasFirst = number(first);
            if (pos < format.size() && format[pos] == ':') {
                ++pos;
                if (first < 0 || static_cast<size_t>(first) >= list.size()) BadFormat(format);
                next = static_cast<size_t>(first);
                hasFirst = false;
            }
        }
        bool left = false;
        int width = -1;
        if (hasFirst) {
            width = first;
        } else {
            if (pos < format.size() && format[pos] == '-') left = true, ++pos;
            number(width);
        }
        int precision = -1;
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            if (!number(precision)) precision = 0;
        }
        if (pos >= format.size()) BadFormat(format);
        const char type =
            static_cast<char>(format[pos] >= 'A' && format[pos] <= 'Z' ? format[pos] + 32 : format[pos]);
        ++pos;
        const Variant& arg = take();
        const Variant::Kind kind = arg.kind();
        const bool integral =
            kind == Variant::Kind::Integer || kind == Variant::Kind::Int64 || kind == Variant::Kind::Null;
        const bool numeric = integral || kind == Variant::Kind::Double || kind == Variant::Kind::Currency ||
                             kind == Variant::Kind::Date;
        std::string piece;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (!integral) BadFormat(format);
            const int64_t v = arg.AsInt64();
            std::string digits;
            bool negative = false;
            if (type == 'd') {
                negative = v < 0;
                const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                digits = std::to_string(magnitude);
            } else {
                const uint64_t bits = kind == Variant::Kind::Int64
                                          ? static_cast<uint64_t>(v)
                                          : static_cast<uint32_t>(static_cast<int32_t>(v));
                digits = type == 'u' ? std::to_string(bits) : IntToHex(static_cast<int64_t>(bits), 0);
            }
            if (precision > 0 && digits.size() < static_cast<size_t>(precision)) {
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            }
            piece = (negative ? "-" : "") + digits;
            break;
        }
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            if (!numeric) BadFormat(format);
            const double v = arg.AsFloat();
            if (type == 'f')
                piece = FormatFixed(v, precision < 0 ? 2 : (precision > 18 ? 18 : precision), false);
            if (type == 'n')
                piece = FormatFixed(v, precision < 0 ? 2 : (precision > 18 ? 18 : precision), true);
            if (type == 'm') {
                piece = FormatMoney(v, precision < 0 ? Settings().CurrencyDecimals
                                                     : (precision > 18 ? 18 : precision));
            }
            if (type == 'e') piece = FormatExponent(v, precision < 0 ? 15 : precision);
            if (type == 'g') piece = FloatToStrGeneral(v, precision < 0 ? 15 : precision);
            break;
        }
        case 's': {
            const std::string text = arg.AsString();
            piece =
                precision >= 0 ? std::string(LeadingCharacters(text, static_cast<size_t>(precision))) : text;
            break;
        }
        default:
            BadFormat(format);
        }
        const size_t length = CodePoints(piece);
        if (width > 0 && length < static_cast<size_t>(width)) {
            const std::string padding(static_cast<size_t>(width) - length, ' ');
            piece = left ? piece + padding : padding + piece;
        }
        out += piece;
    }
    return out;
}

} // namespace rtl
