#include "platform/data/sqlite/DialectTokens.h"

#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace data::sqlite::dialect {

namespace {

const char* const kTableHints[] = {"NOLOCK",       "ROWLOCK",         "UPDLOCK",       "HOLDLOCK",
                                   "READPAST",     "READUNCOMMITTED", "READCOMMITTED", "REPEATABLEREAD",
                                   "SERIALIZABLE", "XLOCK",           "PAGLOCK",       "TABLOCK",
                                   "TABLOCKX",     "NOWAIT",          "INDEX",         "FASTFIRSTROW"};

bool IsHintList(const std::vector<Token>& t, const std::vector<size_t>& match, size_t open, size_t close) {
    bool any = false;
    for (size_t i = open + 1; i < close; ++i) {
        if (t[i].kind == Token::Kind::Space || IsSym(t[i], ",")) continue;
        if (t[i].kind != Token::Kind::Word) return false;
        bool hint = false;
        for (const char* h : kTableHints)
            if (rtl::SameText(t[i].text, h)) hint = true;
        if (!hint) return false;
        any = true;
        if (rtl::SameText(t[i].text, "INDEX")) {
            size_t p = NextSolid(t, i + 1);
            if (p < close && IsSym(t[p], "(")) i = match[p];
        }
    }
    return any;
}

bool IsCharacterType(const std::string& typeName) {
    return typeName == "VARCHAR" || typeName == "NVARCHAR" || typeName == "CHAR" || typeName == "NCHAR";
}
bool IsDateTimeType(const std::string& typeName) {
    return typeName == "DATETIME" || typeName == "SMALLDATETIME" || typeName == "DATETIME2";
}
bool IsWholeNumberType(const std::string& typeName) {
    return typeName == "INT" || typeName == "INTEGER" || typeName == "BIGINT" || typeName == "SMALLINT" ||
           typeName == "TINYINT" || typeName == "BIT";
}
// The types kl_convert converts to as SQL Server does (SqliteFunctions.cpp).
bool IsConvertedType(const std::string& typeName) {
    return IsDateTimeType(typeName) || typeName == "DATE" || IsCharacterType(typeName) ||
           IsWholeNumberType(typeName) || typeName == "DECIMAL" || typeName == "NUMERIC" ||
           typeName == "FLOAT" || typeName == "REAL" || typeName == "MONEY" || typeName == "SMALLMONEY" ||
           typeName == "SYSNAME" || typeName == "TEXT" || typeName == "NTEXT";
}

// The text SQL Server converts a decimal literal written in [from, to) into ("012.50" -> "12.50",
// "-.5" -> "-0.5", "5." -> "5"): its digits as written, where SQLite would read a number and
// write it back without its trailing zeros. Nothing when the range holds anything else.
std::optional<std::string> DecimalLiteralText(const std::vector<Token>& t, size_t from, size_t to) {
    size_t k = NextSolid(t, from);
    std::string sign;
    if (k < to && (IsSym(t[k], "-") || IsSym(t[k], "+"))) {
        sign = t[k].text == "-" ? "-" : "";
        k = NextSolid(t, k + 1);
    }
    if (k >= to || t[k].kind != Token::Kind::Number || NextSolid(t, k + 1) < to) return std::nullopt;
    const std::string& number = t[k].text;
    const size_t point = number.find('.');
    if (point == std::string::npos || number.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    std::string whole = number.substr(0, point);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    const std::string fraction = number.substr(point + 1);
    const bool zero = (whole + fraction).find_first_not_of("0.") == std::string::npos;
    return (zero ? "" : sign) + whole + (fraction.empty() ? "" : "." + fraction);
}

// The type a lone CAST or CONVERT in [from, to) converts to, when kl_convert converts to it; ""
// for anything else.
std::string ConversionType(const std::vector<Token>& t, const std::vector<size_t>& match, size_t from,
                           size_t to) {
    const size_t f = NextSolid(t, from);
    if (f >= to || !(IsWord(t[f], "CAST") || IsWord(t[f], "CONVERT"))) return "";
    const size_t open = NextSolid(t, f + 1);
    if (open >= to || !IsSym(t[open], "(") || match[open] >= to || NextSolid(t, match[open] + 1) < to)
        return "";
    const size_t close = match[open];
    size_t typeFrom = close, typeTo = close;
    if (IsWord(t[f], "CONVERT")) {
        typeFrom = open + 1;
        typeTo = FindAtTopLevel(t, match, open + 1, close, [](const Token& k) { return IsSym(k, ","); });
    } else {
        for (size_t k = open + 1; k < close;) {
            k = FindAtTopLevel(t, match, k, close, [](const Token& w) { return IsWord(w, "AS"); });
            if (k < close) typeFrom = ++k;
        }
    }
    const size_t word = NextSolid(t, typeFrom);
    if (word >= typeTo || t[word].kind != Token::Kind::Word || !IsConvertedType(rtl::UpperCase(t[word].text)))
        return "";
    return rtl::Trim(Join(t, typeFrom, typeTo));
}

// A CAST whose head the token rewrite wrote and whose tail it writes when it reaches the AS.
struct OpenCast {
    size_t as;    // the CAST's AS
    size_t close; // its ")"
    std::string tail;
};

// Texts the token rewrite writes before, or after, the token of an index.
using TextsAt = std::map<size_t, std::string>;

// ISNULL(x, y) -> ifnull(x, y); ISNULL(CAST(x AS type), y): y converted to the type too, as SQL
// Server gives the type of the first argument. `p` is the call's "(".
void RewriteIsNull(const std::vector<Token>& in, const std::vector<size_t>& match, size_t p, TextsAt& before,
                   TextsAt& after, std::vector<Token>& out) {
    const size_t close = match[p];
    const size_t comma =
        FindAtTopLevel(in, match, p + 1, close, [](const Token& k) { return IsSym(k, ","); });
    const std::string type = comma < close ? ConversionType(in, match, p + 1, comma) : "";
    if (!type.empty()) {
        after[comma] += " kl_convert('" + type + "', ";
        before[close] += ")";
    }
    out.push_back({Token::Kind::Word, "ifnull"});
}

// ROUND -> kl_round, unless its digits are written as a whole number of 0 or more, it has no third
// argument and its number is no decimal literal: SQLite's round is SQL Server's then; kl_round also
// takes fewer digits (ROUND(123.456, -1) is 120), digits known only when the statement runs, and
// T-SQL's third argument (not 0: truncated). A decimal literal is a decimal of the digits written
// (748.58 a decimal(5, 2)), which its ROUND keeps: kl_round is given the number of its whole digits
// as a fourth argument (the third 0 when there is none), past which the rounded value overflows.
// False when the call is left as it is.
bool RewriteRound(const std::vector<Token>& in, const std::vector<size_t>& match, size_t p, TextsAt& before,
                  std::vector<Token>& out) {
    const size_t close = match[p];
    const size_t comma =
        FindAtTopLevel(in, match, p + 1, close, [](const Token& k) { return IsSym(k, ","); });
    if (comma >= close) return false;
    const size_t digits = NextSolid(in, comma + 1);
    const size_t third =
        FindAtTopLevel(in, match, comma + 1, close, [](const Token& k) { return IsSym(k, ","); });
    const bool written = digits < close && in[digits].kind == Token::Kind::Number &&
                         in[digits].text.find_first_not_of("0123456789") == std::string::npos &&
                         NextSolid(in, digits + 1) == close;
    const std::optional<std::string> decimal = DecimalLiteralText(in, p + 1, comma);
    if (written && !decimal) return false;
    out.push_back({Token::Kind::Word, "kl_round"});
    if (decimal) {
        const std::string_view whole = std::string_view(*decimal).substr(0, decimal->find('.'));
        const size_t figures = whole.find_first_not_of("-0") == std::string_view::npos
                                   ? 0
                                   : whole.size() - whole.find_first_not_of("-");
        before[close] += (third < close ? ", " : ", 0, ") + std::to_string(figures);
    }
    return true;
}

// The last arguments of kl_convert that tell it that its value is the digits of a decimal literal
// (SqliteFunctions.cpp): converted to a character type too short for them, they fail as a number
// does, where a text would be cut.
constexpr const char* kDecimalDigits = "'numeric'";

// The last argument of kl_convert to a character type that tells it the type of its value, when the
// value is written as a lone CAST or CONVERT to a type whose text SQL Server writes otherwise than
// the engine keeps it (SqliteFunctions.cpp): a float's six digits, a money's two decimals, a date's
// day alone, a decimal's digits of its scale ('decimal scale 2'). Empty for any other value.
std::string SourceTypeMark(const std::vector<Token>& t, const std::vector<size_t>& match, size_t from,
                           size_t to) {
    const std::string type = rtl::UpperCase(ConversionType(t, match, from, to));
    const std::string base = rtl::Trim(type.substr(0, type.find('(')));
    if (base == "FLOAT" || base == "REAL" || base == "MONEY" || base == "SMALLMONEY" || base == "DATE")
        return "'" + rtl::LowerCase(base) + "'";
    if (base == "DECIMAL" || base == "NUMERIC") {
        const size_t comma = type.find(',');
        const int scale = comma == std::string::npos ? 0 : std::atoi(type.c_str() + comma + 1);
        return "'decimal scale " + std::to_string(scale) + "'";
    }
    return "";
}

// CONVERT(type, expr[, style]) -> kl_convert('type', expr[, style]), a decimal literal converted to
// a character type written as the text SQL Server makes of it, marked as a number's digits. `p` is
// the call's "("; `i` is left before what is copied next. False when the call is left as it is.
bool RewriteConvert(const std::vector<Token>& in, const std::vector<size_t>& match, size_t p, size_t& i,
                    TextsAt& before, std::vector<Token>& out) {
    const size_t close = match[p];
    const size_t comma =
        FindAtTopLevel(in, match, p + 1, close, [](const Token& k) { return IsSym(k, ","); });
    if (comma >= close) return false;
    const std::string type = rtl::Trim(Join(in, p + 1, comma));
    out.push_back({Token::Kind::Word, "kl_convert"});
    out.push_back({Token::Kind::Symbol, "("});
    out.push_back({Token::Kind::String, "'" + type + "'"});
    const size_t word = NextSolid(in, p + 1);
    const size_t end =
        FindAtTopLevel(in, match, comma + 1, close, [](const Token& k) { return IsSym(k, ","); });
    const bool toText = IsCharacterType(rtl::UpperCase(in[word].text));
    const std::optional<std::string> literal = toText ? DecimalLiteralText(in, comma + 1, end) : std::nullopt;
    if (literal) {
        out.push_back({Token::Kind::Symbol, ","});
        out.push_back({Token::Kind::Space, " "});
        out.push_back({Token::Kind::String, "'" + *literal + "'"});
        before[close] += std::string(end < close ? ", " : ", NULL, ") + kDecimalDigits;
        i = end - 1; // what follows the literal is copied next
        return true;
    }
    if (const std::string mark = toText ? SourceTypeMark(in, match, comma + 1, end) : ""; !mark.empty())
        before[close] += (end < close ? ", " : ", NULL, ") + mark;
    i = comma - 1; // the comma is copied next
    return true;
}

// CAST(expr AS datetime) -> kl_datetime(expr); CAST(expr AS type) -> kl_convert('type', expr) for
// any other type, which kl_convert converts to as SQL Server does or refuses (a decimal literal
// converted to a character type written as the text SQL Server makes of it, marked as a number's
// digits). Writes the new head and leaves the tail to the pass (`casts`); `p` is the call's "(", `i`
// is left before what is rewritten next. False when the call is left as it is.
bool RewriteCast(const std::vector<Token>& in, const std::vector<size_t>& match, size_t p, size_t& i,
                 std::vector<Token>& out, std::vector<OpenCast>& casts) {
    const size_t close = match[p];
    // The last AS outside the expression's parentheses.
    size_t as = close;
    for (size_t k = p + 1; k < close;) {
        k = FindAtTopLevel(in, match, k, close, [](const Token& w) { return IsWord(w, "AS"); });
        if (k < close) as = k++;
    }
    if (as >= close) return false;
    const size_t type = NextSolid(in, as + 1);
    const std::string typeName =
        type < close && in[type].kind == Token::Kind::Word ? rtl::UpperCase(in[type].text) : "";
    std::string head;
    if (typeName == "DATETIME")
        head = "kl_datetime(";
    else if (!typeName.empty())
        head = "kl_convert('" + rtl::Trim(Join(in, type, close)) + "', ";
    if (head.empty()) return false;
    out.push_back({Token::Kind::Word, head});
    casts.push_back({as, close, ")"});
    const std::optional<std::string> literal =
        IsCharacterType(typeName) ? DecimalLiteralText(in, p + 1, as) : std::nullopt;
    if (literal) {
        static const std::string tail = std::string(", NULL, ") + kDecimalDigits + ")";
        casts.back().tail = tail.c_str();
        out.push_back({Token::Kind::String, "'" + *literal + "'"});
        i = as - 1; // the tail is written next
        return true;
    }
    if (const std::string mark = IsCharacterType(typeName) ? SourceTypeMark(in, match, p + 1, as) : "";
        !mark.empty())
        casts.back().tail = ", NULL, " + mark + ")";
    i = NextSolid(in, p + 1) - 1; // the expression is rewritten next
    return true;
}

} // namespace

// Token-level rewrites that do not depend on the statement's shape. One pass over the tokens: a
// rewritten CAST writes its new head, its expression is rewritten in the same pass, and its new
// tail is written when the pass reaches the CAST's "AS".
std::vector<Token> RewriteTokens(const std::vector<Token>& in) {
    const std::vector<size_t> match = MatchParens(in);
    std::vector<OpenCast> casts; // innermost last
    // Texts written before, or after, the token of an index (the conversion of ISNULL's second
    // argument).
    TextsAt before, after;
    std::vector<Token> out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (!before.empty())
            if (const auto b = before.find(i); b != before.end())
                out.push_back({Token::Kind::Word, b->second});
        if (!casts.empty() && i >= casts.back().as) {
            while (!out.empty() && out.back().kind == Token::Kind::Space)
                out.pop_back();
            out.push_back({Token::Kind::Word, casts.back().tail});
            i = casts.back().close;
            casts.pop_back();
            continue;
        }
        const Token& t = in[i];
        // N'text' literals.
        if (t.kind == Token::Kind::Word && (t.text == "N" || t.text == "n") && i + 1 < in.size() &&
            in[i + 1].kind == Token::Kind::String)
            continue;
        // dbo. and [dbo]. prefixes.
        if ((IsWord(t, "dbo") || (t.kind == Token::Kind::QIdent && rtl::SameText(t.text, "[dbo]"))) &&
            i + 1 < in.size() && IsSym(in[i + 1], ".")) {
            ++i;
            continue;
        }
        // Table hints: WITH (NOLOCK), (NOLOCK).
        if (IsWord(t, "WITH")) {
            size_t p = NextSolid(in, i + 1);
            if (p < in.size() && IsSym(in[p], "(")) {
                size_t close = match[p];
                if (close < in.size() && IsHintList(in, match, p, close)) {
                    i = close;
                    continue;
                }
            }
        }
        if (IsSym(t, "(")) {
            size_t close = match[i];
            if (close < in.size() && IsHintList(in, match, i, close) && !out.empty()) {
                // Only after a table name or alias (not a function call like INDEX(...)).
                size_t k = out.size();
                while (k > 0 && out[k - 1].kind == Token::Kind::Space)
                    --k;
                if (k > 0 &&
                    (out[k - 1].kind == Token::Kind::Word || out[k - 1].kind == Token::Kind::QIdent)) {
                    i = close;
                    continue;
                }
            }
        }
        if (t.kind == Token::Kind::Variable) {
            if (rtl::SameText(t.text, "@@version")) {
                out.push_back({Token::Kind::Word, "kl_version()"});
                continue;
            }
            if (rtl::SameText(t.text, "@@rowcount")) {
                out.push_back({Token::Kind::Word, "changes()"});
                continue;
            }
            if (rtl::SameText(t.text, "@@identity")) {
                out.push_back({Token::Kind::Word, "last_insert_rowid()"});
                continue;
            }
        }
        if (t.kind == Token::Kind::Word) {
            size_t p = NextSolid(in, i + 1);
            bool call = p < in.size() && IsSym(in[p], "(");
            if (call && rtl::SameText(t.text, "ISNULL")) {
                RewriteIsNull(in, match, p, before, after, out);
                continue;
            }
            if (call && rtl::SameText(t.text, "ROUND") && RewriteRound(in, match, p, before, out)) continue;
            if (call && (rtl::SameText(t.text, "LEFT") || rtl::SameText(t.text, "RIGHT"))) {
                out.push_back({Token::Kind::Word, "kl_" + rtl::LowerCase(t.text)});
                continue;
            }
            // LEN of a decimal literal counts the digits written (LEN(12.50) is 5).
            if (call && IsWord(t, "LEN") && match[p] < in.size())
                if (const std::optional<std::string> literal = DecimalLiteralText(in, p + 1, match[p])) {
                    out.push_back({Token::Kind::Word, "len('" + *literal + "')"});
                    i = match[p];
                    continue;
                }
            // Functions SQLite has under SQL Server's names but computes otherwise (FORMAT as printf,
            // SOUNDEX by other rules): named so that the statement fails naming them.
            if (call && (IsWord(t, "FORMAT") || IsWord(t, "SOUNDEX"))) {
                out.push_back({Token::Kind::Word, "kl_" + rtl::LowerCase(t.text)});
                continue;
            }
            // T-SQL's CURRENT_TIMESTAMP is GETDATE(), the local time (SQLite's, the time in UTC).
            if (!call && IsWord(t, "CURRENT_TIMESTAMP")) {
                out.push_back({Token::Kind::Word, "getdate()"});
                continue;
            }
            // A statement outside a batch is a scope of its own, with no identity inserted yet
            // (a batch reads its own: SplitBatch).
            if (call && rtl::SameText(t.text, "SCOPE_IDENTITY") && match[p] < in.size()) {
                out.push_back({Token::Kind::Word, "NULL"});
                i = match[p];
                continue;
            }
            if (call && rtl::SameText(t.text, "CONVERT") && RewriteConvert(in, match, p, i, before, out))
                continue;
            if (call && (rtl::SameText(t.text, "DATEADD") || rtl::SameText(t.text, "DATEDIFF") ||
                         rtl::SameText(t.text, "DATEPART") || rtl::SameText(t.text, "DATENAME"))) {
                size_t part = NextSolid(in, p + 1);
                if (part < in.size() && in[part].kind == Token::Kind::Word) {
                    out.push_back({Token::Kind::Word, "kl_" + rtl::LowerCase(t.text)});
                    out.push_back({Token::Kind::Symbol, "("});
                    out.push_back({Token::Kind::String, "'" + rtl::LowerCase(in[part].text) + "'"});
                    i = part;
                    continue;
                }
            }
            if (call && rtl::SameText(t.text, "CAST") && RewriteCast(in, match, p, i, out, casts)) continue;
        }
        out.push_back(t);
        if (!after.empty())
            if (const auto a = after.find(i); a != after.end()) out.push_back({Token::Kind::Word, a->second});
    }
    return out;
}

} // namespace data::sqlite::dialect
