#include "platform/data/sqlite/RecursionLimit.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlLexer.h"
#include "platform/data/sqlite/SqliteArithmetic.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

namespace data::sqlite {

namespace {

using sql::Token;
using sql::TokenKind;

// SQL Server's limit without OPTION, and the highest MAXRECURSION takes.
constexpr int kDefaultRecursion = 100;
constexpr int kHighestRecursion = 32767;

// The column of the level, and the prefix of the name a recursive expression is computed under.
constexpr const char* kLevel = "kl_level";
constexpr const char* kLevelsPrefix = "kl_levels_";

bool IsWord(const Token& t, const char* word) {
    return t.kind == TokenKind::Word && rtl::SameText(t.text, word);
}
bool IsSym(const Token& t, const char* sym) {
    return t.kind == TokenKind::Symbol && t.text == sym;
}

// A name as written, without its quotes or brackets.
std::string Unquoted(const Token& t) {
    if (t.kind == TokenKind::QuotedName && t.text.size() >= 2) return t.text.substr(1, t.text.size() - 2);
    return t.text;
}
bool IsName(const Token& t) {
    return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName;
}

// The statement's tokens, the ")" that closes each "(" (the end when none), and the edits to write.
struct Statement {
    std::vector<Token> t;
    std::vector<size_t> close;
    std::vector<std::string> before;                 // text written before token i (i == size: at the end)
    std::vector<std::optional<std::string>> replace; // token i written as this ("" drops it)

