#include "platform/data/sqlite/DialectTokens.h"

#include "platform/data/DataError.h"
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

struct FromItem {
    size_t begin = 0, end = 0; // token range of the item (table [AS] alias)
    std::string table, alias;
};

// Parses "name [AS] alias" at position i; returns the index after it.
size_t ParseTableItem(const std::vector<Token>& t, size_t i, size_t limit, FromItem& item) {
    i = NextSolid(t, i);
    item.begin = i;
    item.end = i;
    if (i >= limit || (t[i].kind != Token::Kind::Word && t[i].kind != Token::Kind::QIdent)) return i;
    item.table = t[i].text;
    size_t j = i + 1;
    while (j + 1 < limit && IsSym(t[j], ".")) { // schema.table
        item.table += "." + t[j + 1].text;
        j += 2;
    }
    size_t k = NextSolid(t, j);
    if (k < limit && IsWord(t[k], "AS")) k = NextSolid(t, k + 1);
    static const char* const stop[] = {"WHERE", "INNER", "LEFT",  "RIGHT", "JOIN", "ON",   "CROSS",
                                       "FULL",  "GROUP", "ORDER", "OUTER", "SET",  "UNION"};
    bool isAlias = k < limit && (t[k].kind == Token::Kind::Word || t[k].kind == Token::Kind::QIdent);
    for (const char* s : stop)
        if (isAlias && IsWord(t[k], s)) isAlias = false;
    if (isAlias) {
        item.alias = t[k].text;
        j = k + 1;
    }
    item.end = j;
    return j;
}

bool SameName(const std::string& a, const std::string& b) {
    auto strip = [](std::string s) {
        if (s.size() >= 2 && ((s.front() == '[' && s.back() == ']') || (s.front() == '"' && s.back() == '"')))
            s = s.substr(1, s.size() - 2);
        return s;
    };
    return rtl::SameText(strip(a), strip(b));
}

// Whether an item of the FROM list is the UPDATE's target: its alias, or its table when it has none.
// An item without a table (a JOIN with nothing after it) names nothing.
bool NamesTarget(const FromItem& item, const std::string& target) {
    if (item.table.empty()) return false;
    return item.alias.empty() ? SameName(item.table, target) : SameName(item.alias, target);
}

// The clauses of an UPDATE statement's tokens, by the position of their keyword (the size of the
// tokens when absent).
struct UpdateClauses {
    size_t first = 0; // UPDATE
    std::string target;
    size_t set = 0, from = 0, where = 0;
};

// Finds SET, then FROM and WHERE at the statement's own level after the target named at targetAt.
void FindUpdateClauses(const std::vector<Token>& in, size_t targetAt, UpdateClauses& c) {
    c.set = in.size();
    c.from = in.size();
    c.where = in.size();
    int depth = 0;
    for (size_t i = targetAt + 1; i < in.size(); ++i) {
        if (IsSym(in[i], "(")) ++depth;
        if (IsSym(in[i], ")")) --depth;
        if (depth != 0) continue;
        if (c.set == in.size() && IsWord(in[i], "SET"))
            c.set = i;
        else if (c.set < in.size() && c.from == in.size() && c.where == in.size() && IsWord(in[i], "FROM"))
            c.from = i;
        else if (c.set < in.size() && c.where == in.size() && IsWord(in[i], "WHERE"))
            c.where = i;
    }
}

// The SET list between set and setEnd with bare assigned columns (SQLite takes no qualifier there).
std::vector<Token> BareSetList(const std::vector<Token>& in, size_t set, size_t setEnd) {
    std::vector<Token> setList;
    bool atStart = true;
    int d = 0;
    for (size_t i = set + 1; i < setEnd; ++i) {
        const Token& t = in[i];
        if (IsSym(t, "(")) ++d;
        if (IsSym(t, ")")) --d;
        if (atStart && t.kind != Token::Kind::Space) {
            atStart = false;
            if ((t.kind == Token::Kind::Word || t.kind == Token::Kind::QIdent) && i + 2 < setEnd &&
                IsSym(in[i + 1], ".")) {
                ++i;
                continue;
            }
        }
        if (d == 0 && IsSym(t, ",")) atStart = true;
        setList.push_back(t);
    }
    return setList;
}

Token UpdateWord(const std::string& s) {
    return Token{Token::Kind::Word, s};
}

// Appends the statement as SQLite writes it when the target is not in a FROM list: the tokens
// after UPDATE up to SET, the bare SET list, then the rest from restAt.
void AppendOwnUpdateForm(const std::vector<Token>& in, const UpdateClauses& c,
                         const std::vector<Token>& setList, size_t restAt, std::vector<Token>& out) {
    out.insert(out.end(), in.begin() + static_cast<long>(c.first) + 1,
               in.begin() + static_cast<long>(c.set) + 1);
    out.insert(out.end(), setList.begin(), setList.end());
    out.push_back({Token::Kind::Space, " "});
    out.insert(out.end(), in.begin() + static_cast<long>(restAt), in.end());
}

