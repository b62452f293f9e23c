#include "platform/data/sqlite/Dialect.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlLexer.h"
#include "platform/data/sqlite/SqliteFunctions.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <set>

namespace data::sqlite {

namespace {

struct Token {
    enum class Kind { Space, Word, String, QIdent, Number, Param, Variable, Symbol } kind;
    std::string text;
};

// The dialect's tokens are the SQL lexer's (SqlLexer.h), with white space and comments each
// reduced to one blank.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    for (sql::Token& t : sql::Tokenize(s)) {
        switch (t.kind) {
        case sql::TokenKind::Space:
        case sql::TokenKind::Comment:
            out.push_back({Token::Kind::Space, " "});
            break;
        case sql::TokenKind::String:
            out.push_back({Token::Kind::String, std::move(t.text)});
            break;
        case sql::TokenKind::QuotedName:
            out.push_back({Token::Kind::QIdent, std::move(t.text)});
            break;
        case sql::TokenKind::Number:
            out.push_back({Token::Kind::Number, std::move(t.text)});
            break;
        case sql::TokenKind::Marker:
            out.push_back({Token::Kind::Param, std::move(t.text)});
            break;
        case sql::TokenKind::Variable:
            out.push_back({Token::Kind::Variable, std::move(t.text)});
            break;
        case sql::TokenKind::Word:
            out.push_back({Token::Kind::Word, std::move(t.text)});
            break;
        case sql::TokenKind::Symbol:
            out.push_back({Token::Kind::Symbol, std::move(t.text)});
            break;
        }
    }
    return out;
}

std::string Join(const std::vector<Token>& tokens, size_t from = 0, size_t to = SIZE_MAX) {
    std::string out;
    for (size_t i = from; i < tokens.size() && i < to; ++i)
        out += tokens[i].text;
    return out;
}

bool IsWord(const Token& t, const char* word) {
    return t.kind == Token::Kind::Word && rtl::SameText(t.text, word);
}
bool IsSym(const Token& t, const char* sym) {
    return t.kind == Token::Kind::Symbol && t.text == sym;
}

// Index of the next non-space token at or after i (tokens.size() when none).
size_t NextSolid(const std::vector<Token>& t, size_t i) {
    while (i < t.size() && t[i].kind == Token::Kind::Space)
        ++i;
    return i;
}

// Parentheses deeper than this are refused before any rewriting, as SQL Server refuses them.
constexpr size_t kMaxNesting = 1000;

// For each "(" the index of the ")" that closes it (tokens.size() when none), found in one pass,
// so that every rewriting below reads each token a bounded number of times.
std::vector<size_t> MatchParens(const std::vector<Token>& t) {
    std::vector<size_t> match(t.size(), t.size());
    std::vector<size_t> open;
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsSym(t[i], "(")) {
            if (open.size() >= kMaxNesting)
                throw EDatabaseError(
                    "Some part of your SQL statement is nested too deeply. Rewrite the query "
                    "or break it up into smaller queries.",
                    191);
            open.push_back(i);
        } else if (IsSym(t[i], ")") && !open.empty()) {
            match[open.back()] = i;
            open.pop_back();
        }
    }
    return match;
}

// The first token in [from, to) outside the parentheses of the range that satisfies found,
// stepping over each parenthesised group whole (to when none).
template <class Found>
size_t FindAtTopLevel(const std::vector<Token>& t, const std::vector<size_t>& match, size_t from, size_t to,
                      Found found) {
    for (size_t k = from; k < to; ++k) {
        if (IsSym(t[k], "(")) {
            k = match[k];
            if (k >= to) return to;
            continue;
        }
        if (found(t[k])) return k;
    }
    return to;
}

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
bool IsDateType(const std::string& typeName) {
    return typeName == "DATETIME" || typeName == "SMALLDATETIME" || typeName == "DATE" ||
           typeName == "DATETIME2";
}

