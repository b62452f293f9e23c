#include "platform/data/sqlite/SqliteFunctions.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace data::sqlite {

namespace {

int ClassOf(unsigned char c) {
    if (std::isdigit(c)) return 1;
    if (std::isalpha(c) || c >= 0x80) return 2;
    return 0;
}

int CollateCodes(void*, int la, const void* a, int lb, const void* b) {
    return CompareCodes(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                        std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
}

std::string Text(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

// UTF-8 code points of a text.
std::vector<std::string> Chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string JoinChars(const std::vector<std::string>& c, size_t from, size_t count) {
    std::string out;
    for (size_t i = from; i < c.size() && i < from + count; ++i)
        out += c[i];
    return out;
}

void ResultDate(sqlite3_context* ctx, rtl::TDateTime d) {
    std::string s = CanonicalDate(d);
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void FnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultDate(ctx, rtl::Now());
}

void FnVersion(sqlite3_context* ctx, int, sqlite3_value**) {
    std::string s = std::string("SQLite ") + sqlite3_libversion();
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto d = DateFromValue(argv[0]);
    if (!d) {
        sqlite3_result_null(ctx);
        return;
    }
    int y, m, day;
    rtl::DecodeDate(*d, y, m, day);
    const char* which = static_cast<const char*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, which[0] == 'y' ? y : which[0] == 'm' ? m : day);
}

// T-SQL LIKE pattern match (%, _, [set], [^set]), case-insensitive.
bool Like(const std::vector<std::string>& p, size_t pi, const std::vector<std::string>& s, size_t si) {
    while (pi < p.size()) {
        if (p[pi] == "%") {
            for (size_t k = si; k <= s.size(); ++k)
                if (Like(p, pi + 1, s, k)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        if (p[pi] == "_") {
            ++pi;
            ++si;
            continue;
        }
        if (p[pi] == "[") {
            size_t close = pi + 1;
            while (close < p.size() && p[close] != "]")
                ++close;
            if (close < p.size()) {
                bool negate = pi + 1 < close && p[pi + 1] == "^";
                bool match = false;
                for (size_t k = pi + 1 + (negate ? 1 : 0); k < close; ++k) {
                    if (k + 2 < close && p[k + 1] == "-") {
                        std::string lo = rtl::UpperCase(p[k]), hi = rtl::UpperCase(p[k + 2]),
                                    c = rtl::UpperCase(s[si]);
                        if (c >= lo && c <= hi) match = true;
                        k += 2;
                    } else if (rtl::SameText(p[k], s[si])) {
                        match = true;
                    }
                }
                if (match == negate) return false;
                pi = close + 1;
                ++si;
                continue;
            }
        }
        if (!rtl::SameText(p[pi], s[si])) return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

void FnPatIndex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::vector<std::string> p = Chars(Text(argv[0])), s = Chars(Text(argv[1]));
    if (!p.empty() && p[0] == "%") {
        std::vector<std::string> rest(p.begin() + 1, p.end());
        for (size_t i = 0; i <= s.size(); ++i)
            if (Like(rest, 0, s, i)) {
                sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i) + 1);
                return;
            }
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_result_int(ctx, Like(p, 0, s, 0) ? 1 : 0);
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string s = Text(argv[0]);
    s.erase(s.find_last_not_of(' ') + 1);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(Chars(s).size()));
}

void FnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::vector<std::string> n = Chars(rtl::UpperCase(Text(argv[0]))),
                             h = Chars(rtl::UpperCase(Text(argv[1])));
    size_t start =
        argc > 2 ? static_cast<size_t>(std::max<sqlite3_int64>(1, sqlite3_value_int64(argv[2]))) - 1 : 0;
    if (n.empty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    for (size_t i = start; i + n.size() <= h.size(); ++i)
        if (std::equal(n.begin(), n.end(), h.begin() + static_cast<long>(i))) {
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i) + 1);
            return;
        }
    sqlite3_result_int(ctx, 0);
}

void FnLeftRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::vector<std::string> c = Chars(Text(argv[0]));
    sqlite3_int64 n = std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1]));
    size_t count = std::min(c.size(), static_cast<size_t>(n));
    bool left = static_cast<const char*>(sqlite3_user_data(ctx))[0] == 'l';
    std::string s = left ? JoinChars(c, 0, count) : JoinChars(c, c.size() - count, count);
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void FnReplicate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string s = Text(argv[0]), out;
    for (sqlite3_int64 i = 0; i < sqlite3_value_int64(argv[1]) && out.size() < 8000; ++i)
        out += s;
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void FnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string s(static_cast<size_t>(std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[0]), 0, 8000)), ' ');
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void FnDateTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto d = DateFromValue(argv[0]);
    if (!d) {
        std::string msg = "Conversion failed when converting date and/or time from character string.";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    ResultDate(ctx, *d);
}