    explicit Statement(std::string_view text)
        : t(sql::Tokenize(text)), close(t.size(), t.size()), before(t.size() + 1), replace(t.size()) {
        std::vector<size_t> open;
        for (size_t i = 0; i < t.size(); ++i) {
            if (IsSym(t[i], "(")) {
                open.push_back(i);
            } else if (IsSym(t[i], ")") && !open.empty()) {
                close[open.back()] = i;
                open.pop_back();
            }
        }
    }
    size_t Next(size_t i) const {
        while (i < t.size() && !t[i].Solid())
            ++i;
        return i;
    }
    size_t Previous(size_t i, size_t from) const { // the solid token before i, at or after from
        while (i > from) {
            --i;
            if (t[i].Solid()) return i;
        }
        return SIZE_MAX;
    }
    std::string Write() const {
        std::string out;
        for (size_t i = 0; i < t.size(); ++i) {
            out += before[i];
            out += replace[i] ? *replace[i] : t[i].text;
        }
        return out + before[t.size()];
    }
};

// The limit OPTION (MAXRECURSION n) gives (SQL Server's 100 without one), the clause taken away;
// any other hint is refused naming it.
int TakeOption(Statement& s) {
    int limit = kDefaultRecursion;
    for (size_t i = 0; i < s.t.size(); ++i) {
        if (IsSym(s.t[i], "(")) {
            i = s.close[i];
            continue;
        }
        const size_t open = IsWord(s.t[i], "OPTION") ? s.Next(i + 1) : s.t.size();
        if (open >= s.t.size() || !IsSym(s.t[open], "(")) continue;
        const size_t end = s.close[open];
        std::vector<std::string> hint;
        for (size_t k = open + 1; k <= end && k < s.t.size(); ++k) {
            if (k < end && !IsSym(s.t[k], ",")) {
                if (s.t[k].Solid()) hint.push_back(s.t[k].text);
                continue;
            }
            std::string written;
            for (const std::string& w : hint)
                written += (written.empty() ? "" : " ") + w;
            if (hint.size() != 2 || !rtl::SameText(hint[0], "MAXRECURSION") ||
                hint[1].find_first_not_of("0123456789") != std::string::npos || hint[1].size() > 9)
                throw EDatabaseError("OPTION (" + written + ") is not run by the embedded database engine.");
            limit = std::stoi(hint[1]);
            if (limit > kHighestRecursion)
                throw EDatabaseError("The value " + hint[1] +
                                         " specified for the MAXRECURSION option exceeds the allowed maximum "
                                         "of 32767.",
                                     310);
            if (limit == 0)
                throw EDatabaseError("OPTION (MAXRECURSION 0) is not run by the embedded database engine: a "
                                     "recursion without a limit could run for ever.");
            hint.clear();
        }
        for (size_t k = i; k <= end && k < s.t.size(); ++k)
            s.replace[k] = "";
        i = end;
    }
    return limit;
}

// Whether token k of a member that starts at `from` names the expression as a table (after FROM,
// JOIN or a comma) or qualifies a column of it.
bool NamesExpression(const Statement& s, size_t k, size_t from, const std::string& name) {
    if (!IsName(s.t[k]) || !rtl::SameText(Unquoted(s.t[k]), name)) return false;
    const size_t previous = s.Previous(k, from);
    if (previous != SIZE_MAX && IsSym(s.t[previous], ".")) return false;
    const size_t next = s.Next(k + 1);
    if (next < s.t.size() && IsSym(s.t[next], ".")) return true;
    return previous != SIZE_MAX &&
           (IsWord(s.t[previous], "FROM") || IsWord(s.t[previous], "JOIN") || IsSym(s.t[previous], ","));
}

// One member of an expression's body: its tokens [from, to), and whether UNION ALL comes before it.
struct Member {
    size_t from, to;
    bool afterUnionAll;
    bool recursive = false;
};
std::vector<Member> Members(const Statement& s, size_t from, size_t to) {
    std::vector<Member> members;
    size_t start = from;
    bool afterUnionAll = false;
    for (size_t k = from; k < to; ++k) {
        if (IsSym(s.t[k], "(")) {
            k = s.close[k];
            continue;
        }
        if (IsWord(s.t[k], "UNION") || IsWord(s.t[k], "EXCEPT") || IsWord(s.t[k], "INTERSECT")) {
            members.push_back({start, k, afterUnionAll});
            const size_t all = s.Next(k + 1);
            afterUnionAll = IsWord(s.t[k], "UNION") && all < to && IsWord(s.t[all], "ALL");
            start = afterUnionAll ? all + 1 : k + 1;
        }
    }
    members.push_back({start, to, afterUnionAll});
    return members;
}

// The end of a member's select list: its FROM or the first clause after it, else its last token + 1.
size_t SelectListEnd(const Statement& s, const Member& m) {
    static const char* const clauses[] = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "WINDOW"};
    size_t last = m.from;
    for (size_t k = m.from; k < m.to; ++k) {
        if (IsSym(s.t[k], "(")) {
            k = s.close[k];
            last = k + 1;
            continue;
        }
        for (const char* clause : clauses)
            if (IsWord(s.t[k], clause)) return k;
        if (s.t[k].Solid()) last = k + 1;
    }
    return last;
}

// The names of the columns of an anchor's select list, as SQL Server names them (an alias, a
// column's name); an unnamed column fails as SQL Server fails, "*" is refused.
std::vector<std::string> AnchorColumns(const Statement& s, const Member& anchor, const std::string& name) {
    size_t k = s.Next(anchor.from);
    if (k < anchor.to && IsWord(s.t[k], "SELECT")) k = s.Next(k + 1);
    if (k < anchor.to && (IsWord(s.t[k], "DISTINCT") || IsWord(s.t[k], "ALL"))) k = s.Next(k + 1);
    const size_t end = SelectListEnd(s, anchor);
    std::vector<std::string> columns;
    std::vector<size_t> item;
    for (; k <= end; ++k) {
        if (k < end && !IsSym(s.t[k], ",")) {
            if (s.t[k].Solid()) item.push_back(k);
            if (IsSym(s.t[k], "(")) k = s.close[k] - 1;
            continue;
        }
        const size_t n = item.size();
        if (n > 0 && IsSym(s.t[item[n - 1]], "*"))
            throw EDatabaseError("The recursive common table expression '" + name +
                                 "' selecting * in its anchor is not run by the embedded database engine.");
        // A name alone or after a qualifier, or an alias (a name, or a text after AS) after an operand.
        const Token* last = n > 0 ? &s.t[item[n - 1]] : nullptr;
        const Token* before = n > 1 ? &s.t[item[n - 2]] : nullptr;
        const bool alone = last && IsName(*last) && (n == 1 || (n >= 3 && IsSym(*before, ".")));
        const bool aliased =
            before &&
            ((IsWord(*before, "AS") && (IsName(*last) || last->kind == TokenKind::String)) ||
             (IsName(*last) && (IsSym(*before, ")") || IsName(*before) || before->kind == TokenKind::Number ||
                                before->kind == TokenKind::String)));
        if (!alone && !aliased)
            throw EDatabaseError("No column name was specified for column " +
                                     std::to_string(columns.size() + 1) + " of '" + name + "'.",
                                 8155);
        columns.push_back(last->kind == TokenKind::String ? last->text.substr(1, last->text.size() - 2)
                                                          : Unquoted(*last));
        item.clear();
    }
    return columns;
}

// Rewrites the recursive expression named at `nameAt` (its column list, if any, at `listAt`) whose
// body is (open, close of open): see WithRecursionLimit.
void CountLevels(Statement& s, size_t nameAt, size_t listAt, size_t open, int limit) {
    const std::string name = Unquoted(s.t[nameAt]);
    const size_t end = s.close[open];
    std::vector<Member> members = Members(s, open + 1, end);
    for (Member& m : members)
        for (size_t k = m.from; k < m.to && !m.recursive; ++k)
            m.recursive = NamesExpression(s, k, m.from, name);
    size_t firstRecursive = 0;
    while (firstRecursive < members.size() && !members[firstRecursive].recursive)
        ++firstRecursive;
    if (firstRecursive == 0)
        throw EDatabaseError("No anchor member was specified for recursive query '" + name + "'.", 246);
    for (size_t m = firstRecursive; m < members.size(); ++m)
        if (!members[m].afterUnionAll)
            throw EDatabaseError("Recursive common table expression '" + name +
                                     "' does not contain a top-level UNION ALL operator.",
                                 252);
    std::vector<std::string> columns;
    if (listAt < s.t.size()) {
        for (size_t k = listAt + 1; k < s.close[listAt]; ++k)
            if (IsName(s.t[k])) columns.push_back(Unquoted(s.t[k]));
        s.before[s.close[listAt]] += std::string(", ") + kLevel;
    } else {
        columns = AnchorColumns(s, members.front(), name);
    }
    const std::string levels = sql::QuotedName(kLevelsPrefix + name);
    for (const Member& m : members) {
        s.before[SelectListEnd(s, m)] += m.recursive
                                             ? ", kl_recursion_level(" + std::string(kLevel) + " + 1, " +
                                                   std::to_string(limit) + ") AS " + kLevel + " "
                                             : std::string(", 0 AS ") + kLevel + " ";
        if (m.recursive)
            for (size_t k = m.from; k < m.to; ++k)
                if (NamesExpression(s, k, m.from, name)) s.replace[k] = levels;
    }
    std::string selected;
    for (const std::string& c : columns)
        selected += (selected.empty() ? "" : ", ") + sql::QuotedName(c);
    s.replace[nameAt] = levels;
    s.before[end + 1] += ", " + s.t[nameAt].text + " AS (SELECT " + selected + " FROM " + levels + ")";
}

} // namespace

