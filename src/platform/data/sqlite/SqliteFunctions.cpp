#include "platform/data/sqlite/SqliteFunctions.h"

#include "platform/data/sqlite/RecursionLimit.h"
#include "platform/data/sqlite/SeparateQueries.h"
#include "platform/data/sqlite/SqliteArithmetic.h"
#include "platform/data/sqlite/SqliteCallbacks.h"
#include "platform/data/sqlite/SqliteDateStyles.h"
#include "platform/data/sqlite/SqliteDecimals.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Codes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/LetterCase.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data::sqlite {

namespace {

// rtl::CompareCodes lets out no exception: the collation needs no guard.
int CollateCodes(void*, int la, const void* a, int lb, const void* b) noexcept {
    return rtl::CompareCodes(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                             std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
}

// The byte where the character after the one at byte i of a text starts.
size_t NextCharacter(std::string_view s, size_t i) {
    return i + std::max<size_t>(rtl::CharsEnd(s.substr(i), 1), 1);
}

// The characters of a text in UTF-8 one by one, each a view of the text (which outlives it): where
// each starts, four bytes a character beside the text.
class Characters {
public:
    explicit Characters(std::string_view text) : text_(text) {
        for (size_t i = 0; i < text.size(); i = NextCharacter(text, i))
            starts_.push_back(static_cast<uint32_t>(i));
        starts_.push_back(static_cast<uint32_t>(text.size()));
    }
    size_t size() const { return starts_.size() - 1; }
    std::string_view operator[](size_t i) const {
        return text_.substr(starts_[i], starts_[i + 1] - starts_[i]);
    }

private:
    std::string_view text_;
    std::vector<uint32_t> starts_;
};

// The characters of a value's text when the statement's memory may take their places (false, with
// the statement's error raised, when it may not).
bool CharactersOf(sqlite3_context* ctx, std::string_view text, std::optional<Characters>& characters) {
    if (!MayTakeMemory(ctx, (text.size() + 1) * sizeof(uint32_t))) return false;
    characters.emplace(text);
    return true;
}

// A value's text as a view of the engine's own (valid while the value is not read otherwise).
std::string_view TextOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

void ResultDate(sqlite3_context* ctx, rtl::TDateTime d) {
    std::string s = CanonicalDate(d);
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void FnVersion(sqlite3_context* ctx, int, sqlite3_value**) {
    std::string s = std::string("SQLite ") + sqlite3_libversion();
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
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

std::vector<PatternItem> ReadPattern(const Characters& p, const std::string* escape) {
    // Whether a "]" follows each character, found in one pass from the end.
    std::vector<bool> closed(p.size() + 1, false);
    for (size_t i = p.size(); i > 0; --i)
        closed[i - 1] = closed[i] || p[i - 1] == "]";
    std::vector<PatternItem> items;
    for (size_t i = 0; i < p.size(); ++i) {
        PatternItem item;
        if (escape && p[i] == *escape && i + 1 < p.size()) {
            item.character = std::string(p[++i]);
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
                    item.ranges.emplace_back(std::string(p[k]), std::string(p[k + 2]));
                    k += 2;
                } else {
                    item.ranges.emplace_back(std::string(p[k]), std::string(p[k]));
                }
            }
            i = k;
        } else {
            item.character = std::string(p[i]);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Characters compared as codes are: letters of every alphabet without case, accents kept.
bool SameCharacter(std::string_view a, std::string_view b) {
    if (a.size() == 1 && b.size() == 1) {
        const unsigned char x = static_cast<unsigned char>(a[0]), y = static_cast<unsigned char>(b[0]);
        if (x < 0x80 && y < 0x80) return x == y || (std::isalpha(x) && std::toupper(x) == std::toupper(y));
    }
    return a == b || (a != " " && b != " " && rtl::SameCode(a, b));
}

bool MatchesItem(const PatternItem& item, std::string_view c) {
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
bool MatchesPattern(const std::vector<PatternItem>& p, const Characters& s, size_t from, bool blanksAtEnd) {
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
    const std::string pattern = ValueText(argv[0]);
    if (pattern.size() > kMaxPatternBytes)
        return sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
    std::vector<PatternItem> p = ReadPattern(Characters(pattern), nullptr);
    std::optional<Characters> text;
    if (!CharactersOf(ctx, TextOf(argv[1]), text)) return;
    const Characters& s = *text;
    if (!p.empty() && p[0].kind == PatternItem::Kind::AnyRun) {
        // Where the pattern after its first run starts matching. Once the whole pattern is known to
        // match (one bounded pass), that is the first place where the items before its next run
        // match, for that run takes in whatever lies between there and any later start; without a
        // next run, each place is tried whole, a pass of the pattern's items at most.
        if (!MatchesPattern(p, s, 0, false)) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        p.erase(p.begin());
        const size_t head = static_cast<size_t>(
            std::find_if(p.begin(), p.end(),
                         [](const PatternItem& item) { return item.kind == PatternItem::Kind::AnyRun; }) -
            p.begin());
        for (size_t i = 0; i <= s.size(); ++i) {
            bool starts = head == p.size() ? MatchesPattern(p, s, i, false) : i + head <= s.size();
            for (size_t k = 0; head < p.size() && starts && k < head; ++k)
                starts = MatchesItem(p[k], s[i + k]);
            if (starts) {
                sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i) + 1);
                return;
            }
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
        escape = ValueText(argv[2]);
        if (rtl::CharCount(escape) != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
    }
    const std::string pattern = ValueText(argv[0]);
    if (pattern.size() > kMaxPatternBytes)
        return sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
    const std::vector<PatternItem> p = ReadPattern(Characters(pattern), argc > 2 ? &escape : nullptr);
    std::optional<Characters> text;
    if (!CharactersOf(ctx, TextOf(argv[1]), text)) return;
    sqlite3_result_int(ctx, MatchesPattern(p, *text, 0, true) ? 1 : 0);
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string_view s = TextOf(argv[0]);
    s = s.substr(0, s.find_last_not_of(' ') + 1);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(rtl::CharCount(s)));
}

void FnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string n = rtl::UpperCase(TextOf(argv[0]));
    if (!MayTakeMemory(ctx, static_cast<uint64_t>(sqlite3_value_bytes(argv[1])))) return;
    const std::string h = rtl::UpperCase(TextOf(argv[1]));
    const uint64_t start =
        argc > 2 ? static_cast<uint64_t>(std::max<sqlite3_int64>(1, sqlite3_value_int64(argv[2]))) - 1 : 0;
    if (n.empty()) return sqlite3_result_int(ctx, 0);
    // Found where a character starts, counted in characters.
    size_t at = rtl::CharsEnd(h, start);
    for (at = h.find(n, at); at != std::string::npos; at = h.find(n, at + 1))
        if ((static_cast<unsigned char>(h[at]) & 0xC0) != 0x80)
            return sqlite3_result_int64(
                ctx, static_cast<sqlite3_int64>(rtl::CharCount(std::string_view(h).substr(0, at))) + 1);
    sqlite3_result_int(ctx, 0);
}

// LEFT and RIGHT: a length below 0 fails as SQL Server fails it.
void FnLeftRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool left = static_cast<const char*>(sqlite3_user_data(ctx))[0] == 'l';
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return ResultError(ctx, std::string("Invalid length parameter passed to the ") +
                                    (left ? "left" : "right") + " function.");
    const std::string_view text = TextOf(argv[0]);
    const uint64_t characters = rtl::CharCount(text), count = std::min(characters, static_cast<uint64_t>(n));
    const size_t from = left ? 0 : rtl::CharsEnd(text, characters - count);
    const size_t to = left ? rtl::CharsEnd(text, count) : text.size();
    sqlite3_result_text64(ctx, text.data() + from, to - from, SQLITE_TRANSIENT, SQLITE_UTF8);
}

// SUBSTRING(text, start, length): the characters from start to start + length - 1 that the text has
// (a start below 1 takes fewer of them: SUBSTRING('abcdef', -1, 3) is 'a'); a length below 0, or a
// number where a text is taken, fails as SQL Server fails it.
void FnSubstring(sqlite3_context* ctx, int, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return ResultError(ctx, std::string("Argument data type ") +
                                    (type == SQLITE_INTEGER ? "int" : "numeric") +
                                    " is invalid for argument 1 of substring function.");
    const sqlite3_int64 start = sqlite3_value_int64(argv[1]), length = sqlite3_value_int64(argv[2]);
    if (length < 0) return ResultError(ctx, "Invalid length parameter passed to the substring function.");
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const size_t bytes = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
    // Characters 1 .. start - 1 skipped, then up to the character before start + length.
    const sqlite3_int64 first = std::max<sqlite3_int64>(start, 1);
    const sqlite3_int64 end = start > INT64_MAX - length ? INT64_MAX : start + length;
    size_t from = bytes, to = bytes;
    sqlite3_int64 character = 1;
    for (size_t i = 0; i <= bytes; ++character) {
        if (character == first) from = i;
        if (character == end || i == bytes) {
            to = i;
            break;
        }
        ++i;
        while (i < bytes && (text[i] & 0xC0) == 0x80)
            ++i;
    }
    if (first >= end || from >= to) return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(text) + from, static_cast<int>(to - from),
                        SQLITE_TRANSIENT);
}

// SUBSTRING with other than three arguments, which SQL Server refuses.
void FnSubstringArguments(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultError(ctx, "The substring function requires 3 argument(s).");
}

// UPPER and LOWER: letters of every alphabet, one character for one.
void FnLetterCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const bool upper = static_cast<const char*>(sqlite3_user_data(ctx))[0] == 'u';
    const std::string text = ValueText(argv[0]);
    const std::string s = upper ? rtl::UpperLetters(text) : rtl::LowerLetters(text);
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The characters a text function's result of a text that is not of a large-value type is cut at,
// as its argument `at` tells it (the typing does, CallersTypes.cpp): 0 for none (VARCHAR(MAX),
// whose texts the bound of a text and the statement's memory bound instead), 4,000 for a national
// text; 8,000 when the argument is absent (SQL Server's 8,000 bytes of a text of one byte a
// character).
uint64_t LongestResult(int argc, sqlite3_value** argv, int at) {
    if (argc <= at) return 8000;
    const sqlite3_int64 n = sqlite3_value_int64(argv[at]);
    return n <= 0 ? UINT64_MAX : static_cast<uint64_t>(n);
}

// REPLACE(text, pattern, replacement[, longest]): each place where the pattern stands, found from the
// left as texts compare (letters without case, accents kept), replaced; an empty pattern replaces
// nothing. Cut at LongestResult when told one, as SQL Server cuts a text not of a large-value type.
void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::string pattern = ValueText(argv[1]), replacement = ValueText(argv[2]);
    const std::string_view text = TextOf(argv[0]);
    // The end of the pattern where it stands at byte i of the text (npos where it does not).
    const auto matchEnd = [&](size_t i) {
        for (size_t p = 0; p < pattern.size();) {
            if (i >= text.size()) return std::string_view::npos;
            const size_t pn = NextCharacter(pattern, p), tn = NextCharacter(text, i);
            if (!SameCharacter(std::string_view(pattern).substr(p, pn - p), text.substr(i, tn - i)))
                return std::string_view::npos;
            p = pn;
            i = tn;
        }
        return i;
    };
    // Each place found from the left, once to measure the text made and once to make it.
    const auto replaced = [&](auto&& write) {
        for (size_t i = 0; i < text.size();) {
            const size_t end = pattern.empty() ? std::string_view::npos : matchEnd(i);
            if (end != std::string_view::npos) {
                write(std::string_view(replacement));
                i = end;
            } else {
                const size_t next = NextCharacter(text, i);
                write(text.substr(i, next - i));
                i = next;
            }
        }
    };
    // The bytes of the result's first `longest` characters (all of them when it is not cut).
    const uint64_t longest = argc > 3 ? LongestResult(argc, argv, 3) : UINT64_MAX;
    uint64_t bytes = 0, characters = 0;
    replaced([&](std::string_view piece) {
        if (longest == UINT64_MAX) bytes += piece.size();
        if (longest == UINT64_MAX || characters >= longest) return;
        const uint64_t count = rtl::CharCount(piece);
        const uint64_t taken = std::min(count, longest - characters);
        bytes += taken == count ? piece.size() : rtl::CharsEnd(piece, taken);
        characters += taken;
    });
    ResultNewText(ctx, bytes, [&](char* out) {
        uint64_t written = 0;
        replaced([&](std::string_view piece) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), bytes - written));
            std::memcpy(out, piece.data(), n);
            out += n;
            written += n;
        });
    });
}