std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// CONVERT(type, expr[, style]).
void FnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string type = rtl::UpperCase(Text(argv[0]));
    std::string base = rtl::Trim(type.substr(0, type.find('(')));
    sqlite3_value* v = argv[1];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    int style = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    if (base == "INT" || base == "INTEGER" || base == "SMALLINT" || base == "TINYINT" || base == "BIGINT" ||
        base == "BIT") {
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            int64_t i;
            if (!rtl::TryStrToInt64(rtl::Trim(Text(v)), i)) {
                std::string msg =
                    "Conversion failed when converting the varchar value '" + Text(v) + "' to data type int.";
                sqlite3_result_error(ctx, msg.c_str(), -1);
                return;
            }
            sqlite3_result_int64(ctx, i);
        } else {
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::trunc(sqlite3_value_double(v))));
        }
        return;
    }
    if (base == "DECIMAL" || base == "NUMERIC" || base == "FLOAT" || base == "REAL" || base == "MONEY") {
        double d = sqlite3_value_double(v);
        size_t comma = type.find(',');
        if ((base == "DECIMAL" || base == "NUMERIC") && comma != std::string::npos) {
            int scale = std::atoi(type.c_str() + comma + 1);
            double f = std::pow(10.0, scale);
            d = std::round(d * f) / f;
        }
        sqlite3_result_double(ctx, d);
        return;
    }
    if (base == "DATETIME" || base == "SMALLDATETIME" || base == "DATE") {
        FnDateTime(ctx, 1, &argv[1]);
        return;
    }
    // Text types.
    std::string out;
    std::optional<double> d;
    if (sqlite3_value_type(v) == SQLITE_TEXT && LooksLikeCanonicalDate(Text(v))) d = DateFromValue(v);
    if (d && style != 0) {
        int y, m, day, h, mi, s, ms;
        rtl::DecodeDate(*d, y, m, day);
        rtl::DecodeTime(*d, h, mi, s, ms);
        std::string yyyy = std::to_string(y);
        switch (style) {
        case 103:
            out = TwoDigits(day) + "/" + TwoDigits(m) + "/" + yyyy;
            break;
        case 104:
            out = TwoDigits(day) + "." + TwoDigits(m) + "." + yyyy;
            break;
        case 105:
            out = TwoDigits(day) + "-" + TwoDigits(m) + "-" + yyyy;
            break;
        case 108:
            out = TwoDigits(h) + ":" + TwoDigits(mi) + ":" + TwoDigits(s);
            break;
        case 112:
            out = yyyy + TwoDigits(m) + TwoDigits(day);
            break;
        case 120:
            out = Text(v).substr(0, 19);
            break;
        default:
            out = Text(v);
            break;
        }
    } else if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        out = rtl::FloatToStr(sqlite3_value_double(v));
    } else {
        out = Text(v);
    }
    size_t open = type.find('(');
    if (open != std::string::npos && type.find("MAX") == std::string::npos) {
        int n = std::atoi(type.c_str() + open + 1);
        std::vector<std::string> c = Chars(out);
        if (n > 0 && static_cast<size_t>(n) < c.size()) out = JoinChars(c, 0, static_cast<size_t>(n));
    }
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

double PartDays(const std::string& part) {
    if (part == "hour" || part == "hh") return 1.0 / 24;
    if (part == "minute" || part == "mi" || part == "n") return 1.0 / 1440;
    if (part == "second" || part == "ss" || part == "s") return 1.0 / 86400;
    if (part == "week" || part == "wk" || part == "ww") return 7;
    return 1; // day, dd, d, dayofyear
}

void FnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto d = DateFromValue(argv[2]);
    if (!d || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string part = Text(argv[0]);
    sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (part == "month" || part == "mm" || part == "m")
        ResultDate(ctx, rtl::IncMonth(*d, static_cast<int>(n)));
    else if (part == "year" || part == "yy" || part == "yyyy")
        ResultDate(ctx, rtl::IncMonth(*d, static_cast<int>(n * 12)));
    else
        ResultDate(ctx, *d + static_cast<double>(n) * PartDays(part));
}

void FnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto a = DateFromValue(argv[1]);
    auto b = DateFromValue(argv[2]);
    if (!a || !b) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string part = Text(argv[0]);
    int y1, m1, d1, y2, m2, d2;
    rtl::DecodeDate(*a, y1, m1, d1);
    rtl::DecodeDate(*b, y2, m2, d2);
    sqlite3_int64 r;
    if (part == "year" || part == "yy" || part == "yyyy")
        r = y2 - y1;
    else if (part == "month" || part == "mm" || part == "m")
        r = (y2 - y1) * 12 + (m2 - m1);
    else if (part == "day" || part == "dd" || part == "d")
        r = static_cast<sqlite3_int64>(std::floor(*b) - std::floor(*a));
    else
        r = static_cast<sqlite3_int64>(std::floor((*b - *a) / PartDays(part) + 1e-9));
    sqlite3_result_int64(ctx, r);
}

