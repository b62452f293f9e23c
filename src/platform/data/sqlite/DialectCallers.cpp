#include "platform/data/sqlite/Dialect.h"

#include "platform/data/sqlite/DialectTokens.h"
#include "platform/data/sqlite/RecursionLimit.h"
#include "platform/data/sqlite/SeparateQueries.h"
#include "platform/data/sqlite/SqliteDateStyles.h"
#include "platform/data/sqlite/SqliteFunctions.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace data::sqlite::dialect {

namespace {

// Whether a text literal after this token stands for a value (an operand, an argument, a selected
// or inserted value), and not for a name (an alias after AS or after an expression).
bool ValueFollows(const Token& t) {
    static const char* const symbols[] = {
        "(", ",", "=", "==", "<>", "!=", "<", ">", "<=", ">=", "+", "-", "*", "/", "%", "||", "&", "|"};
    static const char* const words[] = {"SELECT", "DISTINCT", "ALL",    "WHERE",    "AND",    "OR",
                                        "NOT",    "ON",       "WHEN",   "THEN",     "ELSE",   "CASE",
                                        "LIKE",   "GLOB",     "IS",     "BETWEEN",  "HAVING", "BY",
                                        "LIMIT",  "OFFSET",   "ESCAPE", "RETURNING"};
    if (t.kind == Token::Kind::Symbol) {
        for (const char* s : symbols)
            if (t.text == s) return true;
    } else if (t.kind == Token::Kind::Word) {
        for (const char* w : words)
            if (rtl::SameText(t.text, w)) return true;
    }
    return false;
}

// For each "(" its ")" and for each CASE its END, and back: the brackets of an operand.
struct Brackets {
    std::vector<size_t> closing; // of "(" and CASE (tokens.size() when none)
    std::vector<size_t> opening; // of ")" and END (tokens.size() when none)
};
Brackets FindBrackets(const std::vector<Token>& t) {
    Brackets b{std::vector<size_t>(t.size(), t.size()), std::vector<size_t>(t.size(), t.size())};
    std::vector<size_t> open;
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsSym(t[i], "(") || IsWord(t[i], "CASE")) {
            open.push_back(i);
        } else if ((IsSym(t[i], ")") || IsWord(t[i], "END")) && !open.empty()) {
            // An END closes the innermost CASE, a ")" the innermost "(" (a CASE left open inside
            // the parentheses ends with them).
            while (!open.empty() && IsSym(t[i], ")") && IsWord(t[open.back()], "CASE"))
                open.pop_back();
            if (open.empty() || (IsWord(t[i], "END") && !IsWord(t[open.back()], "CASE"))) continue;
            b.closing[open.back()] = i;
            b.opening[i] = open.back();
            open.pop_back();
        }
    }
    return b;
}

bool IsComparison(const Token& t) {
    return t.kind == Token::Kind::Symbol &&
           (t.text == "=" || t.text == "==" || t.text == "<>" || t.text == "!=" || t.text == "<" ||
            t.text == ">" || t.text == "<=" || t.text == ">=");
}

// Whether a token ends an operand of a comparison: a symbol of a lower precedence, or a word around
// expressions.
bool EndsComparedOperand(const std::vector<Token>& t, size_t i) {
    if (t[i].kind == Token::Kind::Symbol)
        return IsSym(t[i], "(") || IsSym(t[i], ")") || IsSym(t[i], ",") || IsSym(t[i], ";") ||
               IsComparison(t[i]);
    return IsWord(t[i], "CASE") || IsWord(t[i], "END") || EndsOperand(t, i);
}

// The first token of the operand that ends before the token at `at` (at itself when none).
size_t OperandStart(const std::vector<Token>& t, const Brackets& b, size_t at) {
    size_t start = at;
    for (size_t k = at; k > 0;) {
        size_t j = k - 1;
        while (j > 0 && t[j].kind == Token::Kind::Space)
            --j;
        if (t[j].kind == Token::Kind::Space) break;
        if ((IsSym(t[j], ")") || IsWord(t[j], "END")) && b.opening[j] < t.size()) {
            j = b.opening[j];
        } else if (EndsComparedOperand(t, j)) {
            break;
        }
        start = k = j;
    }
    return start;
}