// CHAR(code): the character of that code in the code page of SQL Server's Latin collations (1252),
// NULL for a code outside 0 to 255.
void FnChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    sqlite3_int64 code = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        std::string error;
        const std::optional<int64_t> n = TextToInteger(ValueText(argv[0]), *IntegerTypeNamed("int"), error);
        if (!n) return ResultError(ctx, error);
        code = *n;
    } else {
        code = static_cast<sqlite3_int64>(std::trunc(sqlite3_value_double(argv[0])));
    }
    if (code < 0 || code > 255) return sqlite3_result_null(ctx);
    // 0x80 to 0x9F of code page 1252; the five it leaves free stand for themselves.
    static const char32_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    const char32_t c = code >= 0x80 && code <= 0x9F ? high[code - 0x80] : static_cast<char32_t>(code);
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// REPLICATE(text, count[, longest]): NULL for a count below 0, as SQL Server gives; cut at
// LongestResult.
void FnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        sqlite3_value_int64(argv[1]) < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string s = ValueText(argv[0]);
    const auto count = static_cast<uint64_t>(sqlite3_value_int64(argv[1]));
    uint64_t whole = count, tail = 0; // copies of s, and the bytes of s after them
    if (const uint64_t longest = LongestResult(argc, argv, 2); longest != UINT64_MAX && !s.empty()) {
        const uint64_t characters = rtl::CharCount(s);
        if (characters * std::min(count, longest + 1) > longest) {
            whole = longest / characters;
            tail = rtl::CharsEnd(s, longest % characters);
        }
    }
    // A count past what any text holds is judged as the largest length.
    if (s.empty()) whole = 0;
    const uint64_t bytes =
        whole > UINT64_MAX / std::max<size_t>(s.size(), 1) ? UINT64_MAX : whole * s.size() + tail;
    ResultNewText(ctx, bytes, [&](char* out) {
        // One copy, then what is written so far copied after it, doubling.
        const uint64_t copies = whole * s.size();
        if (copies > 0) std::memcpy(out, s.data(), s.size());
        for (uint64_t written = std::min<uint64_t>(copies, s.size()); written < copies; written *= 2)
            std::memcpy(out + written, out, std::min(written, copies - written));
        std::memcpy(out + copies, s.data(), tail);
    });
}

// SPACE(count): NULL for a count below 0, as SQL Server gives.
void FnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_int64(argv[0]) < 0)
        return sqlite3_result_null(ctx);
    std::string s(static_cast<size_t>(std::min<sqlite3_int64>(sqlite3_value_int64(argv[0]), 8000)), ' ');
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

constexpr const char* kNoDateText =
    "Conversion failed when converting date and/or time from character string.";

// Whether a text is a date in the canonical form itself ("YYYY-MM-DD HH:MM:SS.mmm" of a day and
// time that exist), read without making the date.
bool IsCanonicalDate(std::string_view t) {
    if (t.size() != 23 || t[10] != ' ' || !LooksLikeCanonicalDate(t)) return false;
    const auto at = [&](size_t pos, size_t digits) {
        int value = 0;
        for (size_t k = pos; k < pos + digits; ++k)
            value = value * 10 + (t[k] - '0');
        return value;
    };
    const int year = at(0, 4), month = at(5, 2);
    return year >= 1 && month >= 1 && month <= 12 && at(8, 2) >= 1 &&
           at(8, 2) <= rtl::DaysInMonth(year, month) && at(11, 2) <= 23 && at(14, 2) <= 59 && at(17, 2) <= 59;
}

// Whether every argument is NULL or a date in the canonical form: the date columns of a row that
// need no rewriting.
void FnCanonicalDates(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL) continue;
        // A number is no canonical date: it is not made into a text to be told so.
        const auto* text =
            type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(argv[i])) : nullptr;
        if (text == nullptr ||
            !IsCanonicalDate(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(argv[i]))))) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    sqlite3_result_int(ctx, 1);
}

// A date as SQL Server's datetime holds it: its time rounded to the three-hundredth of a second
// (.001 is .000, .005 .007, 23:59:59.999 the next day's midnight).
rtl::TDateTime InDatetimeTicks(rtl::TDateTime value);

// Whether the milliseconds of a canonical text are a three-hundredth of a second that a datetime
// holds (.000, .003, .007, .010, ...).
bool OnDatetimeTick(std::string_view canonical) {
    const int ms = (canonical[20] - '0') * 100 + (canonical[21] - '0') * 10 + (canonical[22] - '0');
    const int tick = (ms * 3 + 5) / 10;
    return (tick * 10 + 1) / 3 == ms;
}

// The column "table.column" as a failure to store into it names it.
std::string ColumnNamed(sqlite3_value* tableAndColumn) {
    const std::string column = ValueText(tableAndColumn);
    const size_t dot = column.find('.');
    return " for column '" + column.substr(dot + 1) + "' of table '" + column.substr(0, dot) + "'.";
}

// The value written into a date column ("table.column"), in the canonical form every statement
// compares, read as SQL Server reads a value into a date: a text as a text (DateFromText:
// '261217' is 2026-12-17, '2027' 2027-01-01), a number as a number of days from 1900-01-01
// (DateFromDays, as CAST reads one: 2026 is 1905-07-20). A caller's write passes each value it
// writes into a date column through it before the column's storage changes the value's type
// (Dialect.h, WithValuesStored); the triggers of the date columns that databases of an earlier make
// hold call it too. NULL stays NULL; anything else is refused, naming the column. A canonical text
// comes back as it is.
void FnStoredDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const auto where = [&] { return ColumnNamed(argv[1]); };
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const rtl::TDateTime d = InDatetimeTicks(DateFromDays(sqlite3_value_double(v)));
        if (rtl::IsValidDateTime(d)) {
            ResultDate(ctx, d);
            return;
        }
        const std::string number = type == SQLITE_INTEGER ? std::to_string(sqlite3_value_int64(v))
                                                          : rtl::FloatToStr(sqlite3_value_double(v));
        ResultError(ctx, "Arithmetic overflow error converting expression to data type datetime. " + number +
                             " is no date" + where());
        return;
    }
    const std::string text = ValueText(v);
    if (IsCanonicalDate(text) && OnDatetimeTick(text)) {
        sqlite3_result_value(ctx, v);
        return;
    }
    if (const std::optional<rtl::TDateTime> d = DateFromText(text)) {
        ResultDate(ctx, InDatetimeTicks(*d));
        return;
    }
    ResultError(ctx, std::string(kNoDateText) + " '" + text + "' is no date" + where());
}

// A number converted to a whole-number type as SQL Server converts it: a fraction cut towards
// zero. False beyond the type's bounds (an overflow).
bool NumberToInteger(sqlite3_value* v, const IntegerType& type, sqlite3_int64& out) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        out = sqlite3_value_int64(v);
        if (out >= type.lowest && out <= type.highest) return true;
    } else {
        const double t = std::trunc(sqlite3_value_double(v));
        // Compared as doubles: the highest bigint reads as 2^63, the first number past it.
        if (t >= static_cast<double>(type.lowest) && t < static_cast<double>(type.highest) + 1.0) {
            out = static_cast<sqlite3_int64>(t);
            return true;
        }
    }
    return false;
}