std::string WithRecursionLimit(std::string_view sqliteText) {
    // Most statements hold neither word: they are not read again.
    const auto holds = [&](std::string_view word) {
        return std::search(sqliteText.begin(), sqliteText.end(), word.begin(), word.end(),
                           [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }) !=
               sqliteText.end();
    };
    if (!holds("WITH") && !holds("OPTION")) return std::string(sqliteText);
    Statement s(sqliteText);
    const size_t first = s.Next(0);
    bool option = false;
    for (const Token& t : s.t)
        option = option || IsWord(t, "OPTION");
    const bool with = first < s.t.size() && IsWord(s.t[first], "WITH");
    if (!option && !with) return std::string(sqliteText);
    const int limit = TakeOption(s);
    size_t k = with ? s.Next(first + 1) : s.t.size();
    if (k < s.t.size() && IsWord(s.t[k], "RECURSIVE")) k = s.t.size();
    // name [(columns)] AS (body) [, ...]
    while (k < s.t.size() && IsName(s.t[k])) {
        const size_t nameAt = k;
        size_t listAt = s.t.size();
        k = s.Next(k + 1);
        if (k < s.t.size() && IsSym(s.t[k], "(")) {
            listAt = k;
            k = s.Next(s.close[k] + 1);
        }
        if (k >= s.t.size() || !IsWord(s.t[k], "AS")) break;
        const size_t open = s.Next(k + 1);
        if (open >= s.t.size() || !IsSym(s.t[open], "(") || s.close[open] >= s.t.size()) break;
        bool recursive = false;
        for (size_t b = open + 1; b < s.close[open] && !recursive; ++b)
            recursive = NamesExpression(s, b, open + 1, Unquoted(s.t[nameAt]));
        if (recursive) CountLevels(s, nameAt, listAt, open, limit);
        k = s.Next(s.close[open] + 1);
        if (k >= s.t.size() || !IsSym(s.t[k], ",")) break;
        k = s.Next(k + 1);
    }
    return s.Write();
}

namespace {

// kl_recursion_level(level, limit): the level, or SQL Server's error past the limit.
void FnRecursionLevel(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const sqlite3_int64 level = sqlite3_value_int64(argv[0]);
    const sqlite3_int64 limit = sqlite3_value_int64(argv[1]);
    if (level > limit)
        return ResultError(ctx, "The statement terminated. The maximum recursion " + std::to_string(limit) +
                                    " has been exhausted before statement completion.");
    sqlite3_result_int64(ctx, level);
}

} // namespace

void RegisterRecursionLimit(sqlite3* db) {
    sqlite3_create_function(db, "kl_recursion_level", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            FnRecursionLevel, nullptr, nullptr);
}

} // namespace data::sqlite