// The end (one past its last token) of the operand that starts after the token at `at`.
size_t OperandEnd(const std::vector<Token>& t, const Brackets& b, size_t at) {
    size_t end = at + 1;
    bool expecting = true; // the next token belongs to the operand (none read yet, or after an operator)
    for (size_t k = NextSolid(t, at + 1); k < t.size(); k = NextSolid(t, k + 1)) {
        const Token& w = t[k];
        if ((IsSym(w, "(") || IsWord(w, "CASE")) && b.closing[k] < t.size()) {
            k = b.closing[k];
            end = k + 1;
            expecting = false;
            continue;
        }
        if (IsWord(w, "COLLATE")) {
            k = NextSolid(t, k + 1);
            if (k >= t.size()) break;
            end = k + 1;
            continue;
        }
        if (EndsComparedOperand(t, k)) break;
        const bool operand = w.kind != Token::Kind::Symbol;
        if (operand && !expecting) break; // an alias
        expecting = !operand;
        end = k + 1;
    }
    return end;
}

// What an operand of a comparison is, as far as SQL Server's conversion of a text beside it goes.
enum class Operand { TextLiteral, NumberLiteral, Null, Column, Other };
struct OperandRange {
    size_t from = 0, to = 0; // its tokens, to one past the last
    Operand kind = Operand::Other;
    std::string numberType; // of a number literal: "int", "bigint" or "float"
};
OperandRange ReadOperand(const std::vector<Token>& t, size_t from, size_t to) {
    OperandRange r;
    r.from = NextSolid(t, from);
    r.to = to;
    while (r.to > r.from && t[r.to - 1].kind == Token::Kind::Space)
        --r.to;
    std::vector<size_t> solid;
    for (size_t k = r.from; k < r.to; ++k)
        if (t[k].kind != Token::Kind::Space) solid.push_back(k);
    if (solid.empty()) return r;
    const Token& first = t[solid[0]];
    if (solid.size() == 1 && first.kind == Token::Kind::String) {
        r.kind = Operand::TextLiteral;
    } else if (solid.size() == 1 && IsWord(first, "NULL")) {
        r.kind = Operand::Null;
    } else if ((solid.size() == 1 || (solid.size() == 2 && (IsSym(first, "-") || IsSym(first, "+")))) &&
               t[solid.back()].kind == Token::Kind::Number) {
        r.kind = Operand::NumberLiteral;
        const std::string& n = t[solid.back()].text;
        r.numberType = "float";
        if (n.find_first_not_of("0123456789") == std::string::npos)
            r.numberType = n.size() < 10 || (n.size() == 10 && n <= "2147483647")            ? "int"
                           : n.size() < 19 || (n.size() == 19 && n <= "9223372036854775807") ? "bigint"
                                                                                             : "float";
    } else {
        // A column: names joined by ".".
        bool column = true;
        for (size_t k = 0; k < solid.size() && column; ++k) {
            const Token& w = t[solid[k]];
            column = k % 2 == 0 ? (w.kind == Token::Kind::Word || w.kind == Token::Kind::QIdent) &&
                                      !IsWord(w, "NULL")
                                : IsSym(w, ".");
        }
        r.kind = column && solid.size() % 2 == 1 ? Operand::Column : Operand::Other;
    }
    return r;
}

// Whether a text literal (its token, quotes and all) is a date SQL Server reads (DateFromText).
bool IsDateLiteral(const std::string& literal) {
    std::string text;
    for (size_t k = 1; k + 1 < literal.size(); ++k) {
        text += literal[k];
        if (literal[k] == '\'') ++k;
    }
    return DateFromText(text).has_value();
}