void FnDatePartGeneric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto d = DateFromValue(argv[1]);
    if (!d) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string part = Text(argv[0]);
    int y, m, day, h, mi, s, ms;
    rtl::DecodeDate(*d, y, m, day);
    rtl::DecodeTime(*d, h, mi, s, ms);
    int r = part == "year" || part == "yy" || part == "yyyy"  ? y
            : part == "month" || part == "mm" || part == "m"  ? m
            : part == "hour" || part == "hh"                  ? h
            : part == "minute" || part == "mi" || part == "n" ? mi
            : part == "second" || part == "ss" || part == "s" ? s
            : part == "weekday" || part == "dw"               ? rtl::DayOfWeek(*d)
                                                              : day;
    sqlite3_result_int(ctx, r);
}

void FnCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(argv[0])));
}

void FnDbName(sqlite3_context* ctx, int, sqlite3_value**) {
    const char* file = sqlite3_db_filename(sqlite3_context_db_handle(ctx), "main");
    std::string name = file ? file : "";
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    sqlite3_result_text(ctx, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
}

} // namespace

int CompareCodes(std::string_view a, std::string_view b) {
    while (!a.empty() && a.back() == ' ')
        a.remove_suffix(1);
    while (!b.empty() && b.back() == ' ')
        b.remove_suffix(1);
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        int cx = ClassOf(x), cy = ClassOf(y);
        if (cx != cy) return cx < cy ? -1 : 1;
        int ux = x < 0x80 ? std::toupper(x) : x, uy = y < 0x80 ? std::toupper(y) : y;
        if (ux != uy) return ux < uy ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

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

std::optional<rtl::TDateTime> DateFromValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    default:
        try {
            std::string t = rtl::Trim(Text(value));
            if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) {
                    return std::isdigit(static_cast<unsigned char>(c));
                }))
                t = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2);
            return rtl::IsoToDateTime(t);
        } catch (const rtl::EConvertError&) {
            return std::nullopt;
        }
    }
}

void RegisterFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation(db, kCodeCollation, SQLITE_UTF8, nullptr, CollateCodes);
    sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, nullptr, FnGetDate, nullptr, nullptr);
    sqlite3_create_function(db, "kl_version", 0, flags, nullptr, FnVersion, nullptr, nullptr);
    static const char yearTag[] = "y", monthTag[] = "m", dayTag[] = "d", leftTag[] = "l", rightTag[] = "r";
    sqlite3_create_function(db, "year", 1, flags, const_cast<char*>(yearTag), FnDatePart, nullptr, nullptr);
    sqlite3_create_function(db, "month", 1, flags, const_cast<char*>(monthTag), FnDatePart, nullptr, nullptr);
    sqlite3_create_function(db, "day", 1, flags, const_cast<char*>(dayTag), FnDatePart, nullptr, nullptr);
    sqlite3_create_function(db, "patindex", 2, flags, nullptr, FnPatIndex, nullptr, nullptr);
    sqlite3_create_function(db, "len", 1, flags, nullptr, FnLen, nullptr, nullptr);
    sqlite3_create_function(db, "charindex", 2, flags, nullptr, FnCharIndex, nullptr, nullptr);
    sqlite3_create_function(db, "charindex", 3, flags, nullptr, FnCharIndex, nullptr, nullptr);
    sqlite3_create_function(db, "kl_left", 2, flags, const_cast<char*>(leftTag), FnLeftRight, nullptr,
                            nullptr);
    sqlite3_create_function(db, "kl_right", 2, flags, const_cast<char*>(rightTag), FnLeftRight, nullptr,
                            nullptr);
    sqlite3_create_function(db, "replicate", 2, flags, nullptr, FnReplicate, nullptr, nullptr);
    sqlite3_create_function(db, "space", 1, flags, nullptr, FnSpace, nullptr, nullptr);
    sqlite3_create_function(db, "kl_datetime", 1, flags, nullptr, FnDateTime, nullptr, nullptr);
    sqlite3_create_function(db, "kl_convert", 2, flags, nullptr, FnConvert, nullptr, nullptr);
    sqlite3_create_function(db, "kl_convert", 3, flags, nullptr, FnConvert, nullptr, nullptr);
    sqlite3_create_function(db, "kl_dateadd", 3, flags, nullptr, FnDateAdd, nullptr, nullptr);
    sqlite3_create_function(db, "kl_datediff", 3, flags, nullptr, FnDateDiff, nullptr, nullptr);
    sqlite3_create_function(db, "kl_datepart", 2, flags, nullptr, FnDatePartGeneric, nullptr, nullptr);
    sqlite3_create_function(db, "ceiling", 1, flags, nullptr, FnCeiling, nullptr, nullptr);
    sqlite3_create_function(db, "db_name", 0, flags, nullptr, FnDbName, nullptr, nullptr);
}

} // namespace data::sqlite
