#include "platform/data/sqlite/SqliteFunctions.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Codes.h"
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

int CollateCodes(void*, int la, const void* a, int lb, const void* b) {
    return rtl::CompareCodes(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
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

// A T-SQL pattern read into its items: a character, "_" (any one character), "%" (any run of
// characters, none too) or a set ("[abc]", "[a-c]", "[^abc]": one character of it, or of none of
// it). A "[" that no "]" closes is a plain character; so is, when the pattern has an escape
// character, the character after it.
struct PatternItem {
    enum class Kind { Character, AnyOne, AnyRun, Set } kind = Kind::Character;
    std::string character;                                   // Character
    bool negated = false;                                    // Set
    std::vector<std::pair<std::string, std::string>> ranges; // Set: first and last (one character: both)
};

std::vector<PatternItem> ReadPattern(const std::vector<std::string>& p, const std::string* escape) {
    // Whether a "]" follows each character, found in one pass from the end.
    std::vector<bool> closed(p.size() + 1, false);
    for (size_t i = p.size(); i > 0; --i)
        closed[i - 1] = closed[i] || p[i - 1] == "]";
    std::vector<PatternItem> items;
    for (size_t i = 0; i < p.size(); ++i) {
        PatternItem item;
        if (escape && p[i] == *escape && i + 1 < p.size()) {
            item.character = p[++i];
        } else if (p[i] == "%") {
            item.kind = PatternItem::Kind::AnyRun;
            // Runs one after the other are one run.
            if (!items.empty() && items.back().kind == PatternItem::Kind::AnyRun) continue;
        } else if (p[i] == "_") {
            item.kind = PatternItem::Kind::AnyOne;
        } else if (p[i] == "[" && closed[i + 1]) {
            item.kind = PatternItem::Kind::Set;
            size_t k = i + 1;
            if (p[k] == "^" && p[k + 1] != "]") {
                item.negated = true;
                ++k;
            }
            for (; p[k] != "]"; ++k) {
                if (p[k + 1] == "-" && p[k + 2] != "]") {
                    item.ranges.emplace_back(p[k], p[k + 2]);
                    k += 2;
                } else {
                    item.ranges.emplace_back(p[k], p[k]);
                }
            }
            i = k;
        } else {
            item.character = p[i];
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Characters compared as codes are: letters of every alphabet without case, accents kept.
bool SameCharacter(const std::string& a, const std::string& b) {
    if (a.size() == 1 && b.size() == 1) {
        const unsigned char x = static_cast<unsigned char>(a[0]), y = static_cast<unsigned char>(b[0]);
        if (x < 0x80 && y < 0x80) return x == y || (std::isalpha(x) && std::toupper(x) == std::toupper(y));
    }
    return a == b || (a != " " && b != " " && rtl::SameCode(a, b));
}

bool MatchesItem(const PatternItem& item, const std::string& c) {
    switch (item.kind) {
    case PatternItem::Kind::AnyOne:
        return true;
    case PatternItem::Kind::Character:
        return SameCharacter(item.character, c);
    case PatternItem::Kind::Set:
        for (const auto& [first, last] : item.ranges) {
            const bool in = first == last
                                ? SameCharacter(first, c)
                                : rtl::CompareCodes(first, c) <= 0 && rtl::CompareCodes(c, last) <= 0;
            if (in) return !item.negated;
        }
        return item.negated;
    case PatternItem::Kind::AnyRun:
        break;
    }
    return false;
}

// Whether the pattern matches the whole text; with blanksAtEnd, a text whose end is blanks matches a
// pattern that stops before them (LIKE ignores the trailing blanks of the text, not the pattern's).
// Each run tried from one place at a time, the last run first: a bounded number of steps (the
// pattern's items times the text's characters), whatever runs the pattern holds.
bool MatchesPattern(const std::vector<PatternItem>& p, const std::vector<std::string>& s, size_t from,
                    bool blanksAtEnd) {
    size_t blanksFrom = s.size();
    if (blanksAtEnd)
        while (blanksFrom > from && s[blanksFrom - 1] == " ")
            --blanksFrom;
    size_t pi = 0, si = from;
    size_t runAt = p.size(), runFrom = 0; // the last run met, and where its text starts now
    for (;;) {
        if (pi == p.size() && si >= blanksFrom) return true;
        if (si < s.size()) {
            if (pi < p.size() && p[pi].kind == PatternItem::Kind::AnyRun) {
                runAt = pi++;
                runFrom = si;
                continue;
            }
            if (pi < p.size() && MatchesItem(p[pi], s[si])) {
                ++pi;
                ++si;
                continue;
            }
        } else {
            while (pi < p.size() && p[pi].kind == PatternItem::Kind::AnyRun)
                ++pi;
            if (pi == p.size()) return true;
        }
        if (runAt == p.size() || runFrom >= s.size()) return false;
        pi = runAt + 1;
        si = ++runFrom;
    }
}

// SQLite's own limit on a pattern's length, with its message.
constexpr size_t kMaxPatternBytes = 50000;

void FnPatIndex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string pattern = Text(argv[0]);
    if (pattern.size() > kMaxPatternBytes)
        return sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
    std::vector<PatternItem> p = ReadPattern(Chars(pattern), nullptr);
    std::vector<std::string> s = Chars(Text(argv[1]));
    if (!p.empty() && p[0].kind == PatternItem::Kind::AnyRun) {
        p.erase(p.begin());
        for (size_t i = 0; i <= s.size(); ++i)
            if (MatchesPattern(p, s, i, false)) {
                sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i) + 1);
                return;
            }
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_result_int(ctx, MatchesPattern(p, s, 0, false) ? 1 : 0);
}

// X LIKE Y [ESCAPE Z], which the engine calls as like(Y, X[, Z]): T-SQL's pattern, its characters
// compared as codes are, the trailing blanks of X ignored.
void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string escape;
    if (argc > 2) {
        escape = Text(argv[2]);
        if (Chars(escape).size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
    }
    const std::string pattern = Text(argv[0]);
    if (pattern.size() > kMaxPatternBytes)
        return sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
    const std::vector<PatternItem> p = ReadPattern(Chars(pattern), argc > 2 ? &escape : nullptr);
    sqlite3_result_int(ctx, MatchesPattern(p, Chars(Text(argv[1])), 0, true) ? 1 : 0);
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
    sqlite3_create_function(db, "like", 2, flags, nullptr, FnLike, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, FnLike, nullptr, nullptr);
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