// Whether the FROM list between from and fromEnd joins with JOIN at its own level.
bool FromListJoins(const std::vector<Token>& in, size_t from, size_t fromEnd) {
    bool joins = false;
    int d = 0;
    for (size_t i = from + 1; i < fromEnd; ++i) {
        if (IsSym(in[i], "(")) ++d;
        if (IsSym(in[i], ")")) --d;
        if (d == 0 && IsWord(in[i], "JOIN")) joins = true;
    }
    return joins;
}

// A comma FROM list: the target's item leaves the list and becomes the UPDATE's table; a target
// that is not in the list leaves SQLite's own form.
void RewriteCommaFrom(const std::vector<Token>& in, const UpdateClauses& c, size_t fromEnd,
                      const std::vector<Token>& setList, const std::vector<Token>& whereTokens,
                      std::vector<Token>& out) {
    std::vector<std::pair<size_t, size_t>> items;
    size_t itemStart = c.from + 1;
    int d = 0;
    for (size_t i = c.from + 1; i <= fromEnd; ++i) {
        if (i < fromEnd) {
            if (IsSym(in[i], "(")) ++d;
            if (IsSym(in[i], ")")) --d;
        }
        if (i == fromEnd || (d == 0 && IsSym(in[i], ","))) {
            items.push_back({itemStart, i});
            itemStart = i + 1;
        }
    }
    int found = -1;
    FromItem targetItem;
    for (size_t k = 0; k < items.size(); ++k) {
        FromItem it;
        ParseTableItem(in, items[k].first, items[k].second, it);
        if (found < 0 && NamesTarget(it, c.target)) {
            found = static_cast<int>(k);
            targetItem = it;
        }
    }
    if (found < 0) { // target not in the FROM list: SQLite's own form
        AppendOwnUpdateForm(in, c, setList, c.from, out);
        return;
    }
    out.push_back(UpdateWord(" " + targetItem.table +
                             (targetItem.alias.empty() ? "" : " AS " + targetItem.alias) + " SET"));
    out.insert(out.end(), setList.begin(), setList.end());
    bool any = false;
    for (size_t k = 0; k < items.size(); ++k) {
        if (static_cast<int>(k) == found) continue;
        out.push_back(UpdateWord(any ? "," : " FROM "));
        out.insert(out.end(), in.begin() + static_cast<long>(items[k].first),
                   in.begin() + static_cast<long>(items[k].second));
        any = true;
    }
    if (c.where < in.size()) {
        out.push_back(UpdateWord(" WHERE "));
        out.insert(out.end(), whereTokens.begin(), whereTokens.end());
    }
}

// A join chain: the target's item (after FROM or after a JOIN keyword) stays in the chain under a
// new alias joined to the target by rowid, and every column qualified by the target is
// requalified by that alias. False when the target is not in the chain.
bool RewriteJoinFrom(const std::vector<Token>& in, const UpdateClauses& c, size_t fromEnd,
                     const std::vector<Token>& setList, const std::vector<Token>& whereTokens,
                     std::vector<Token>& out) {
    FromItem targetItem;
    bool found = false;
    {
        int d = 0;
        for (size_t i = c.from; i < fromEnd && !found; ++i) {
            if (IsSym(in[i], "(")) ++d;
            if (IsSym(in[i], ")")) --d;
            if (d != 0 || !(i == c.from || IsWord(in[i], "JOIN"))) continue;
            FromItem it;
            ParseTableItem(in, i + 1, fromEnd, it);
            if (NamesTarget(it, c.target)) {
                targetItem = it;
                found = true;
            }
        }
    }
    if (!found) return false;
    const std::string alias = "kl_update_target";
    auto requalify = [&](std::vector<Token> tokens) {
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
            if ((tokens[i].kind == Token::Kind::Word || tokens[i].kind == Token::Kind::QIdent) &&
                SameName(tokens[i].text, c.target) && IsSym(tokens[i + 1], ".") &&
                (i == 0 || !IsSym(tokens[i - 1], ".")))
                tokens[i].text = alias;
        return tokens;
    };
    std::vector<Token> fromTokens(in.begin() + static_cast<long>(c.from) + 1,
                                  in.begin() + static_cast<long>(targetItem.begin));
    fromTokens.push_back(
        UpdateWord("(SELECT rowid AS kl_rowid, * FROM " + targetItem.table + ") AS " + alias));
    fromTokens.insert(fromTokens.end(), in.begin() + static_cast<long>(targetItem.end),
                      in.begin() + static_cast<long>(fromEnd));
    out.push_back(UpdateWord(" " + targetItem.table + " SET"));
    std::vector<Token> setOut = requalify(setList);
    out.insert(out.end(), setOut.begin(), setOut.end());
    out.push_back(UpdateWord(" FROM "));
    std::vector<Token> fromOut = requalify(fromTokens);
    out.insert(out.end(), fromOut.begin(), fromOut.end());
    out.push_back(UpdateWord(" WHERE " + alias + ".kl_rowid = " + targetItem.table + ".rowid"));
    if (c.where < in.size()) {
        out.push_back(UpdateWord(" AND ("));
        std::vector<Token> w = requalify(whereTokens);
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(UpdateWord(")"));
    }
    return true;
}

} // namespace