// Token-level rewrites that do not depend on the statement's shape. One pass over the tokens: a
// rewritten CAST writes its new head, its expression is rewritten in the same pass, and its new
// tail is written when the pass reaches the CAST's "AS".
std::vector<Token> RewriteTokens(const std::vector<Token>& in) {
    const std::vector<size_t> match = MatchParens(in);
    struct OpenCast {
        size_t as;    // the CAST's AS
        size_t close; // its ")"
        const char* tail;
    };
    std::vector<OpenCast> casts; // innermost last
    std::vector<Token> out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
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
                out.push_back({Token::Kind::Word, "ifnull"});
                continue;
            }
            if (call && (rtl::SameText(t.text, "LEFT") || rtl::SameText(t.text, "RIGHT"))) {
                out.push_back({Token::Kind::Word, "kl_" + rtl::LowerCase(t.text)});
                continue;
            }
            if (call && rtl::SameText(t.text, "SCOPE_IDENTITY")) {
                out.push_back({Token::Kind::Word, "last_insert_rowid"});
                continue;
            }
            if (call && rtl::SameText(t.text, "CONVERT")) {
                // CONVERT(type, expr[, style]) -> kl_convert('type', expr[, style])
                size_t close = match[p];
                size_t comma =
                    FindAtTopLevel(in, match, p + 1, close, [](const Token& k) { return IsSym(k, ","); });
                if (comma < close) {
                    std::string type = rtl::Trim(Join(in, p + 1, comma));
                    out.push_back({Token::Kind::Word, "kl_convert"});
                    out.push_back({Token::Kind::Symbol, "("});
                    out.push_back({Token::Kind::String, "'" + type + "'"});
                    i = comma - 1; // the comma is copied next
                    continue;
                }
            }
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
            if (call && rtl::SameText(t.text, "CAST")) {
                // CAST(expr AS datetime) -> kl_datetime(expr); CAST(expr AS varchar(n)) -> CAST(expr AS TEXT)
                const size_t close = match[p];
                // The last AS outside the expression's parentheses.
                size_t as = close;
                for (size_t k = p + 1; k < close;) {
                    k = FindAtTopLevel(in, match, k, close, [](const Token& w) { return IsWord(w, "AS"); });
                    if (k < close) as = k++;
                }
                if (as < close) {
                    size_t type = NextSolid(in, as + 1);
                    std::string typeName = type < close ? rtl::UpperCase(in[type].text) : "";
                    const char* head = IsDateType(typeName)        ? "kl_datetime("
                                       : IsCharacterType(typeName) ? "CAST("
                                                                   : nullptr;
                    if (head) {
                        out.push_back({Token::Kind::Word, head});
                        casts.push_back({as, close, IsDateType(typeName) ? ")" : " AS TEXT)"});
                        i = NextSolid(in, p + 1) - 1; // the expression is rewritten next
                        continue;
                    }
                }
            }
        }
        out.push_back(t);
    }
    return out;
}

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

bool StartsStatement(const Token& t) {
    static const char* const words[] = {"DECLARE", "SET",     "INSERT", "UPDATE",   "DELETE",
                                        "EXEC",    "EXECUTE", "SELECT", "CREATE",   "DROP",
                                        "IF",      "BEGIN",   "COMMIT", "ROLLBACK", "PRINT"};
    for (const char* w : words)
        if (IsWord(t, w)) return true;
    return false;
}

} // namespace

namespace {

bool IsScalarType(const std::string& typeName) {
    static const char* const scalars[] = {
        "INT",     "INTEGER", "SMALLINT", "TINYINT",       "BIGINT",  "BIT",      "FLOAT", "REAL",
        "DECIMAL", "NUMERIC", "MONEY",    "SMALLMONEY",    "VARCHAR", "NVARCHAR", "CHAR",  "NCHAR",
        "TEXT",    "NTEXT",   "DATETIME", "SMALLDATETIME", "DATE",    "SYSNAME"};
    std::string base = rtl::UpperCase(rtl::Trim(typeName.substr(0, typeName.find('('))));
    for (const char* t : scalars)
        if (base == t) return true;
    return false;
}

std::string TranslateTokens(std::vector<Token> tokens, const std::set<std::string>& tableVars) {
    if (!tableVars.empty())
        for (auto& t : tokens)
            if (t.kind == Token::Kind::Variable && tableVars.count(rtl::LowerCase(t.text)))
                t = {Token::Kind::QIdent, "\"" + t.text + "\""};
    tokens = RewriteTokens(tokens);
    tokens = RewriteTop(tokens);
    tokens = RewriteUpdateFrom(tokens);
    return rtl::Trim(Join(tokens));
}

} // namespace

bool IsTableVariableType(const std::string& typeName) {
    return !IsScalarType(typeName);
}

std::string TranslateStatement(std::string_view tsql) {
    std::vector<Token> tokens = Tokenize(tsql);
    tokens = RewriteTokens(tokens);
    tokens = RewriteTop(tokens);
    tokens = RewriteUpdateFrom(tokens);
    return rtl::Trim(Join(tokens));
}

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

} // namespace

std::string WithCodeCollation(std::string_view sqliteText) {
    std::vector<Token> tokens = Tokenize(sqliteText);
    const size_t first = NextSolid(tokens, 0);
    static const char* const heads[] = {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "REPLACE", "VALUES"};
    if (first >= tokens.size() || std::none_of(std::begin(heads), std::end(heads),
                                               [&](const char* w) { return IsWord(tokens[first], w); }))
        return std::string(sqliteText);
    std::string out;
    const Token* before = nullptr; // the last token that is not white space
    for (const Token& t : tokens) {
        out += t.text;
        if (t.kind == Token::Kind::String && before != nullptr && ValueFollows(*before))
            out += std::string(" COLLATE ") + kCodeCollation;
        if (t.kind != Token::Kind::Space) before = &t;
    }
    return out;
}