constexpr sqlite3_int64 kMsPerDay = 86400000;

// A date as its day (days since 1899-12-30, whole) and the milliseconds since that day's midnight
// (rounded; a time that rounds to midnight belongs to the next day).
struct DayAndTime {
    sqlite3_int64 day;
    sqlite3_int64 ms;
};
DayAndTime Split(rtl::TDateTime value) {
    const double whole = std::trunc(value);
    DayAndTime out{static_cast<sqlite3_int64>(whole),
                   static_cast<sqlite3_int64>(std::nearbyint(std::fabs(value - whole) * kMsPerDay))};
    if (out.ms >= kMsPerDay) {
        out.ms -= kMsPerDay;
        ++out.day;
    }
    return out;
}
rtl::TDateTime Join(sqlite3_int64 day, sqlite3_int64 ms) {
    return rtl::ComposeDateTime(static_cast<double>(day), static_cast<double>(ms) / kMsPerDay);
}

rtl::TDateTime InDatetimeTicks(rtl::TDateTime value) {
    // A number beyond the dates (1e300 days, not a number) is left as it is for the caller's
    // check of the range to refuse: it has no day to split.
    if (!rtl::IsValidDateTime(value)) return value;
    const DayAndTime at = Split(value);
    const sqlite3_int64 ticks = (at.ms / 1000) * 300 + (at.ms % 1000 * 3 + 5) / 10;
    sqlite3_int64 day = at.day, ms = ticks / 300 * 1000 + (ticks % 300 * 10 + 1) / 3;
    if (ms == at.ms) return value;
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++day;
    }
    return Join(day, ms);
}

// A date converted to SQL Server's datetime: its time in the datetime's three-hundredths of a second
// (.001 is .000, .005 .007, 23:59:59.999 the next day's midnight); a date before 1753-01-01, or one
// that rounds past 9999-12-31, fails as SQL Server fails it, as an overflow of a number (`number`)
// or as a text's date out of the datetime's range.
void ResultDatetime(sqlite3_context* ctx, rtl::TDateTime d, bool number) {
    const rtl::TDateTime held = InDatetimeTicks(d);
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(held, year, month, day);
    if (year >= 1753) return ResultDate(ctx, held);
    ResultError(ctx, number ? "Arithmetic overflow error converting expression to data type datetime."
                            : "The conversion of a varchar data type to a datetime data type resulted in an "
                              "out-of-range value.");
}

// GETDATE(): the clock's time as a datetime holds it, in three-hundredths of a second.
void FnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultDate(ctx, InDatetimeTicks(rtl::Now()));
}

// CAST(x AS DATETIME) -> kl_datetime(x): a text read as a date, a number as days from 1900-01-01,
// converted to a datetime.
void FnDateTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto d = DateFromValue(argv[0]);
    if (!d) {
        sqlite3_result_error(ctx, kNoDateText, -1);
        return;
    }
    const int storage = sqlite3_value_type(argv[0]);
    ResultDatetime(ctx, *d, storage == SQLITE_INTEGER || storage == SQLITE_FLOAT);
}

sqlite3_int64 FloorDiv(sqlite3_int64 a, sqlite3_int64 b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The date argument of DATEADD or DATEDIFF; a text that is no date, or a number of days beyond
// the years 1 to 9999 (a number, converted to a datetime, before 1753), fails the statement as SQL
// Server fails it (false, with the error raised), NULL gives nothing.
bool DateArgument(sqlite3_context* ctx, sqlite3_value* v, std::optional<rtl::TDateTime>& date) {
    date = DateFromValue(v);
    const bool number = sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT;
    if (date && (!rtl::IsValidDateTime(*date) ||
                 (number && Split(*date).day < static_cast<sqlite3_int64>(rtl::EncodeDate(1753, 1, 1))))) {
        ResultError(ctx, "Arithmetic overflow error converting expression to data type datetime.");
        return false;
    }
    if (date || sqlite3_value_type(v) == SQLITE_NULL) return true;
    ResultError(ctx, kNoDateText);
    return false;
}

bool IsCharacterBase(const std::string& base) {
    return base == "VARCHAR" || base == "NVARCHAR" || base == "CHAR" || base == "NCHAR";
}

// The name SQL Server's messages give the type of a value.
const char* TypeNameOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return "int";
    case SQLITE_FLOAT:
        return "numeric";
    default:
        return IsCanonicalDate(ValueText(v)) ? "datetime" : "varchar";
    }
}

// A type of CONVERT or CAST as written ("DECIMAL(10, 2)", "varchar(max)"): its name in capitals and
// the numbers in its parentheses (-1 for MAX; none when it has none).
struct ConversionType {
    std::string base;
    std::vector<int> sizes;
    bool max = false;
};
ConversionType ReadConversionType(const std::string& written) {
    ConversionType t;
    const std::string upper = rtl::UpperCase(written);
    const size_t open = upper.find('(');
    t.base = rtl::Trim(upper.substr(0, open));
    if (open == std::string::npos) return t;
    const size_t close = upper.find(')', open);
    size_t at = open + 1;
    while (at < upper.size() && at < close) {
        const size_t comma = std::min(upper.find(',', at), close);
        const std::string part = rtl::Trim(upper.substr(at, comma - at));
        if (part == "MAX")
            t.max = true;
        else
            t.sizes.push_back(std::atoi(part.c_str()));
        at = comma + 1;
    }
    return t;
}

// The types of SQL Server that the engine does not convert to.
bool IsTypeNotConverted(const std::string& base) {
    static const char* const types[] = {
        "TIME", "DATETIMEOFFSET", "BINARY",   "VARBINARY", "IMAGE",      "UNIQUEIDENTIFIER", "SQL_VARIANT",
        "XML",  "HIERARCHYID",    "GEOMETRY", "GEOGRAPHY", "ROWVERSION", "TIMESTAMP"};
    return std::any_of(std::begin(types), std::end(types), [&](const char* t) { return base == t; });
}

// A date as SQL Server's float reads it: days from 1900-01-01, and the time as their fraction,
// counted in the three-hundredths of a second SQL Server's datetime keeps.
double DaysOfDate(rtl::TDateTime value) {
    const DayAndTime at = Split(value);
    const sqlite3_int64 ticks = (at.ms / 1000) * 300 + (at.ms % 1000 * 3 + 5) / 10;
    return static_cast<double>(at.day - 2) + static_cast<double>(ticks) / 25920000.0;
}

// What a conversion of kl_convert reads: the type as written and read, the value, its storage and,
// when it is a text of the engine's date form, its date.
struct Conversion {
    sqlite3_context* ctx;
    const std::string& written;
    const ConversionType& type;
    sqlite3_value* v;
    int storage;
    bool text;
    bool hasStyle;
    int style;
    std::optional<rtl::TDateTime> date;
    std::string lower;
    // The column a value is stored into (" for column 'c' of table 't'."), named by each failure;
    // empty for CAST and CONVERT.
    std::string where = {};
    // Whether the value, a text, is the digits of a decimal literal (a fourth argument of
    // kl_convert): a number's, too long for a character type.
    bool digits = false;
    // The type of the value converted to a character type, when a fourth argument of kl_convert
    // names it (Dialect): "float", "real", "money", "smallmoney", "date" or "decimal scale n",
    // whose texts SQL Server writes otherwise than the engine keeps the value.
    std::string source = {};
};

// Fails the conversion with SQL Server's message, the column it stores into named after it.
void Fail(const Conversion& c, const std::string& message) {
    if (c.where.empty()) return ResultError(c.ctx, message);
    ResultError(c.ctx, (message.ends_with('.') ? message.substr(0, message.size() - 1) : message) + c.where);
}

void NotRun(const Conversion& c, const std::string& what) {
    ResultError(c.ctx, what + " is not run by the embedded database engine.");
}

void ToWholeNumber(const Conversion& c, const IntegerType& integer) {
    sqlite3_context* ctx = c.ctx;
    std::string error;
    sqlite3_int64 i = 0;
    if (c.text) {
        const std::optional<int64_t> n = TextToInteger(ValueText(c.v), integer, error);
        if (!n) return Fail(c, error);
        i = *n;
    } else if (!NumberToInteger(c.v, integer, i)) {
        // A whole number past a tinyint or a smallint is named with its value.
        const std::string_view name = integer.name;
        if (c.storage == SQLITE_INTEGER && (name == "tinyint" || name == "smallint"))
            return Fail(c, "Arithmetic overflow error for data type " + std::string(name) +
                               ", value = " + std::to_string(sqlite3_value_int64(c.v)) + ".");
        return Fail(c, std::string("Arithmetic overflow error converting expression to data type ") +
                           integer.name + ".");
    }
    sqlite3_result_int64(ctx, i);
}

void ToBit(const Conversion& c) {
    sqlite3_context* ctx = c.ctx;
    // Any number but 0 is 1; a text is TRUE, FALSE or a whole number.
    static const IntegerType bit{"bit", INT64_MIN, INT64_MAX};
    if (!c.text) {
        sqlite3_result_int(ctx, sqlite3_value_double(c.v) != 0 ? 1 : 0);
        return;
    }
    const std::string t = rtl::UpperCase(rtl::Trim(ValueText(c.v)));
    if (t == "TRUE" || t == "FALSE") {
        sqlite3_result_int(ctx, t == "TRUE" ? 1 : 0);
        return;
    }
    std::string error;
    const std::optional<int64_t> n = TextToInteger(ValueText(c.v), bit, error);
    if (!n) return Fail(c, error);
    sqlite3_result_int(ctx, *n != 0 ? 1 : 0);
}

// Whether a type of a float is a real's 32 bits: REAL, and FLOAT(1) to FLOAT(24).
bool IsReal(const ConversionType& type) {
    return type.base == "REAL" || (!type.sizes.empty() && type.sizes[0] <= 24);
}

