/*
 * Expands two pattern languages into text: Format fills a percent pattern from a list of variants,
 * and FormatDateTime fills a date pattern from the decoded fields of a value. Format keeps a
 * cursor into its arguments that each conversion and each "*" moves on and that an index "n:" sets
 * anew; a mismatch ends in BadFormat. Separators, currency decimals and the patterns behind
 * DateToStr and DateTimeToStr are read from Settings() during the call, so a change there shows in
 * the next text.
 */
#include "platform/rtl/Format.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/RegionalSettings.h"

namespace rtl {

namespace {

[[noreturn]] void BadFormat(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

bool IsDecimalDigit(char c) {
    // The cast matters: isdigit is undefined for a negative char, which a UTF-8 byte can be.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Counts the bytes that are not of the form 10xxxxxx, since those only continue a character: the
// two bytes of "é" count as one.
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
            // The cut falls where the next character starts, so a sequence is never split: two
            // characters of "aéb" are its first three bytes.
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

} // namespace

std::string Format(std::string_view format, std::initializer_list<Variant> args) {
    // Pointers give access by index without copying the variants; the caller's argument array
    // outlives this call, so they stay valid.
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
    // A "*" accepts only the two integer kinds; a Null, which %d takes, is refused here.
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
        // Reads "*" or a run of digits at pos. When neither is there it returns false and leaves
        // value alone, so the -1 for "not given" survives.
        const auto number = [&](int& value) {
            if (pos < format.size() && format[pos] == '*') {
                ++pos;
                value = takeCount();
                return true;
            }
            if (pos >= format.size() || !IsDecimalDigit(format[pos])) return false;
            value = 0;
            while (pos < format.size() && IsDecimalDigit(format[pos])) {
                // Once the value reaches 100000 further digits are skipped over but not added, so
                // it stays at 999999 or below and cannot overflow.
                if (value < 100000) value = value * 10 + (format[pos] - '0');
                ++pos;
            }
            return true;
        };
        // A leading number is ambiguous until the character after it is seen: "%2:d" names
        // argument 2, "%2d" asks for a width of 2.
        int first = -1;
        bool hasFirst = false;
        // An index "n:" or a width.
        if (pos < format.size() && IsDecimalDigit(format[pos])) {
            hasFirst = number(first);
            if (pos < format.size() && format[pos] == ':') {
                ++pos;
                if (first < 0 || static_cast<size_t>(first) >= list.size()) BadFormat(format);
                // Indexes count from 0, and later conversions go on from here: "%1:s %s" takes
                // arguments 1 and 2.
                next = static_cast<size_t>(first);
                hasFirst = false;
            }
        }
        bool left = false;
        int width = -1;
        if (hasFirst) {
            // The number already read was the width, so no '-' can follow it; the sign is looked
            // for only at the start or after an index.
            width = first;
        } else {
            if (pos < format.size() && format[pos] == '-') left = true, ++pos;
            // The result can be ignored: without a width the -1 stays, and a width that is not
            // positive pads nothing.
            number(width);
        }
        int precision = -1;
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            // A point with no number after it means 0, not the default: "%.f" shows no decimals
            // and "%.s" gives an empty text.
            if (!number(precision)) precision = 0;
        }
        if (pos >= format.size()) BadFormat(format);
        const char type =
            static_cast<char>(format[pos] >= 'A' && format[pos] <= 'Z' ? format[pos] + 32 : format[pos]);
        ++pos;
        // Taken after any "*", so "%*.*f" reads width, precision and value in that order.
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
                // Negating as unsigned avoids an overflow: the lowest int64_t has the magnitude
                // 9223372036854775808, which int64_t cannot hold.
                const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                digits = std::to_string(magnitude);
            } else {
                // The bits shown depend on the width of the kind: an Integer of -1 reads as
                // 4294967295 with %u, an Int64 of -1 as 18446744073709551615.
                const uint64_t bits = kind == Variant::Kind::Int64
                                          ? static_cast<uint64_t>(v)
                                          : static_cast<uint32_t>(static_cast<int32_t>(v));
                digits = type == 'u' ? std::to_string(bits) : IntToHex(static_cast<int64_t>(bits), 0);
            }
            // Padding comes before the sign is put on, so -5 with "%.3d" gives "-005".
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
                piece = FloatToStrFixed(v, precision < 0 ? 2 : (precision > 18 ? 18 : precision));
            if (type == 'n')
                piece = FloatToStrNumber(v, precision < 0 ? 2 : (precision > 18 ? 18 : precision));
            if (type == 'm') {
                // Without a precision the currency form takes its decimals from the settings,
                // where f and n use a fixed 2.
                piece = FloatToStrCurrency(v, precision < 0 ? Settings().CurrencyDecimals
                                                            : (precision > 18 ? 18 : precision));
            }
            if (type == 'e') piece = FloatToStrExponent(v, precision < 0 ? 15 : precision);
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
        // Measured in characters, not bytes, so "é" in a width of 3 gets two spaces. A text longer
        // than the width is kept whole.
        const size_t length = CodePoints(piece);
        if (width > 0 && length < static_cast<size_t>(width)) {
            const std::string padding(static_cast<size_t>(width) - length, ' ');
            piece = left ? piece + padding : padding + piece;
        }
        out += piece;
    }
    return out;
}