// The edits of a statement's tokens, few: a text written before a token, in its place, or after it
// (a text of the code collation first, then any other).
struct Edits {
    enum Where { Before, Instead, Collation, After };
    struct Edit {
        size_t token;
        Where where;
        std::string text;
    };
    std::vector<Edit> list;
    // The kl_ functions the edits call (bits of CallersFunctionBit).
    uint32_t functions = 0;
    void Add(size_t token, Where where, std::string text) { list.push_back({token, where, std::move(text)}); }
    // The statement's tokens with the edits written in.
    std::string Write(const std::vector<Token>& tokens) {
        std::stable_sort(list.begin(), list.end(), [](const Edit& a, const Edit& b) {
            return a.token != b.token ? a.token < b.token : a.where < b.where;
        });
        std::string out;
        auto edit = list.begin();
        const Token* before = nullptr; // the last token that is not white space
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            bool replaced = false;
            for (; edit != list.end() && edit->token == i && edit->where <= Instead; ++edit) {
                out += edit->text;
                replaced = replaced || edit->where == Instead;
            }
            if (!replaced) out += t.text;
            if (t.kind == Token::Kind::String && before != nullptr && ValueFollows(*before))
                out += std::string(" COLLATE ") + kCodeCollation;
            for (; edit != list.end() && edit->token == i; ++edit)
                out += edit->text;
            if (t.kind != Token::Kind::Space) before = &t;
        }
        return out;
    }
};

// Whether a comparison between a text literal and the other operand needs SQL Server's conversion of
// the text: beside anything but a text, a NULL or a column (whose type SQLite applies to the text as
// SQL Server converts it, its index kept), and beside a column a date ('20261231' beside a date
// column is that day, where SQLite would compare a number with the column's text).
bool NeedsComparison(const OperandRange& other, const std::string& literal) {
    switch (other.kind) {
    case Operand::TextLiteral:
    case Operand::Null:
    case Operand::NumberLiteral:
        return false;
    case Operand::Column:
        return IsDateLiteral(literal);
    case Operand::Other:
        return true;
    }
    return false;
}

// A text literal beside a number literal: converted to the number's type, as SQL Server converts it
// ('2' = 2 is true, 'a' = 2 fails).
void ConvertLiteral(Edits& e, const OperandRange& literal, const std::string& type) {
    e.Add(literal.from, Edits::Before, "kl_convert('" + type + "', ");
    e.Add(literal.to - 1, Edits::After, ")");
}