void ToFloat(const Conversion& c, bool real) {
    sqlite3_context* ctx = c.ctx;
    double d = 0;
    if (c.date) {
        d = DaysOfDate(*c.date);
    } else if (c.text) {
        std::string error;
        const std::optional<double> n = TextToReal(ValueText(c.v), "float", error);
        if (!n) return Fail(c, error);
        d = *n;
    } else {
        d = sqlite3_value_double(c.v);
    }
    // A float holds no infinity and no "not a number": the computation that made one overflowed.
    if (!std::isfinite(d))
        return Fail(c, std::string("Arithmetic overflow error converting expression to data type ") +
                           (real ? "real." : "float."));
    // A real holds a float of 32 bits.
    if (real) {
        if (std::fabs(d) > 3.40282346638528859811704183484516925440e+38)
            return Fail(c, "Arithmetic overflow error converting expression to data type real.");
        d = static_cast<double>(static_cast<float>(d));
    }
    sqlite3_result_double(ctx, d);
}

// The decimal digits of a text of money as SQL Server reads it: a currency sign ("$") before the
// number, commas between the digits of its whole part.
std::optional<std::string> MoneyTextDigits(std::string_view text) {
    std::string t = rtl::Trim(text);
    if (!t.empty() && t[0] == '$') t.erase(0, 1);
    const size_t point = t.find('.');
    if (point == std::string::npos || t.find(',', point) == std::string::npos)
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
    return DecimalDigitsOfText(t);
}

void ToDecimal(const Conversion& c) {
    sqlite3_context* ctx = c.ctx;
    const std::string& base = c.type.base;
    const std::string& written = c.written;
    const std::string& lower = c.lower;
    sqlite3_value* v = c.v;
    const bool money = base == "MONEY" || base == "SMALLMONEY";
    int precision = money ? 19 : 18, scale = money ? 4 : 0;
    if (!money && !c.type.sizes.empty()) {
        precision = c.type.sizes[0];
        scale = c.type.sizes.size() > 1 ? c.type.sizes[1] : 0;
    }
    if (precision < 1 || precision > 38 || scale < 0 || scale > precision)
        return Fail(c, "The precision and scale of " + written +
                           " are beyond SQL Server's decimal (precision 1 to 38, scale 0 to "
                           "the precision).");
    const std::optional<std::string> digits =
        money && c.text ? MoneyTextDigits(ValueText(v)) : DecimalDigits(v);
    if (!digits)
        return Fail(c, money ? "Cannot convert a char value to money. The char value has incorrect "
                               "syntax."
                             : "Error converting data type varchar to numeric.");
    const std::optional<double> d = DecimalAtScale(*digits, precision, scale);
    const double highest = base == "SMALLMONEY" ? 214748.3647 : 922337203685477.5807;
    if (!d || (money && (*d > highest || *d < -highest - (base == "SMALLMONEY" ? 0.0001 : 0.0))))
        return Fail(c, std::string("Arithmetic overflow error converting ") +
                           (money ? "expression" : TypeNameOf(v)) + " to data type " +
                           (money ? lower : "numeric") + ".");
    sqlite3_result_double(ctx, *d);
}

// Whether a text is a date whose second has a fraction of four to seven digits, which a DATETIME2
// holds and the engine's dates, in milliseconds, do not.
bool FinerThanMilliseconds(const std::string& text) {
    const size_t point = text.rfind('.');
    if (point == std::string::npos) return false;
    size_t end = point + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    if (end - point - 1 <= 3 || end - point - 1 > 7) return false;
    return DateFromLiteral(text.substr(0, point + 4) + text.substr(end)).has_value();
}

// A time whose fraction of a second is rounded, half up, to `digits` (0 to 2) digits, as a
// DATETIME2(digits) holds it.
rtl::TDateTime FractionRounded(rtl::TDateTime value, int digits) {
    const sqlite3_int64 unit = digits <= 0 ? 1000 : digits == 1 ? 100 : 10;
    const DayAndTime at = Split(value);
    const sqlite3_int64 ms = (at.ms + unit / 2) / unit * unit;
    return ms >= kMsPerDay ? Join(at.day + 1, ms - kMsPerDay) : Join(at.day, ms);
}

void ToDate(const Conversion& c) {
    sqlite3_context* ctx = c.ctx;
    const std::string& base = c.type.base;
    // A number is no date: SQL Server converts none to a date or a datetime2, implicitly or not.
    if ((base == "DATE" || base == "DATETIME2") && !c.text && !c.date)
        return Fail(c, c.where.empty() ? std::string("Explicit conversion from data type ") +
                                             TypeNameOf(c.v) + " to " + c.lower + " is not allowed."
                                       : std::string("Operand type clash: ") + TypeNameOf(c.v) +
                                             " is incompatible with date");
    std::optional<rtl::TDateTime> d = c.date;
    if (!d && c.text && c.hasStyle) {
        const StyledDate styled = DateFromStyledText(ValueText(c.v), c.style);
        if (!styled.known)
            return NotRun(c, "CONVERT style " + std::to_string(c.style) + " of a text to a date");
        d = styled.date;
    } else if (!d && base == "DATETIME2" && c.text && FinerThanMilliseconds(ValueText(c.v))) {
        return NotRun(c, "A DATETIME2 of more than three digits of a second's fraction");
    } else if (!d) {
        std::optional<rtl::TDateTime> read;
        if (!DateArgument(ctx, c.v, read)) return;
        d = read;
    }
    if (!d) return ResultError(ctx, kNoDateText);
    if (base == "DATE") {
        ResultDate(ctx, rtl::DateOf(*d));
        return;
    }
    if (base == "SMALLDATETIME") {
        // To the minute, 29.999 seconds and more up; days of 1900-01-01 to 2079-06-06.
        const DayAndTime at = Split(*d);
        sqlite3_int64 minutes = at.day * 1440 + at.ms / 60000 + (at.ms % 60000 >= 29999 ? 1 : 0);
        const sqlite3_int64 first = 2 * 1440, last = 65538 * sqlite3_int64{1440} - 1;
        if (minutes < first || minutes > last)
            return Fail(c, std::string("The conversion of a ") +
                               (c.date   ? "datetime"
                                : c.text ? "varchar"
                                         : "numeric") +
                               " data type to a smalldatetime data type resulted in an out-of-range value.");
        ResultDate(ctx, Join(minutes / 1440, minutes % 1440 * 60000));
        return;
    }
    if (base == "DATETIME") return ResultDatetime(ctx, *d, !c.text);
    if (base == "DATETIME2" && !c.type.sizes.empty() && c.type.sizes[0] < 3)
        return ResultDate(ctx, FractionRounded(*d, c.type.sizes[0]));
    ResultDate(ctx, *d);
}