namespace {

// How many times the character at `pos` repeats (ignoring letter case), at most `most`.
size_t RunLength(std::string_view format, size_t pos, size_t most) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[pos])));
    size_t n = 1;
    // A run longer than `most` is not swallowed; what is left starts a new run on the caller's
    // next turn.
    while (n < most && pos + n < format.size() &&
           std::tolower(static_cast<unsigned char>(format[pos + n])) == c)
        ++n;
    return n;
}

std::string Digits(int value, size_t width) {
    std::string text = std::to_string(value);
    // Only pads, never cuts: 7 in a width of 2 gives "07", and 12 in a width of 1 stays "12".
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeDate(value, year, month, day);
    // Year 0 is DecodeDate's answer for a value outside its range; the time is then left at zero,
    // so that every field reads as zeros.
    if (year != 0) DecodeTime(value, hour, minute, second, millisecond);
    std::string out;
    // Decides what "m" means. An hour sets it, and the next "m" or "n" clears it; separators and
    // quoted text leave it alone, so "hh:mm" shows minutes while the "mm" in "dd/mm" shows the
    // month.
    bool afterHour = false;
    for (size_t pos = 0; pos < format.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[pos])));
        if (c == '"' || c == '\'') {
            // Searches for the same kind of quote that opened the text, so the other kind can
            // stand inside it. Without a closing quote the rest of the pattern is copied.
            const size_t end = format.find(format[pos], pos + 1);
            const size_t stop = end == std::string_view::npos ? format.size() : end;
            out.append(format.substr(pos + 1, stop - pos - 1));
            pos = end == std::string_view::npos ? format.size() : end + 1;
            continue;
        }
        size_t n = 1;
        switch (c) {
        case 'y':
            n = RunLength(format, pos, 4);
            // One or two letters give the last two digits, three or four give all four: 2024 reads
            // as "24" or "2024".
            out += n >= 3 ? Digits(year, 4) : Digits(year % 100, 2);
            break;
        case 'm':
            n = RunLength(format, pos, 2);
            out += Digits(afterHour ? minute : month, n);
            afterHour = false;
            break;
        case 'd':
            n = RunLength(format, pos, 2);
            out += Digits(day, n);
            break;
        case 'h':
            n = RunLength(format, pos, 2);
            out += Digits(hour, n);
            afterHour = true;
            break;
        case 'n':
            n = RunLength(format, pos, 2);
            out += Digits(minute, n);
            afterHour = false;
            break;
        case 's':
            n = RunLength(format, pos, 2);
            out += Digits(second, n);
            break;
        case 'z':
            n = RunLength(format, pos, 3);
            // One or two letters show the milliseconds unpadded: 7 is "7" for "z" and "zz", but
            // "007" for "zzz".
            out += Digits(millisecond, n == 3 ? 3 : 1);
            break;
        case '/':
            out += Settings().DateSeparator;
            break;
        case ':':
            out += Settings().TimeSeparator;
            break;
        default:
            // Copies from the pattern itself, because c has been turned to lower case.
            out += format[pos];
        }
        pos += n;
    }
    return out;
}

std::string DateToStr(TDateTime value) {
    return FormatDateTime(Settings().ShortDateFormat, value);
}

std::string DateTimeToStr(TDateTime value) {
    std::string text = DateToStr(value);
    if (TimeOf(value) != 0.0) text += ' ' + FormatDateTime(Settings().LongTimeFormat, value);
    return text;
}

} // namespace rtl