// The comparisons of a caller's statement where a text literal meets a value of another type, as
// SQL Server compares them: the text converted to the other's type (data type precedence), so that
// 2 = '2', 1 IN ('1', '2') and YEAR(d) = '2026' are true and '10' > 90 false. Beside a number
// literal the text is converted where it stands (kl_convert); beside an expression the comparison
// becomes a call of kl_cmp (kl_in, kl_between) that converts it when the statement runs.
void CompareAsTheServer(const std::vector<Token>& t, Edits& e) {
    const Brackets b = FindBrackets(t);
    // The assignments of an UPDATE's SET list ("SET a = 'x'") are no comparisons.
    const size_t head = NextSolid(t, 0);
    size_t setFrom = t.size(), setTo = t.size();
    std::vector<bool> outsideBrackets; // of the SET list's tokens, found in the one pass over them
    if (head < t.size() && IsWord(t[head], "UPDATE")) {
        outsideBrackets.assign(t.size(), false);
        for (size_t k = head; k < t.size(); ++k) {
            if (IsSym(t[k], "(")) {
                k = b.closing[k];
                if (k >= t.size()) break;
                continue;
            }
            outsideBrackets[k] = true;
            if (setFrom == t.size() && IsWord(t[k], "SET")) {
                setFrom = k;
            } else if (setFrom < t.size() &&
                       (IsWord(t[k], "FROM") || IsWord(t[k], "WHERE") || IsWord(t[k], "RETURNING") ||
                        IsWord(t[k], "ORDER") || IsWord(t[k], "LIMIT"))) {
                setTo = k;
                break;
            }
        }
    }
    const auto inSetList = [&](size_t start, size_t op) {
        if (op <= setFrom || op >= setTo || !outsideBrackets[op]) return false;
        size_t k = start;
        while (k > 0 && t[k - 1].kind == Token::Kind::Space)
            --k;
        return k > 0 && (IsWord(t[k - 1], "SET") || IsSym(t[k - 1], ","));
    };
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsComparison(t[i])) {
            const OperandRange left = ReadOperand(t, OperandStart(t, b, i), i);
            const OperandRange right = ReadOperand(t, i + 1, OperandEnd(t, b, i));
            if (left.from >= left.to || right.from >= right.to || inSetList(left.from, i)) continue;
            const bool leftText = left.kind == Operand::TextLiteral,
                       rightText = right.kind == Operand::TextLiteral;
            if (leftText == rightText) continue;
            const OperandRange& literal = leftText ? left : right;
            const OperandRange& other = leftText ? right : left;
            if (other.kind == Operand::NumberLiteral) {
                ConvertLiteral(e, literal, other.numberType);
            } else if (NeedsComparison(other, t[literal.from].text)) {
                e.Add(left.from, Edits::Before, "kl_cmp(");
                e.Add(i, Edits::Instead, ",");
                e.Add(right.to - 1, Edits::After, ") " + t[i].text + " 0");
                e.functions |= CallersFunctionBit("cmp");
            }
            continue;
        }
        const bool in = IsWord(t[i], "IN"), between = IsWord(t[i], "BETWEEN");
        if (!in && !between) continue;
        // The operand before, and a NOT between it and the word.
        size_t at = i;
        size_t notAt = t.size();
        {
            size_t j = i;
            while (j > 0 && t[j - 1].kind == Token::Kind::Space)
                --j;
            if (j > 0 && IsWord(t[j - 1], "NOT")) at = notAt = j - 1;
        }
        const OperandRange value = ReadOperand(t, OperandStart(t, b, at), at);
        if (value.from >= value.to) continue;
        // The values compared with it: the list of IN, or the two bounds of BETWEEN.
        std::vector<OperandRange> items;
        size_t close = t.size();
        size_t andAt = t.size();
        if (in) {
            const size_t open = NextSolid(t, i + 1);
            if (open >= t.size() || !IsSym(t[open], "(") || b.closing[open] >= t.size()) continue;
            close = b.closing[open];
            const size_t inner = NextSolid(t, open + 1);
            if (inner < close &&
                (IsWord(t[inner], "SELECT") || IsWord(t[inner], "WITH") || IsWord(t[inner], "VALUES")))
                continue;
            for (size_t from = open + 1; from < close;) {
                size_t to = from;
                for (; to < close && !IsSym(t[to], ","); ++to)
                    if ((IsSym(t[to], "(") || IsWord(t[to], "CASE")) && b.closing[to] < close)
                        to = b.closing[to];
                items.push_back(ReadOperand(t, from, to));
                from = to + 1;
            }
        } else {
            const size_t lowEnd = OperandEnd(t, b, i);
            andAt = NextSolid(t, lowEnd);
            if (andAt >= t.size() || !IsWord(t[andAt], "AND")) continue;
            items.push_back(ReadOperand(t, i + 1, lowEnd));
            items.push_back(ReadOperand(t, andAt + 1, OperandEnd(t, b, andAt)));
        }
        bool anyText = false, anyNeeds = false;
        std::string numberType;
        for (const OperandRange& item : items) {
            if (item.kind == Operand::TextLiteral) {
                anyText = true;
                if (value.kind != Operand::TextLiteral && NeedsComparison(value, t[item.from].text))
                    anyNeeds = true;
            }
            if (item.kind == Operand::NumberLiteral && (numberType.empty() || item.numberType == "float" ||
                                                        (item.numberType == "bigint" && numberType == "int")))
                numberType = item.numberType;
        }
        if (value.kind == Operand::NumberLiteral) {
            for (const OperandRange& item : items)
                if (item.kind == Operand::TextLiteral) ConvertLiteral(e, item, value.numberType);
        } else if (value.kind == Operand::TextLiteral) {
            if (!numberType.empty()) ConvertLiteral(e, value, numberType);
        } else if (anyText && anyNeeds) {
            e.Add(value.from, Edits::Before,
                  std::string(notAt < t.size() ? "NOT " : "") + (in ? "kl_in(" : "kl_between("));
            if (notAt < t.size()) e.Add(notAt, Edits::Instead, "");
            e.functions |= CallersFunctionBit(in ? "in" : "between");
            if (in) {
                e.Add(i, Edits::Instead, "");
                e.Add(NextSolid(t, i + 1), Edits::Instead, ",");
            } else {
                e.Add(i, Edits::Instead, ",");
                e.Add(andAt, Edits::Instead, ",");
                e.Add(items.back().to - 1, Edits::After, ")");
            }
        }
    }
}