void ToTextType(const Conversion& c) {
    sqlite3_context* ctx = c.ctx;
    if (!c.text || c.date)
        return ResultError(ctx, std::string("Explicit conversion from data type ") + TypeNameOf(c.v) +
                                    " to " + c.lower + " is not allowed.");
    const std::string bytes = ValueText(c.v);
    sqlite3_result_text(ctx, bytes.c_str(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// A float's text as SQL Server writes it without a style: at most six digits, in scientific notation
// when its exponent is below -4 or above 5, the exponent of three digits (1.23457e+008).
std::string FloatText(double d) {
    char written[32];
    std::snprintf(written, sizeof written, "%.6g", d);
    std::string text = written;
    const size_t e = text.find('e');
    if (e == std::string::npos || e + 2 > text.size()) return text;
    std::string exponent = text.substr(e + 2);
    exponent.insert(0, exponent.size() < 3 ? 3 - exponent.size() : 0, '0');
    return text.substr(0, e + 2) + exponent;
}

// The scale of a decimal whose type the conversion names (Conversion::source: "decimal scale n"), or
// -1 for a value of another type.
int DecimalSourceScale(const Conversion& c) {
    constexpr std::string_view kDecimal = "decimal scale ";
    if (!c.source.starts_with(kDecimal)) return -1;
    return std::clamp(std::atoi(c.source.c_str() + kDecimal.size()), 0, 38);
}

// A decimal's text as SQL Server writes it without a style: the digits of its scale (a money's two),
// rounded half away from zero.
std::optional<std::string> DecimalText(sqlite3_value* v, int scale) {
    const std::optional<std::string> digits = DecimalDigits(v);
    const std::optional<double> rounded = digits ? DecimalAtScale(*digits, 38, scale) : std::nullopt;
    if (!rounded) return std::nullopt;
    char written[400];
    std::snprintf(written, sizeof written, "%.*f", scale, *rounded);
    return written;
}

// The text of a value whose type the conversion names (Conversion::source), as SQL Server writes it
// without a style; nothing where the engine writes it as any other value (a style of a float or a
// money is refused as a number's).
std::optional<std::string> SourceTypeText(const Conversion& c) {
    if (c.source == "date") return c.date && !c.hasStyle ? DateInStyle(*c.date, 23) : std::nullopt;
    if ((c.storage != SQLITE_INTEGER && c.storage != SQLITE_FLOAT) || c.style != 0) return std::nullopt;
    if (const int scale = DecimalSourceScale(c); scale >= 0) return DecimalText(c.v, scale);
    if (c.source == "money" || c.source == "smallmoney") return DecimalText(c.v, 2);
    if (c.source == "float" || c.source == "real") return FloatText(sqlite3_value_double(c.v));
    return std::nullopt;
}

// A text of a char or nchar of a length is that long, blanks after it.
void PadFixedLength(std::string& text, const std::string& base, size_t length) {
    if ((base != "CHAR" && base != "NCHAR") || length == 0) return;
    const uint64_t count = rtl::CharCount(text);
    if (count < length) text.append(length - count, ' ');
}

// To a character type: a date in the style (SQL Server's default without one), a whole number in
// its digits, a text as it is, within the type's length.
void ToCharacters(const Conversion& c) {
    sqlite3_context* ctx = c.ctx;
    const std::string& base = c.type.base;
    std::string out;
    if (const std::optional<std::string> typed = SourceTypeText(c)) {
        out = *typed;
    } else if (c.date) {
        const std::optional<std::string> styled = DateInStyle(*c.date, c.style);
        if (!styled) {
            const bool sqlServers = c.style == 22 || c.style == 127 || c.style == 130 || c.style == 131;
            if (sqlServers) return NotRun(c, "CONVERT style " + std::to_string(c.style) + " of a date");
            return ResultError(ctx, std::to_string(c.style) +
                                        " is not a valid style number when converting from datetime to a "
                                        "character string.");
        }
        out = *styled;
    } else if (c.storage == SQLITE_FLOAT) {
        if (c.style != 0)
            return NotRun(c, "CONVERT style " + std::to_string(c.style) + " of a number with a fraction");
        out = rtl::FloatToStr(sqlite3_value_double(c.v));
    } else {
        out = ValueText(c.v);
    }
    // A length, or SQL Server's 30 characters when none is given.
    const bool wide = base == "NVARCHAR" || base == "NCHAR" || base == "SYSNAME";
    const size_t length = base == "SYSNAME"      ? 128
                          : c.type.max           ? 0
                          : c.type.sizes.empty() ? 30
                                                 : static_cast<size_t>(std::max(c.type.sizes[0], 1));
    if (length > 0 && rtl::CharCount(out) > length) {
        // A number too long for the type: a whole number is "*" in a char or varchar, any other fails.
        const bool decimal = DecimalSourceScale(c) >= 0;
        if (c.storage == SQLITE_INTEGER && !wide && !decimal) {
            out = "*";
        } else if (c.storage == SQLITE_INTEGER || c.storage == SQLITE_FLOAT || c.digits) {
            return ResultError(
                ctx, "Arithmetic overflow error converting " +
                         std::string(c.storage == SQLITE_INTEGER && !decimal ? "expression" : "numeric") +
                         " to data type " + (wide ? "nvarchar" : "varchar") + ".");
        } else {
            out.resize(rtl::CharsEnd(out, length));
        }
    }
    PadFixedLength(out, base, length);
    ResultNewText(ctx, out.size(), [&](char* text) { std::memcpy(text, out.data(), out.size()); });
}

// CONVERT(type, expr[, style]) -> kl_convert('type', expr[, style]), and CAST(expr AS type) ->
// kl_convert('type', expr), with a fourth argument when the value is the digits of a decimal literal
// (Dialect) or the typing of a caller's text knows it to be a text (CallersTypes.h): the value as SQL
// Server converts it to the type, or SQL Server's error;
// a conversion the engine does not make as SQL Server makes it fails naming it. A text of the
// engine's date form ("yyyy-mm-dd hh:mm:ss.mmm") is a date: the engine keeps its dates so.
void FnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const std::string written = ValueText(argv[0]);
    const ConversionType type = ReadConversionType(written);
    const std::string& base = type.base;
    sqlite3_value* v = argv[1];
    const int storage = sqlite3_value_type(v);
    const bool text = storage == SQLITE_TEXT || storage == SQLITE_BLOB;
    const bool hasStyle = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
    const int style = hasStyle ? sqlite3_value_int(argv[2]) : 0;
    const bool known = IntegerTypeNamed(base) || base == "BIT" || base == "DECIMAL" || base == "NUMERIC" ||
                       base == "MONEY" || base == "SMALLMONEY" || base == "FLOAT" || base == "REAL" ||
                       base == "DATE" || base == "DATETIME" || base == "DATETIME2" ||
                       base == "SMALLDATETIME" || IsCharacterBase(base) || base == "SYSNAME" ||
                       base == "TEXT" || base == "NTEXT";
    if (!known && !IsTypeNotConverted(base))
        return ResultError(ctx, "Type " + written + " is not a defined system type.");
    if (storage == SQLITE_NULL) return sqlite3_result_null(ctx);
    // A fourth argument names what the value is where its storage does not tell: the digits of a
    // decimal literal ('numeric'), a value of a character type ('varchar'), which is a text whatever
    // it holds, never a date, or the type of a value SQL Server writes as a text its own way
    // (Conversion::source).
    const std::string valueType = argc > 3 ? ValueText(argv[3]) : std::string();
    const std::optional<rtl::TDateTime> date =
        storage == SQLITE_TEXT && valueType != "varchar" && IsCanonicalDate(ValueText(v)) ? DateFromValue(v)
                                                                                          : std::nullopt;
    const bool toDate =
        base == "DATE" || base == "DATETIME" || base == "DATETIME2" || base == "SMALLDATETIME";
    Conversion c{ctx, written, type, v, storage, text, hasStyle, style, date, rtl::LowerCase(base)};
    c.digits = valueType == "numeric";
    c.source = c.digits ? "" : valueType;
    if (!known) return NotRun(c, "CAST or CONVERT to " + c.lower);
    if (date && !toDate && !IsCharacterBase(base) && base != "SYSNAME" && base != "FLOAT" && base != "REAL")
        return NotRun(c, "CAST or CONVERT of a datetime to " + c.lower);
    if (const std::optional<IntegerType> integer = IntegerTypeNamed(base)) return ToWholeNumber(c, *integer);
    if (base == "BIT") return ToBit(c);
    if (base == "FLOAT" || base == "REAL") return ToFloat(c, IsReal(type));
    if (base == "DECIMAL" || base == "NUMERIC" || base == "MONEY" || base == "SMALLMONEY")
        return ToDecimal(c);
    if (toDate) return ToDate(c);
    if (base == "TEXT" || base == "NTEXT") return ToTextType(c);
    ToCharacters(c);
}

// A value stored into a column of a character type: a number in its digits, a text as it is, a
// char's or an nchar's blanks after it to the column's length; past the column's length blanks
// dropped, any other character failing the statement as SQL Server fails it, naming the column.
void StoreCharacters(sqlite3_context* ctx, sqlite3_value* v, const ConversionType& type,
                     sqlite3_value* tableAndColumn) {
    const int storage = sqlite3_value_type(v);
    if (type.max || storage == SQLITE_BLOB) return sqlite3_result_value(ctx, v);
    const std::string text =
        storage == SQLITE_FLOAT ? rtl::FloatToStr(sqlite3_value_double(v)) : ValueText(v);
    // A column declared without a length holds one character.
    const size_t length = type.sizes.empty() ? 1 : static_cast<size_t>(std::max(type.sizes[0], 1));
    const size_t keptBytes = rtl::CharsEnd(text, length);
    if (keptBytes == text.size()) {
        const bool fixed = (type.base == "CHAR" || type.base == "NCHAR") && rtl::CharCount(text) < length;
        if (storage == SQLITE_TEXT && !fixed) return sqlite3_result_value(ctx, v);
        std::string stored = text;
        PadFixedLength(stored, type.base, length);
        return sqlite3_result_text(ctx, stored.c_str(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
    }
    const std::string kept = text.substr(0, keptBytes);
    if (text.find_first_not_of(' ', keptBytes) == std::string::npos)
        return sqlite3_result_text(ctx, kept.c_str(), static_cast<int>(kept.size()), SQLITE_TRANSIENT);
    const std::string column = ValueText(tableAndColumn);
    const size_t dot = column.find('.');
    ResultError(ctx, "String or binary data would be truncated in table '" + column.substr(0, dot) +
                         "', column '" + column.substr(dot + 1) + "'. Truncated value: '" + kept + "'.");
}

// The type of a column as declared, a caller's decimal column read as its decimal type ("FLOAT
// DECIMAL(10,2)" is DECIMAL(10,2): Dialect.h, AsCallersStatement).
ConversionType ColumnType(const std::string& declared) {
    ConversionType type = ReadConversionType(declared);
    if (type.base.starts_with("FLOAT ")) type.base = rtl::Trim(std::string_view(type.base).substr(6));
    return type;
}

bool IsNumberBase(const std::string& base) {
    return IntegerTypeNamed(base) || base == "BIT" || base == "FLOAT" || base == "REAL" ||
           base == "DECIMAL" || base == "NUMERIC" || base == "MONEY" || base == "SMALLMONEY";
}

// Whether a column of the type keeps a day without its time, or its time to the minute: the date
// types a value is stored into as it is converted to them (a datetime column's values go through
// kl_stored_date).
bool IsDayOrMinuteBase(const std::string& base) {
    return base == "DATE" || base == "SMALLDATETIME";
}

// kl_stored(value, 'table.column', 'declared type'): the value written into a column of a number's,
// a character type or a date type other than datetime (whose values go through kl_stored_date) as
// SQL Server stores it in the column's type: a whole number cut towards zero within its type's
// bounds (3.7 into an int is 3), a bit 0 or 1, a finite float, a decimal rounded to its scale within
// its precision, a text within the column's length (a char's padded with blanks to it), a date's day
// without its time, a smalldatetime's time rounded to the minute within its range. A caller's write
// passes each value it writes into such a column through it before the column's storage keeps it
// otherwise (Dialect.h, WithValuesStored), and so does a caller's column's DEFAULT (CallersTables.h);
// a text that is no number, a number beyond its type or into a date, an infinity, a text longer
// than its column fail the statement naming the column. NULL stays NULL; a column of any other type
// takes the value as it is.
void FnStoredValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::string written = ValueText(argv[2]);
    const ConversionType type = ColumnType(written);
    if (IsCharacterBase(type.base)) return StoreCharacters(ctx, v, type, argv[1]);
    if (IsDayOrMinuteBase(type.base) && storage != SQLITE_BLOB) {
        const std::optional<rtl::TDateTime> date =
            storage == SQLITE_TEXT && IsCanonicalDate(ValueText(v)) ? DateFromValue(v) : std::nullopt;
        Conversion c{ctx,     written,
                     type,    v,
                     storage, storage == SQLITE_TEXT,
                     false,   0,
                     date,    rtl::LowerCase(type.base)};
        c.where = ColumnNamed(argv[1]);
        return ToDate(c);
    }
    if (!IsNumberBase(type.base) || storage == SQLITE_BLOB) return sqlite3_result_value(ctx, v);
    // A text is read as a varchar, whatever it holds: SQL Server stores no date into a number's
    // column from a text.
    const bool text = storage == SQLITE_TEXT;
    Conversion c{ctx, written, type, v, storage, text, false, 0, std::nullopt, rtl::LowerCase(type.base)};
    c.where = ColumnNamed(argv[1]);
    if (const std::optional<IntegerType> integer = IntegerTypeNamed(type.base))
        return ToWholeNumber(c, *integer);
    if (type.base == "BIT") return ToBit(c);
    if (type.base == "FLOAT" || type.base == "REAL") return ToFloat(c, IsReal(type));
    ToDecimal(c);
}

// The date parts of DATEADD and DATEDIFF, by any of the names SQL Server takes.
enum class DatePart {
    Year,
    Quarter,
    Month,
    Day,
    Week,
    Hour,
    Minute,
    Second,
    Millisecond,
    Microsecond,
    Nanosecond,
    None
};

DatePart DatePartNamed(const std::string& part) {
    static const std::pair<const char*, DatePart> names[] = {
        {"year", DatePart::Year},       {"yy", DatePart::Year},
        {"yyyy", DatePart::Year},       {"quarter", DatePart::Quarter},
        {"qq", DatePart::Quarter},      {"q", DatePart::Quarter},
        {"month", DatePart::Month},     {"mm", DatePart::Month},
        {"m", DatePart::Month},         {"dayofyear", DatePart::Day},
        {"dy", DatePart::Day},          {"y", DatePart::Day},
        {"day", DatePart::Day},         {"dd", DatePart::Day},
        {"d", DatePart::Day},           {"weekday", DatePart::Day},
        {"dw", DatePart::Day},          {"w", DatePart::Day},
        {"week", DatePart::Week},       {"wk", DatePart::Week},
        {"ww", DatePart::Week},         {"hour", DatePart::Hour},
        {"hh", DatePart::Hour},         {"minute", DatePart::Minute},
        {"mi", DatePart::Minute},       {"n", DatePart::Minute},
        {"second", DatePart::Second},   {"ss", DatePart::Second},
        {"s", DatePart::Second},        {"millisecond", DatePart::Millisecond},
        {"ms", DatePart::Millisecond},  {"microsecond", DatePart::Microsecond},
        {"mcs", DatePart::Microsecond}, {"nanosecond", DatePart::Nanosecond},
        {"ns", DatePart::Nanosecond},
    };
    for (const auto& [name, value] : names)
        if (part == name) return value;
    return DatePart::None;
}

// The type of DATEADD's date, which its result keeps: SQL Server's name of it, the parts of a day it
// holds, its range and its precision. A text, a number and a value of a type the typing does not know
// are a datetime's.
struct DateAddType {
    const char* name;
    bool time;                // whether it holds a time of day
    int firstYear;            // its first year
    sqlite3_int64 lastMinute; // its last minute, of days since 1899-12-30 (0: the last of 9999)
};
DateAddType DateAddTypeNamed(const std::string& name) {
    if (name == "date") return {"date", false, 1, 0};
    if (name == "smalldatetime") return {"smalldatetime", true, 1900, 65538 * sqlite3_int64{1440} - 1};
    if (name == "datetime2") return {"datetime2", true, 1, 0};
    return {"datetime", true, 1753, 0};
}

// The date DATEADD moved, held in its type: a datetime's time in three-hundredths of a second, a
// smalldatetime's to the minute; past the type's range SQL Server's overflow (false, the error
// raised).
bool HeldByDateAddType(sqlite3_context* ctx, const DateAddType& type, rtl::TDateTime& moved) {
    bool held = rtl::IsValidDateTime(moved);
    if (held && type.lastMinute != 0) {
        const DayAndTime at = Split(moved);
        const sqlite3_int64 minutes = at.day * 1440 + at.ms / 60000 + (at.ms % 60000 >= 29999 ? 1 : 0);
        held = minutes <= type.lastMinute;
        moved = Join(minutes / 1440, minutes % 1440 * 60000);
    } else if (held && type.firstYear == 1753) {
        moved = InDatetimeTicks(moved);
    }
    int y = 0, m, d;
    if (held && rtl::IsValidDateTime(moved)) rtl::DecodeDate(static_cast<double>(Split(moved).day), y, m, d);
    if (y >= type.firstYear) return true;
    ResultError(ctx, std::string("Adding a value to a '") + type.name + "' column caused an overflow.");
    return false;
}

// DATEADD(part, n, date[, type]): whole months (and quarters, years) with the day clamped to the
// month's length, days and weeks keeping the time, hours to milliseconds counted exactly; the result
// in the date's type (DateAddType), which the typing of a caller's text names in a fourth argument.
void FnDateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::optional<rtl::TDateTime> d;
    if (!DateArgument(ctx, argv[2], d)) return;
    if (!d || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string name = ValueText(argv[0]);
    const DatePart part = DatePartNamed(name);
    const DateAddType type = DateAddTypeNamed(argc > 3 ? ValueText(argv[3]) : "");
    const bool timePart = part == DatePart::Hour || part == DatePart::Minute || part == DatePart::Second ||
                          part == DatePart::Millisecond;
    const bool belowMs = part == DatePart::Microsecond || part == DatePart::Nanosecond;
    if ((timePart && !type.time) || (belowMs && type.firstYear != 1))
        return ResultError(ctx, "The datepart " + name +
                                    " is not supported by date function dateadd for data type " + type.name +
                                    ".");
    if (belowMs)
        return ResultError(ctx, "DATEADD of a " + name +
                                    " to a datetime2 is not run by the embedded database engine.");
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    const std::string overflow =
        std::string("Adding a value to a '") + type.name + "' column caused an overflow.";
    // Beyond these no date of years 1 to 9999 stays one.
    if (n > 4000000000LL || n < -4000000000LL) return ResultError(ctx, overflow);
    const DayAndTime at = Split(*d);
    rtl::TDateTime moved = 0;
    switch (part) {
    case DatePart::None:
        return ResultError(ctx, "'" + name + "' is not a recognized dateadd option.");
    case DatePart::Year:
    case DatePart::Quarter:
    case DatePart::Month: {
        const sqlite3_int64 months = n * (part == DatePart::Year ? 12 : part == DatePart::Quarter ? 3 : 1);
        // The month reached, counted from January of year 0, is checked before it is made.
        int y, m, day;
        rtl::DecodeDate(*d, y, m, day);
        const sqlite3_int64 reached = y * sqlite3_int64{12} + (m - 1) + months;
        if (reached < 12 || reached >= 10000 * 12) return ResultError(ctx, overflow);
        moved = rtl::IncMonth(*d, static_cast<int>(months));
        break;
    }
    case DatePart::Day:
    case DatePart::Week:
        moved = Join(at.day + n * (part == DatePart::Week ? 7 : 1), at.ms);
        break;
    default: {
        const sqlite3_int64 unit = part == DatePart::Hour     ? 3600000
                                   : part == DatePart::Minute ? 60000
                                   : part == DatePart::Second ? 1000
                                                              : 1;
        const sqlite3_int64 total = at.day * kMsPerDay + at.ms + n * unit;
        const sqlite3_int64 day = FloorDiv(total, kMsPerDay);
        moved = Join(day, total - day * kMsPerDay);
        break;
    }
    }
    if (HeldByDateAddType(ctx, type, moved)) ResultDate(ctx, moved);
}

// DATEDIFF(part, a, b): the boundaries of the part crossed from a to b (SQL Server's count: from
// 10:59 to 11:01 one hour, from a Saturday to the Sunday after it one week, weeks starting on
// Sundays), within SQL Server's int.
void FnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::optional<rtl::TDateTime> a, b;
    if (!DateArgument(ctx, argv[1], a) || !DateArgument(ctx, argv[2], b)) return;
    if (!a || !b) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string name = ValueText(argv[0]);
    const DatePart part = DatePartNamed(name);
    const DayAndTime x = Split(*a), y = Split(*b);
    int y1, m1, d1, y2, m2, d2;
    rtl::DecodeDate(static_cast<double>(x.day), y1, m1, d1);
    rtl::DecodeDate(static_cast<double>(y.day), y2, m2, d2);
    sqlite3_int64 r = 0;
    switch (part) {
    case DatePart::None:
        return ResultError(ctx, "'" + name + "' is not a recognized datediff option.");
    case DatePart::Year:
        r = y2 - y1;
        break;
    case DatePart::Quarter:
        r = (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
        break;
    case DatePart::Month:
        r = (y2 - y1) * 12 + (m2 - m1);
        break;
    case DatePart::Day:
        r = y.day - x.day;
        break;
    case DatePart::Week: // day 1, 1899-12-31, was a Sunday
        r = FloorDiv(y.day - 1, 7) - FloorDiv(x.day - 1, 7);
        break;
    case DatePart::Hour:
        r = (y.day * 24 + y.ms / 3600000) - (x.day * 24 + x.ms / 3600000);
        break;
    case DatePart::Minute:
        r = (y.day * 1440 + y.ms / 60000) - (x.day * 1440 + x.ms / 60000);
        break;
    case DatePart::Second:
        r = (y.day * 86400 + y.ms / 1000) - (x.day * 86400 + x.ms / 1000);
        break;
    case DatePart::Millisecond:
    case DatePart::Microsecond:
    case DatePart::Nanosecond: {
        // The engine holds milliseconds: the finer parts count them in thousands or millions.
        const sqlite3_int64 scale = part == DatePart::Microsecond  ? 1000
                                    : part == DatePart::Nanosecond ? 1000000
                                                                   : 1;
        const sqlite3_int64 ms = (y.day - x.day) * kMsPerDay + (y.ms - x.ms);
        r = ms > INT32_MAX || ms < INT32_MIN ? ms : ms * scale; // past an int either way
        break;
    }
    }
    if (r > INT32_MAX || r < INT32_MIN)
        return ResultError(
            ctx, "The datediff function resulted in an overflow. The number of dateparts separating "
                 "two date/time instances is too large. Try to use datediff with a less precise "
                 "datepart.");
    sqlite3_result_int64(ctx, r);
}

// The parts DATEPART gives, by any of the names SQL Server takes.
enum class PartOfDate {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond,
    Microsecond,
    Nanosecond,
    IsoWeek,
    TzOffset,
    None
};

PartOfDate PartOfDateNamed(const std::string& part) {
    static const std::pair<const char*, PartOfDate> names[] = {
        {"year", PartOfDate::Year},
        {"yy", PartOfDate::Year},
        {"yyyy", PartOfDate::Year},
        {"quarter", PartOfDate::Quarter},
        {"qq", PartOfDate::Quarter},
        {"q", PartOfDate::Quarter},
        {"month", PartOfDate::Month},
        {"mm", PartOfDate::Month},
        {"m", PartOfDate::Month},
        {"dayofyear", PartOfDate::DayOfYear},
        {"dy", PartOfDate::DayOfYear},
        {"y", PartOfDate::DayOfYear},
        {"day", PartOfDate::Day},
        {"dd", PartOfDate::Day},
        {"d", PartOfDate::Day},
        {"week", PartOfDate::Week},
        {"wk", PartOfDate::Week},
        {"ww", PartOfDate::Week},
        {"weekday", PartOfDate::Weekday},
        {"dw", PartOfDate::Weekday},
        {"w", PartOfDate::Weekday},
        {"hour", PartOfDate::Hour},
        {"hh", PartOfDate::Hour},
        {"minute", PartOfDate::Minute},
        {"mi", PartOfDate::Minute},
        {"n", PartOfDate::Minute},
        {"second", PartOfDate::Second},
        {"ss", PartOfDate::Second},
        {"s", PartOfDate::Second},
        {"millisecond", PartOfDate::Millisecond},
        {"ms", PartOfDate::Millisecond},
        {"microsecond", PartOfDate::Microsecond},
        {"mcs", PartOfDate::Microsecond},
        {"nanosecond", PartOfDate::Nanosecond},
        {"ns", PartOfDate::Nanosecond},
        {"iso_week", PartOfDate::IsoWeek},
        {"isowk", PartOfDate::IsoWeek},
        {"isoww", PartOfDate::IsoWeek},
        {"tzoffset", PartOfDate::TzOffset},
        {"tz", PartOfDate::TzOffset},
    };
    for (const auto& [name, value] : names)
        if (part == name) return value;
    return PartOfDate::None;
}

// The ISO week of a day (days since 1899-12-30): weeks start on Monday, and week 1 is the one that
// holds the year's first Thursday.
int IsoWeek(sqlite3_int64 day) {
    // Day 0, 1899-12-30, was a Saturday: Monday is 0 .. Sunday 6.
    const sqlite3_int64 monday0 = ((day + 5) % 7 + 7) % 7;
    const sqlite3_int64 thursday = day - monday0 + 3; // the Thursday of the day's week
    int y, m, d;
    rtl::DecodeDate(static_cast<double>(thursday), y, m, d);
    const sqlite3_int64 firstOfYear = static_cast<sqlite3_int64>(rtl::EncodeDate(y, 1, 1));
    return static_cast<int>((thursday - firstOfYear) / 7 + 1);
}

// DATEPART(part, date) as SQL Server gives it with the settings of its default language
// (us_english, SET DATEFIRST 7): weeks start on Sunday, the week holding January 1st is week 1,
// Sunday is weekday 1. A date has no offset from UTC here (a datetime has none on SQL Server
// either), and SQL Server refuses the part for it; a part SQL Server does not know is refused in
// its words. A text that is no date fails as SQL Server fails it.
void FnDatePartGeneric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::string name = ValueText(argv[0]);
    const PartOfDate part = PartOfDateNamed(name);
    if (part == PartOfDate::None)
        return ResultError(ctx, "'" + name + "' is not a recognized datepart option.");
    if (part == PartOfDate::TzOffset)
        return ResultError(ctx, "The datepart " + name +
                                    " is not supported by date function datepart for data type datetime.");
    std::optional<rtl::TDateTime> d;
    if (!DateArgument(ctx, argv[1], d)) return;
    if (!d) return sqlite3_result_null(ctx);
    const DayAndTime at = Split(*d);
    int y, m, day;
    rtl::DecodeDate(static_cast<double>(at.day), y, m, day);
    const sqlite3_int64 dayOfYear = at.day - static_cast<sqlite3_int64>(rtl::EncodeDate(y, 1, 1)) + 1;
    // Day 1, 1899-12-31, was a Sunday.
    const sqlite3_int64 weekday = ((at.day - 1) % 7 + 7) % 7 + 1;
    const sqlite3_int64 januaryFirstWeekday = ((at.day - dayOfYear) % 7 + 7) % 7 + 1;
    sqlite3_int64 r = 0;
    switch (part) {
    case PartOfDate::Year:
        r = y;
        break;
    case PartOfDate::Quarter:
        r = (m - 1) / 3 + 1;
        break;
    case PartOfDate::Month:
        r = m;
        break;
    case PartOfDate::DayOfYear:
        r = dayOfYear;
        break;
    case PartOfDate::Day:
        r = day;
        break;
    case PartOfDate::Week:
        r = (dayOfYear + januaryFirstWeekday - 2) / 7 + 1;
        break;
    case PartOfDate::Weekday:
        r = weekday;
        break;
    case PartOfDate::Hour:
        r = at.ms / 3600000;
        break;
    case PartOfDate::Minute:
        r = at.ms / 60000 % 60;
        break;
    case PartOfDate::Second:
        r = at.ms / 1000 % 60;
        break;
    case PartOfDate::Millisecond:
        r = at.ms % 1000;
        break;
    case PartOfDate::Microsecond:
        r = at.ms % 1000 * 1000;
        break;
    case PartOfDate::Nanosecond:
        r = at.ms % 1000 * 1000000;
        break;
    case PartOfDate::IsoWeek:
        r = IsoWeek(at.day);
        break;
    case PartOfDate::TzOffset:
    case PartOfDate::None:
        break;
    }
    sqlite3_result_int64(ctx, r);
}

// Two values compared as SQL Server compares them (the comparisons of a caller's statement that
// the dialect writes as kl_cmp, kl_in and kl_between): a text beside a number converted to a
// number (of the number's type, or with a fraction where it has one), failing as SQL Server fails
// when it is none; a text beside a date in the engine's form read as a date when it is one; two
// texts as codes compare (letters without case, trailing blanks ignored). False for NULL in
// either, and with the error raised for a text that is no number.
bool CompareValues(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, int& order, bool& failed) {
    failed = false;
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) return false;
    const auto sign = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT,
               nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na || nb) {
        sqlite3_value* number = na ? a : b;
        sqlite3_value* other = na ? b : a;
        const int typeOther = na ? tb : ta;
        bool wholeOther = typeOther == SQLITE_INTEGER;
        int64_t whole = wholeOther ? sqlite3_value_int64(other) : 0;
        double real = sqlite3_value_double(other);
        if (typeOther == SQLITE_TEXT || typeOther == SQLITE_BLOB) {
            const std::string text = ValueText(other);
            std::string error;
            if (const std::optional<int64_t> n = TextToInteger(text, *IntegerTypeNamed("bigint"), error)) {
                wholeOther = true;
                whole = *n;
            } else if (const std::optional<double> d = TextToReal(text, "float", error)) {
                real = *d;
            } else {
                failed = true;
                ResultError(ctx, sqlite3_value_type(number) == SQLITE_INTEGER
                                     ? "Conversion failed when converting the varchar value '" + text +
                                           "' to data type int."
                                     : "Error converting data type varchar to float.");
                return false;
            }
        }
        const bool wholeNumber = sqlite3_value_type(number) == SQLITE_INTEGER;
        int r = 0;
        if (wholeNumber && wholeOther)
            r = sign(sqlite3_value_int64(number), whole);
        else
            r = sign(sqlite3_value_double(number), wholeOther ? static_cast<double>(whole) : real);
        order = na ? r : -r;
        return true;
    }
    std::string x = ValueText(a), y = ValueText(b);
    if (ta == SQLITE_BLOB || tb == SQLITE_BLOB) {
        order = sign(x.compare(y), 0);
        return true;
    }
    // A date in the engine's form beside a date literal: both in that form.
    const bool dateX = IsCanonicalDate(x), dateY = IsCanonicalDate(y);
    if (dateX != dateY) {
        std::string& literal = dateX ? y : x;
        if (const std::optional<rtl::TDateTime> d = DateFromText(literal)) literal = CanonicalDate(*d);
    }
    if (IsCanonicalDate(x) && IsCanonicalDate(y)) {
        order = sign(x.compare(y), 0);
        return true;
    }
    order = sign(rtl::CompareCodes(x, y), 0);
    return true;
}