// SELECT [DISTINCT] TOP n ... -> SELECT [DISTINCT] ... LIMIT n, in each SELECT scope.
std::vector<Token> RewriteTop(const std::vector<Token>& in) {
    const std::vector<size_t> match = MatchParens(in);
    std::vector<Token> out;
    struct Pending {
        int depth;
        std::string limit;
    };
    std::vector<Pending> pending;
    int depth = 0;
    auto flush = [&](int atDepth) {
        while (!pending.empty() && pending.back().depth >= atDepth) {
            out.push_back({Token::Kind::Word, " LIMIT " + pending.back().limit});
            pending.pop_back();
        }
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        if (IsSym(t, "(")) ++depth;
        if (IsSym(t, ")")) {
            flush(depth);
            --depth;
        }
        if (IsSym(t, ";")) flush(depth);
        if (IsWord(t, "UNION") || IsWord(t, "EXCEPT") || IsWord(t, "INTERSECT")) flush(depth);
        out.push_back(t);
        if (IsWord(t, "SELECT")) {
            size_t p = NextSolid(in, i + 1);
            size_t keep = i;
            if (p < in.size() && (IsWord(in[p], "DISTINCT") || IsWord(in[p], "ALL"))) {
                keep = p;
                p = NextSolid(in, p + 1);
            }
            if (p < in.size() && IsWord(in[p], "TOP")) {
                size_t n = NextSolid(in, p + 1);
                std::string limit;
                size_t end = n;
                if (n < in.size() && IsSym(in[n], "(")) {
                    end = match[n];
                    limit = Join(in, n, end + 1);
                } else if (n < in.size()) {
                    limit = in[n].text;
                }
                // TOP n PERCENT and TOP n WITH TIES have no LIMIT form: refused, not run as TOP n.
                const size_t after = end < in.size() ? NextSolid(in, end + 1) : in.size();
                if (after < in.size() && (IsWord(in[after], "PERCENT") || IsWord(in[after], "WITH"))) {
                    const size_t ties = NextSolid(in, after + 1);
                    if (IsWord(in[after], "PERCENT") || (ties < in.size() && IsWord(in[ties], "TIES")))
                        throw EDatabaseError(std::string("TOP ... ") +
                                                 (IsWord(in[after], "PERCENT") ? "PERCENT" : "WITH TIES") +
                                                 " is not run by the embedded database engine.",
                                             102);
                }
                for (size_t k = i + 1; k <= keep; ++k)
                    out.push_back(in[k]);
                pending.push_back({depth, limit});
                i = end;
            }
        }
    }
    flush(0);
    return out;
}

// UPDATE x SET ... FROM ... where x is a table or alias of the FROM list.
// SQLite's UPDATE FROM keeps the target out of its FROM list: a comma list
// loses the target's item; a join chain keeps it under a new alias joined to
// the target by rowid.
std::vector<Token> RewriteUpdateFrom(const std::vector<Token>& in) {
    UpdateClauses c;
    c.first = NextSolid(in, 0);
    if (c.first >= in.size() || !IsWord(in[c.first], "UPDATE")) return in;
    size_t targetAt = NextSolid(in, c.first + 1);
    if (targetAt >= in.size()) return in;
    c.target = in[targetAt].text;
    FindUpdateClauses(in, targetAt, c);
    if (c.set == in.size()) return in;
    size_t setEnd = std::min(c.from, c.where);
    std::vector<Token> setList = BareSetList(in, c.set, setEnd);
    std::vector<Token> out(in.begin(), in.begin() + static_cast<long>(c.first) + 1);
    if (c.from == in.size()) {
        AppendOwnUpdateForm(in, c, setList, setEnd, out);
        return out;
    }
    size_t fromEnd = c.where;
    bool joins = FromListJoins(in, c.from, fromEnd);
    std::vector<Token> whereTokens;
    if (c.where < in.size()) whereTokens.assign(in.begin() + static_cast<long>(c.where) + 1, in.end());

    if (!joins) {
        RewriteCommaFrom(in, c, fromEnd, setList, whereTokens, out);
        return out;
    }
    if (!RewriteJoinFrom(in, c, fromEnd, setList, whereTokens, out)) return in;
    return out;
}

} // namespace data::sqlite::dialect