// The last token of a call whose "(" is `open`: its ")", or the one of its OVER clause.
size_t CallEnd(const std::vector<Token>& t, const std::vector<size_t>& match, size_t open) {
    const size_t over = NextSolid(t, match[open] + 1);
    if (over >= t.size() || !IsWord(t[over], "OVER")) return match[open];
    const size_t window = NextSolid(t, over + 1);
    return window < t.size() && IsSym(t[window], "(") && match[window] < t.size() ? match[window]
                                                                                  : match[open];
}

// The functions whose value is a text (or may be one): a caller's call of them (with its OVER
// clause) takes the code collation, so that what they compute compares, groups, sorts and counts
// DISTINCT as texts do, also where a query reads it from another's column (the MAX of MINs).
bool ComputesText(const std::vector<Token>& t, size_t i, size_t open) {
    static const char* const names[] = {"kl_left", "kl_right", "substring", "upper",  "lower",     "replace",
                                        "ltrim",   "rtrim",    "trim",      "kl_add", "replicate", "space",
                                        "char",    "ifnull",   "coalesce",  "nullif", "iif",       "min",
                                        "max",     "lag",      "lead"};
    const Token& w = t[i];
    if (w.kind != Token::Kind::Word) return false;
    if (std::any_of(std::begin(names), std::end(names), [&](const char* n) { return IsWord(w, n); }))
        return true;
    // kl_convert to a character type.
    if (!IsWord(w, "kl_convert")) return false;
    const size_t type = NextSolid(t, open + 1);
    if (type >= t.size() || t[type].kind != Token::Kind::String) return false;
    const std::string written = rtl::UpperCase(t[type].text.substr(1));
    return written.rfind("VARCHAR", 0) == 0 || written.rfind("NVARCHAR", 0) == 0 ||
           written.rfind("CHAR", 0) == 0 || written.rfind("NCHAR", 0) == 0 ||
           written.rfind("SYSNAME", 0) == 0;
}