// kl_cmp(a, b): -1, 0 or 1 as a is below, equal to or above b (CompareValues); NULL for NULL.
void FnCompare(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int order = 0;
    bool failed = false;
    if (CompareValues(ctx, argv[0], argv[1], order, failed)) return sqlite3_result_int(ctx, order);
    if (!failed) sqlite3_result_null(ctx);
}

// kl_in(x, a, b, ...): x IN (a, b, ...) with its values compared so: 1 when one equals x, NULL when
// none does and x or one of them is NULL, else 0.
void FnIn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    bool unknown = false;
    for (int i = 1; i < argc; ++i) {
        int order = 0;
        bool failed = false;
        if (CompareValues(ctx, argv[0], argv[i], order, failed)) {
            if (order == 0) return sqlite3_result_int(ctx, 1);
        } else if (failed) {
            return;
        } else {
            unknown = true;
        }
    }
    if (unknown || argc < 2) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, 0);
}

// kl_between(x, low, high): x BETWEEN low AND high with its values compared so (NULL where SQL's
// logic of unknowns gives it).
void FnBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int low = 0, high = 0;
    bool failed = false;
    const bool knownLow = CompareValues(ctx, argv[0], argv[1], low, failed);
    if (failed) return;
    const bool knownHigh = CompareValues(ctx, argv[0], argv[2], high, failed);
    if (failed) return;
    if ((knownLow && low < 0) || (knownHigh && high > 0)) return sqlite3_result_int(ctx, 0);
    if (!knownLow || !knownHigh) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, 1);
}