bool IsBatch(std::string_view tsql) {
    const std::vector<Token> tokens = Tokenize(tsql);
    const size_t first = NextSolid(tokens, 0);
    if (first < tokens.size() && (IsWord(tokens[first], "DECLARE") || IsWord(tokens[first], "SET") ||
                                  IsWord(tokens[first], "EXEC") || IsWord(tokens[first], "EXECUTE")))
        return true;
    for (size_t i = first; i < tokens.size(); ++i)
        if (IsSym(tokens[i], ";") && NextSolid(tokens, i + 1) < tokens.size()) return true;
    return false;
}

namespace {

// The token ranges of the batch's statements. Statement boundaries at depth 0: ";" and the words
// that start a statement, except SET inside UPDATE, SELECT inside INSERT ... SELECT or after UNION.
std::vector<std::pair<size_t, size_t>> StatementRanges(const std::vector<Token>& tokens) {
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t start = NextSolid(tokens, 0);
    int depth = 0;
    std::string head; // first word of the current statement
    bool insertHasSource = false;
    const Token* prevSolid = nullptr;
    for (size_t i = start; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Kind::Space) continue;
        if (IsSym(t, "(")) ++depth;
        if (IsSym(t, ")")) --depth;
        bool boundary = false;
        if (depth == 0 && IsSym(t, ";")) {
            if (i > start) ranges.push_back({start, i});
            start = NextSolid(tokens, i + 1);
            head.clear();
            prevSolid = nullptr;
            insertHasSource = false;
            continue;
        }
        if (depth == 0 && i > start && StartsStatement(t)) {
            boundary = true;
            std::string h = rtl::UpperCase(head);
            if (IsWord(t, "SET") && h == "UPDATE") boundary = false;
            if (IsWord(t, "SELECT")) {
                if (h == "INSERT" && !insertHasSource) boundary = false;
                if (prevSolid && (IsWord(*prevSolid, "UNION") || IsWord(*prevSolid, "ALL") ||
                                  IsWord(*prevSolid, "EXCEPT") || IsWord(*prevSolid, "INTERSECT")))
                    boundary = false;
            }
            if ((IsWord(t, "INSERT") || IsWord(t, "UPDATE") || IsWord(t, "DELETE")) && h == "CREATE")
                boundary = false;
        }
        if (boundary) {
            ranges.push_back({start, i});
            start = i;
            head.clear();
            insertHasSource = false;
        }
        if (head.empty() && t.kind == Token::Kind::Word) head = t.text;
        if (depth == 0 && rtl::SameText(head, "INSERT") && (IsWord(t, "VALUES") || IsWord(t, "SELECT")) &&
            !(i == start))
            insertHasSource = true;
        prevSolid = &t;
    }
    if (start < tokens.size()) ranges.push_back({start, tokens.size()});

    return ranges;
}

// The variables of table types the batch declares (DECLARE @a Type, @b Type), in lower case.
std::set<std::string> TableVariables(const std::vector<Token>& tokens,
                                     const std::vector<std::pair<size_t, size_t>>& ranges) {
    std::set<std::string> tableVars;
    for (auto [b, e] : ranges) {
        size_t f = NextSolid(tokens, b);
        if (f >= e || !IsWord(tokens[f], "DECLARE")) continue;
        // DECLARE @a Type, @b Type: the variables of table types.
        int dd = 0;
        bool expectVar = true;
        for (size_t i = f + 1; i < e; ++i) {
            const Token& t = tokens[i];
            if (IsSym(t, "(")) ++dd;
            if (IsSym(t, ")")) --dd;
            if (dd == 0 && IsSym(t, ",")) expectVar = true;
            if (expectVar && t.kind == Token::Kind::Variable) {
                size_t ty = NextSolid(tokens, i + 1);
                if (ty < e && IsWord(tokens[ty], "AS")) ty = NextSolid(tokens, ty + 1);
                if (ty < e && !IsScalarType(tokens[ty].text)) tableVars.insert(rtl::LowerCase(t.text));
                expectVar = false;
            }
        }
    }
    return tableVars;
}

