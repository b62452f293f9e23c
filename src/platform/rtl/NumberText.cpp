#include "platform/rtl/NumberText.h"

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

double RoundFixed(double value, int decimals) {
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    if (std::isfinite(value) && decimals >= 0 && decimals <= 18) {
        // Every power up to 10^22 is exact, so the product is the scaled value within half an ulp
        // (2^-53 of it); the 18 digits the text rounds differ from the value by 5e-18 of it. Below
        // 2^44 both together stay under 0.0021, so a fraction farther than 1/64 from one half is
        // rounded by the text as by the number.
        const double scaled = std::fabs(value) * PowersOfTen[decimals];
        if (scaled < 0x1p44) {
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole; // exact below 2^52
            if (std::fabs(fraction - 0.5) > 0x1p-6) {
                const double digits = fraction > 0.5 ? whole + 1 : whole;
                if (digits == 0) return 0.0;
                // Both exact: the quotient is the nearest double to the decimal text, as the
                // text's reading gives it.
                const double rounded = digits / PowersOfTen[decimals];
                return std::signbit(value) ? -rounded : rounded;
            }
        }
    }
    return StrToFloat(FloatToStrFixed(value, decimals));
}

std::string FloatToStrNumber(double value, int decimals) {
    return FormatFixed(value, decimals, true);
}

std::string FloatToStrExponent(double value, int precision) {
    return FormatExponent(value, precision);
}

std::string FloatToStrCurrency(double value, int decimals) {
    return FormatMoney(value, decimals);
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

} // namespace rtl