// YEAR, MONTH and DAY of a date; a text that is no date fails as SQL Server fails it.
void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::optional<rtl::TDateTime> d;
    if (!DateArgument(ctx, argv[0], d)) return;
    if (!d) return sqlite3_result_null(ctx);
    int y, m, day;
    rtl::DecodeDate(static_cast<double>(Split(*d).day), y, m, day);
    const char* which = static_cast<const char*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, which[0] == 'y' ? y : which[0] == 'm' ? m : day);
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

// The links of a chain of operators as a caller's text is written for the engine (CallersTypes.h):
// kl_op_add(b) and its like give b itself, tagged with the operator (the value's subtype), and
// "a REGEXP step" (SQLite's regexp(step, a)) computes a op b (ResultOfOperator). SQLite reads
// "a REGEXP s1 REGEXP s2" left to right without nesting, so that a chain of any length takes one
// place on its parser's stack, where nested calls take three each. kl_op_radd(b) and its like tag the
// reversed link: b op a, where a, the value of the text before it, is the right operand (an operation
// nested on the right written from its innermost one). kl_op_cast('type') tags a type: its link
// converts a to it as CAST does (kl_convert, kl_datetime); kl_op_decimal tags a link of decimals or
// money (SqliteDecimals.h).
constexpr unsigned char kCastStep = 'c';
constexpr unsigned char kReversedStep = 0x80; // with an operator's character
void FnOperatorStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_subtype(ctx, *static_cast<const unsigned char*>(sqlite3_user_data(ctx)));
}

