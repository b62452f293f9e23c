#include "platform/data/sqlite/SqliteDates.h"

#include "platform/rtl/Exception.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <string>

namespace data::sqlite {

std::string CanonicalDate(rtl::TDateTime value) {
    return rtl::DateTimeToIso(value);
}

bool LooksLikeCanonicalDate(std::string_view t) {
    if (t.size() != 23 && t.size() != 19 && t.size() != 10) return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd.ddd";
    for (size_t i = 0; i < t.size(); ++i) {
        if (pattern[i] == 'd') {
            if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
        } else if (t[i] != pattern[i] && !(i == 10 && t[i] == 'T')) {
            return false;
        }
    }
    return true;
}

rtl::TDateTime DateFromDays(double days) {
    // SQL Server's day 0 is day 2 of the dates here; its numbers run straight on before it (-1.25 is
    // 1899-12-30 18:00), where a date here before its day 0 is its day with the time after the point.
    const double day = std::floor(days);
    return rtl::ComposeDateTime(day + 2, days - day);
}

std::optional<rtl::TDateTime> DateFromValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return DateFromDays(sqlite3_value_double(value));
    default: {
        const unsigned char* text = sqlite3_value_text(value);
        if (text == nullptr) return std::nullopt;
        return DateFromLiteral(std::string_view(reinterpret_cast<const char*>(text),
                                                static_cast<size_t>(sqlite3_value_bytes(value))));
    }
    }
}

std::optional<rtl::TDateTime> DateFromLiteral(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    const std::string_view t = text.substr(begin, end - begin);
    size_t pos = 0;
    // `count` digits (or, with `upTo`, 1 to `count`) read into value.
    const auto digits = [&](size_t count, int& value, bool upTo = false) {
        value = 0;
        const size_t from = pos;
        while (pos < t.size() && pos - from < count && std::isdigit(static_cast<unsigned char>(t[pos])))
            value = value * 10 + (t[pos++] - '0');
        return pos - from == count || (upTo && pos > from);
    };
    const auto symbol = [&](char c) {
        if (pos >= t.size() || t[pos] != c) return false;
        ++pos;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    if (!digits(4, year)) return std::nullopt;
    const bool dashed = symbol('-');
    if (!digits(2, month) || (dashed && !symbol('-')) || !digits(2, day)) return std::nullopt;
    if (pos < t.size()) {
        if (!(dashed && symbol('T'))) {
            if (!symbol(' ')) return std::nullopt;
            while (symbol(' ')) {
            }
        }
        if (!digits(2, hour, true) || !symbol(':') || !digits(2, minute)) return std::nullopt;
        if (symbol(':')) {
            if (!digits(2, second)) return std::nullopt;
            if (symbol('.')) {
                const size_t from = pos;
                if (!digits(3, fraction, true) || pos != t.size()) return std::nullopt;
                for (size_t n = pos - from; n < 3; ++n)
                    fraction *= 10;
            }
        }
        if (pos != t.size()) return std::nullopt;
    }
    try {
        return rtl::ComposeDateTime(rtl::EncodeDate(year, month, day),
                                    rtl::EncodeTime(hour, minute, second, fraction));
    } catch (const rtl::EConvertError&) {
        return std::nullopt;
    }
}

} // namespace data::sqlite