// Appends one Declare item per variable of the DECLARE statement st whose DECLARE is at f.
void AppendDeclareItems(const std::vector<Token>& st, size_t f, std::vector<BatchItem>& items) {
    size_t i = f + 1;
    while (true) {
        i = NextSolid(st, i);
        if (i >= st.size()) break;
        if (st[i].kind != Token::Kind::Variable)
            throw EDatabaseError("Incorrect syntax near 'DECLARE'.", 102);
        BatchItem d;
        d.kind = BatchItem::Kind::Declare;
        d.variable = st[i].text;
        size_t ty = NextSolid(st, i + 1);
        if (ty < st.size() && IsWord(st[ty], "AS")) ty = NextSolid(st, ty + 1);
        size_t k = ty;
        int dd = 0;
        for (; k < st.size(); ++k) {
            if (IsSym(st[k], "(")) ++dd;
            if (IsSym(st[k], ")")) --dd;
            if (dd == 0 && IsSym(st[k], ",")) break;
        }
        d.typeName = rtl::Trim(Join(st, ty, k));
        items.push_back(d);
        if (k >= st.size()) break;
        i = k + 1;
    }
}

// A SET statement st whose SET is at f: an option (SET NOCOUNT ON) or an assignment SET @v = expr,
// which becomes SELECT expr AS "@v" (the backend assigns it). False for any other form.
bool SetItem(const std::vector<Token>& st, size_t f, const std::set<std::string>& tableVars,
             BatchItem& item) {
    size_t n = NextSolid(st, f + 1);
    if (n < st.size() && st[n].kind == Token::Kind::Word) {
        item.kind = BatchItem::Kind::SetOption;
        item.text = Join(st);
        return true;
    }
    if (n < st.size() && st[n].kind == Token::Kind::Variable) {
        size_t eq = NextSolid(st, n + 1);
        if (eq < st.size() && IsSym(st[eq], "=")) {
            std::vector<Token> expr(st.begin() + static_cast<long>(eq) + 1, st.end());
            item.kind = BatchItem::Kind::Sql;
            item.variable = st[n].text;
            item.text = "SELECT " + TranslateTokens(expr, tableVars) + " AS \"" + st[n].text + "\"";
            return true;
        }
    }
    return false;
}

// The Exec item of an EXEC statement st whose EXEC is at f: the procedure's name without owner or
// brackets, and each argument translated.
BatchItem ExecItem(const std::vector<Token>& st, size_t f) {
    BatchItem item;
    item.kind = BatchItem::Kind::Exec;
    size_t n = NextSolid(st, f + 1);
    size_t k = n;
    std::string name;
    while (k < st.size() &&
           (st[k].kind == Token::Kind::Word || st[k].kind == Token::Kind::QIdent || IsSym(st[k], "."))) {
        name += st[k].text;
        ++k;
    }
    if (name.empty()) throw EDatabaseError("Incorrect syntax near 'EXEC'.", 102);
    size_t dot = name.rfind('.');
    item.procedure = dot == std::string::npos ? name : name.substr(dot + 1);
    if (item.procedure.size() >= 2 && item.procedure.front() == '[')
        item.procedure = item.procedure.substr(1, item.procedure.size() - 2);
    size_t argStart = k;
    int dd = 0;
    for (size_t a = k; a <= st.size(); ++a) {
        if (a < st.size()) {
            if (IsSym(st[a], "(")) ++dd;
            if (IsSym(st[a], ")")) --dd;
        }
        if (a == st.size() || (dd == 0 && IsSym(st[a], ","))) {
            std::string arg = rtl::Trim(Join(st, argStart, a));
            if (!arg.empty()) item.arguments.push_back(TranslateStatement(arg));
            argStart = a + 1;
        }
    }
    return item;
}

} // namespace

std::vector<BatchItem> SplitBatch(std::string_view tsql) {
    std::vector<Token> tokens = Tokenize(tsql);
    std::vector<std::pair<size_t, size_t>> ranges = StatementRanges(tokens);
    std::set<std::string> tableVars = TableVariables(tokens, ranges);
    std::vector<BatchItem> items;
    for (auto [b, e] : ranges) {
        std::vector<Token> st(tokens.begin() + static_cast<long>(b), tokens.begin() + static_cast<long>(e));
        size_t f = NextSolid(st, 0);
        if (f >= st.size()) continue;
        BatchItem item;
        if (IsWord(st[f], "DECLARE")) {
            AppendDeclareItems(st, f, items);
            continue;
        }
        if (IsWord(st[f], "SET") && SetItem(st, f, tableVars, item)) {
            items.push_back(item);
            continue;
        }
        if (IsWord(st[f], "EXEC") || IsWord(st[f], "EXECUTE")) {
            items.push_back(ExecItem(st, f));
            continue;
        }
        item.kind = BatchItem::Kind::Sql;
        item.text = TranslateTokens(st, tableVars);
        items.push_back(item);
    }
    return items;
}

} // namespace data::sqlite