void FnChainLink(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* step = argv[0];
    sqlite3_value* value = argv[1];
    unsigned op = sqlite3_value_subtype(step);
    if (op == kCastStep) {
        if (rtl::SameText(rtl::Trim(ValueText(step)), "DATETIME")) return FnDateTime(ctx, 1, &value);
        sqlite3_value* arguments[2] = {step, value};
        return FnConvert(ctx, 2, arguments);
    }
    if (op == kDecimalStep) return DecimalLink(ctx, value, step);
    const bool reversed = (op & kReversedStep) != 0;
    op &= ~static_cast<unsigned>(kReversedStep);
    if (op == 0 || std::strchr("+-*/%&|^", static_cast<int>(op)) == nullptr)
        // No link of a chain: a REGEXP of a statement that is no caller's text (a view another program
        // stored).
        return ResultError(ctx, "REGEXP is not run by the embedded database engine.");
    if (reversed) std::swap(value, step);
    // "^" takes whole numbers only, as SQL Server refuses any other type.
    for (sqlite3_value* v : {value, step})
        if (op == '^' && sqlite3_value_type(v) != SQLITE_INTEGER && sqlite3_value_type(v) != SQLITE_NULL)
            return ResultError(ctx, std::string("The data types ") + TypeNameOf(value) + " and " +
                                        TypeNameOf(step) + " are incompatible in the boolean XOR operator.");
    ResultOfOperator(ctx, static_cast<char>(op), value, step);
}

void RegisterChainLinks(sqlite3* db, int flags) {
    static const unsigned char kSteps[] = {'+', '-', '*', '/', '%', '&', '|', '^', kCastStep};
    static const char* const kNames[] = {"add", "subtract", "multiply", "divide", "modulo",
                                         "and", "or",       "xor",      "cast"};
    static const unsigned char kReversed[] = {'+' | kReversedStep, '-' | kReversedStep, '*' | kReversedStep,
                                              '/' | kReversedStep, '%' | kReversedStep, '&' | kReversedStep,
                                              '|' | kReversedStep, '^' | kReversedStep};
    for (size_t i = 0; i < std::size(kNames); ++i) {
        CreateFunction<FnOperatorStep>(db, (std::string("kl_op_") + kNames[i]).c_str(), 1, flags,
                                       const_cast<void*>(static_cast<const void*>(&kSteps[i])));
        if (i < std::size(kReversed))
            CreateFunction<FnOperatorStep>(db, (std::string("kl_op_r") + kNames[i]).c_str(), 1, flags,
                                           const_cast<void*>(static_cast<const void*>(&kReversed[i])));
    }
    CreateFunction<FnChainLink>(db, "regexp", 2, flags | SQLITE_SUBTYPE);
}

} // namespace

void RegisterFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation(db, kCodeCollation, SQLITE_UTF8, nullptr, CollateCodes);
    CreateFunction<FnGetDate>(db, "getdate", 0, SQLITE_UTF8);
    CreateFunction<FnVersion>(db, "kl_version", 0, flags);
    static const char yearTag[] = "y", monthTag[] = "m", dayTag[] = "d", leftTag[] = "l", rightTag[] = "r";
    CreateFunction<FnDatePart>(db, "year", 1, flags, const_cast<char*>(yearTag));
    CreateFunction<FnDatePart>(db, "month", 1, flags, const_cast<char*>(monthTag));
    CreateFunction<FnDatePart>(db, "day", 1, flags, const_cast<char*>(dayTag));
    CreateFunction<FnPatIndex>(db, "patindex", 2, flags);
    CreateFunction<FnLike>(db, "like", 2, flags);
    CreateFunction<FnLike>(db, "like", 3, flags);
    CreateFunction<FnLen>(db, "len", 1, flags);
    CreateFunction<FnCharIndex>(db, "charindex", 2, flags);
    CreateFunction<FnCharIndex>(db, "charindex", 3, flags);
    CreateFunction<FnLeftRight>(db, "kl_left", 2, flags, const_cast<char*>(leftTag));
    CreateFunction<FnLeftRight>(db, "kl_right", 2, flags, const_cast<char*>(rightTag));
    CreateFunction<FnReplicate>(db, "replicate", 2, flags);
    CreateFunction<FnReplicate>(db, "replicate", 3, flags);
    CreateFunction<FnSpace>(db, "space", 1, flags);
    CreateFunction<FnDateTime>(db, "kl_datetime", 1, flags);
    CreateFunction<FnConvert>(db, "kl_convert", 2, flags);
    CreateFunction<FnConvert>(db, "kl_convert", 3, flags);
    CreateFunction<FnConvert>(db, "kl_convert", 4, flags);
    CreateFunction<FnDateAdd>(db, "kl_dateadd", 3, flags);
    CreateFunction<FnDateAdd>(db, "kl_dateadd", 4, flags);
    CreateFunction<FnDateDiff>(db, "kl_datediff", 3, flags);
    CreateFunction<FnDatePartGeneric>(db, "kl_datepart", 2, flags);
    CreateFunction<FnCeiling>(db, "ceiling", 1, flags);
    CreateFunction<FnDbName>(db, "db_name", 0, flags);
    // Called by the triggers of the date columns of every table the schema makes.
    CreateFunction<FnStoredDate>(db, "kl_stored_date", 2, flags | SQLITE_INNOCUOUS);
    CreateFunction<FnCanonicalDates>(db, "kl_canonical_dates", -1, flags | SQLITE_INNOCUOUS);
    CreateFunction<FnStoredValue>(db, "kl_stored", 3, flags | SQLITE_INNOCUOUS);
    RegisterArithmetic(db);
    RegisterChainLinks(db, flags | SQLITE_INNOCUOUS);
    RegisterDecimals(db);
    RegisterSeparateQueries(db);
    RegisterRecursionLimit(db);
}

bool IsStoredAsTyped(std::string_view declaredType) {
    const std::string base = ColumnType(std::string(declaredType)).base;
    return IsNumberBase(base) || IsCharacterBase(base) || IsDayOrMinuteBase(base);
}

uint32_t CallersFunctionBit(std::string_view name) {
    for (size_t i = 0; i < std::size(kCallersFunctions); ++i)
        if (rtl::SameText(name, kCallersFunctions[i])) return uint32_t{1} << i;
    return 0;
}

void RegisterCallersFunctions(sqlite3* db, uint32_t bits) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    static const char upperTag[] = "u", lowerTag[] = "l";
    for (size_t i = 0; i < std::size(kCallersFunctions); ++i) {
        if ((bits & (uint32_t{1} << i)) == 0) continue;
        const std::string_view name = kCallersFunctions[i];
        if (name == "cmp") {
            CreateFunction<FnCompare>(db, "kl_cmp", 2, flags);
        } else if (name == "in") {
            CreateFunction<FnIn>(db, "kl_in", -1, flags);
        } else if (name == "between") {
            CreateFunction<FnBetween>(db, "kl_between", 3, flags);
        } else if (name == "upper") {
            CreateFunction<FnLetterCase>(db, "kl_upper", 1, flags, const_cast<char*>(upperTag));
        } else if (name == "lower") {
            CreateFunction<FnLetterCase>(db, "kl_lower", 1, flags, const_cast<char*>(lowerTag));
        } else if (name == "substring") {
            CreateFunction<FnSubstring>(db, "kl_substring", 3, flags);
            CreateFunction<FnSubstringArguments>(db, "kl_substring", 2, flags);
        } else if (name == "replace") {
            CreateFunction<FnReplace>(db, "kl_replace", 3, flags);
            CreateFunction<FnReplace>(db, "kl_replace", 4, flags);
        } else if (name == "char") {
            CreateFunction<FnChar>(db, "kl_char", 1, flags);
        } else {
            RegisterCallersNumberFunction(db, name);
        }
    }
}

} // namespace data::sqlite