// The columns of a statement's result that are a conversion to a character type
// (kl_convert('VARCHAR(10)', ...)): their names, as the engine names them, and the type.
std::vector<std::pair<std::string, std::string>> TextConversionColumns(const std::vector<Token>& t) {
    std::vector<std::pair<std::string, std::string>> columns;
    const std::vector<size_t> match = MatchParens(t);
    size_t select = t.size();
    for (size_t k = 0; k < t.size(); ++k) {
        if (IsSym(t[k], "(")) {
            k = match[k];
            if (k >= t.size()) return columns;
            continue;
        }
        if (IsWord(t[k], "SELECT")) {
            select = k;
            break;
        }
    }
    if (select >= t.size()) return columns;
    size_t from = NextSolid(t, select + 1);
    if (from < t.size() && (IsWord(t[from], "DISTINCT") || IsWord(t[from], "ALL"))) from = from + 1;
    const auto endsList = [](const Token& w) {
        return IsWord(w, "FROM") || IsWord(w, "WHERE") || IsWord(w, "GROUP") || IsWord(w, "ORDER") ||
               IsWord(w, "LIMIT") || IsWord(w, "UNION") || IsWord(w, "EXCEPT") || IsWord(w, "INTERSECT") ||
               IsWord(w, "HAVING") || IsWord(w, "WINDOW") || IsSym(w, ";");
    };
    const size_t listEnd = FindAtTopLevel(t, match, from, t.size(), endsList);
    while (from < listEnd) {
        const size_t to =
            FindAtTopLevel(t, match, from, listEnd, [](const Token& w) { return IsSym(w, ","); });
        const size_t call = NextSolid(t, from);
        const size_t open = call < to ? NextSolid(t, call + 1) : to;
        if (open < to && IsWord(t[call], "kl_convert") && IsSym(t[open], "(") && match[open] < to &&
            ComputesText(t, call, open)) {
            const std::string& written = t[NextSolid(t, open + 1)].text;
            std::string type = written.substr(1, written.size() - 2);
            // After the call: COLLATE and its name, then the alias ([AS] name) or nothing.
            size_t k = NextSolid(t, match[open] + 1);
            size_t exprEnd = match[open] + 1;
            if (k < to && IsWord(t[k], "COLLATE")) {
                k = NextSolid(t, k + 1);
                exprEnd = k + 1;
                k = NextSolid(t, k + 1);
            }
            std::string name;
            if (k < to && IsWord(t[k], "AS")) k = NextSolid(t, k + 1);
            if (k < to) {
                name = t[k].text;
                if (t[k].kind == Token::Kind::QIdent || t[k].kind == Token::Kind::String)
                    name = name.substr(1, name.size() - 2);
            } else {
                name = rtl::Trim(Join(t, call, exprEnd));
            }
            if (NextSolid(t, k < to ? k + 1 : to) >= to) columns.emplace_back(name, type);
        }
        from = to + 1;
    }
    return columns;
}

// The calls of a caller's statement: the functions SQLite has under SQL Server's names but computes
// otherwise called as SQL Server's (UPPER as kl_upper, ...), and each call of a function that
// computes a text followed by the code collation.
void CallSqlServersFunctions(const std::vector<Token>& t, Edits& e) {
    const std::vector<size_t> match = MatchParens(t);
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Kind::Word) continue;
        const size_t open = NextSolid(t, i + 1);
        if (open >= t.size() || !IsSym(t[open], "(") || match[open] >= t.size()) continue;
        // A table's name before its columns (INSERT INTO log (...), WITH sum(x) AS (...)) is no call.
        size_t previous = i;
        while (previous > 0 && t[previous - 1].kind == Token::Kind::Space)
            --previous;
        if (previous > 0 && (IsWord(t[previous - 1], "INTO") || IsWord(t[previous - 1], "TABLE") ||
                             IsSym(t[previous - 1], ".")))
            continue;
        const size_t afterCall = NextSolid(t, match[open] + 1);
        if (afterCall < t.size() && IsWord(t[afterCall], "AS") && NextSolid(t, afterCall + 1) < t.size() &&
            IsSym(t[NextSolid(t, afterCall + 1)], "("))
            continue;
        const uint32_t bit = CallersFunctionBit(t[i].text);
        if (bit > CallersFunctionBit("between")) {
            e.Add(i, Edits::Instead, "kl_" + rtl::LowerCase(t[i].text));
            e.functions |= bit;
        }
        if (ComputesText(t, i, open)) {
            const size_t end = CallEnd(t, match, open);
            const size_t after = NextSolid(t, end + 1);
            if (!(after < t.size() && IsWord(t[after], "COLLATE")))
                e.Add(end, Edits::Collation, std::string(" COLLATE ") + kCodeCollation);
        }
    }
}

// A caller's CREATE TABLE or ALTER TABLE with each column of a decimal type (DECIMAL, NUMERIC,
// MONEY, ...) declared "FLOAT <type>": SQLite gives a column of a decimal type's name a numeric
// affinity, which keeps a whole value as a whole number (3 / 2 would be 1, the AVG of 2 and 3 2),
// and this one a real affinity, which keeps it a number with a fraction as SQL Server keeps a
// decimal; the fields and the stored values read the type after the word. Nothing for any other
// statement, and for one without such a column.
std::optional<std::string> WithDecimalColumnsReal(const std::vector<Token>& t, size_t first) {
    size_t k = NextSolid(t, first + 1);
    if (IsWord(t[first], "CREATE") && k < t.size() && (IsWord(t[k], "TEMP") || IsWord(t[k], "TEMPORARY")))
        k = NextSolid(t, k + 1);
    if (k >= t.size() || !IsWord(t[k], "TABLE")) return std::nullopt;
    std::string out;
    bool any = false;
    size_t previous = k; // the last token that is no blank
    for (size_t i = 0; i < t.size(); ++i) {
        if (i > k && t[i].kind == Token::Kind::Word &&
            (IsWord(t[i], "DECIMAL") || IsWord(t[i], "NUMERIC") || IsWord(t[i], "MONEY") ||
             IsWord(t[i], "SMALLMONEY"))) {
            // A type follows a column's name; a name after ADD or COLUMN, or a type after AS (of a
            // CAST), is left as it is.
            const Token& before = t[previous];
            if ((before.kind == Token::Kind::Word || before.kind == Token::Kind::QIdent) &&
                !IsWord(before, "AS") && !IsWord(before, "ADD") && !IsWord(before, "COLUMN") &&
                !IsWord(before, "TABLE")) {
                out += "FLOAT ";
                any = true;
            }
        }
        out += t[i].text;
        if (t[i].kind != Token::Kind::Space) previous = i;
    }
    if (!any) return std::nullopt;
    return out;
}

} // namespace

} // namespace data::sqlite::dialect

namespace data::sqlite {

using namespace dialect;

CallersStatement AsCallersStatement(std::string_view translated) {
    CallersStatement result;
    const std::string limited = WithRecursionLimit(translated);
    const std::string_view sqliteText = limited;
    std::vector<Token> tokens = Tokenize(sqliteText);
    const size_t first = NextSolid(tokens, 0);
    static const char* const heads[] = {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "REPLACE", "VALUES"};
    if (first >= tokens.size() || std::none_of(std::begin(heads), std::end(heads),
                                               [&](const char* w) { return IsWord(tokens[first], w); })) {
        std::optional<std::string> real;
        if (first < tokens.size() && (IsWord(tokens[first], "CREATE") || IsWord(tokens[first], "ALTER")))
            real = WithDecimalColumnsReal(tokens, first);
        result.text = real ? std::move(*real) : std::string(sqliteText);
        return result;
    }
    // What the statement holds that the edits below look for: text literals, calls of functions,
    // conversions.
    bool literals = false, calls = false, conversions = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Kind::String) {
            literals = true;
        } else if (IsSym(tokens[i], "(")) {
            size_t name = i;
            while (name > 0 && tokens[name - 1].kind == Token::Kind::Space)
                --name;
            if (name > 0 && tokens[name - 1].kind == Token::Kind::Word) {
                calls = true;
                conversions = conversions || IsWord(tokens[name - 1], "kl_convert");
            }
        }
    }
    Edits edits;
    if (literals) CompareAsTheServer(tokens, edits);
    if (calls) CallSqlServersFunctions(tokens, edits);
    result.text = edits.Write(tokens);
    result.functions = edits.functions;
    if (conversions) result.columns = TextConversionColumns(Tokenize(result.text));
    result.text = SeparateQueryTexts(result.text);
    return result;
}

} // namespace data::sqlite
