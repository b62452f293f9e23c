#include "platform/data/sqlite/DialectTokens.h"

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

// The binary "+", "/" and "%" of a statement as SQL Server reads them: "+" joins two texts, moves a
// date by days and adds numbers, where SQLite's "+" reads texts as numbers; "/" and "%" fail on a
// divisor of zero, where SQLite's give NULL, and "%" keeps a fraction (7.5 % 2 is 1.5), where
// SQLite's takes whole numbers. Each becomes a call (kl_add, kl_divide, kl_modulo,
// SqliteArithmetic.h) of the operands the operators' precedence gives it, left to right within
// its level: "a - b + c * d / e" is "kl_add(a - b, kl_divide(c * d, e))". An operand ends at an
// operator of a lower level, a keyword around expressions, a "," or ";", the end of its
// parentheses or CASE ... END, or where a name follows it (an alias). A "+" before "=" (a
// compound assignment) is left as written. One pass over the tokens marks where each call opens,
// where its operator becomes "," and where it closes; a second writes the tokens with the marks.
// Where the calls of the operators "+", "/" and "%" open and close in a statement's tokens, found in
// one pass by precedence (RewriteOperators).
class OperatorCalls {
public:
    static constexpr size_t none = SIZE_MAX;
    // One level per open parenthesis or CASE, the statement's own at the bottom.
    struct Level {
        bool caseBlock = false;
        size_t addStart = none; // first token of the open additive chain (a + b - c)
        uint32_t addCount = 0;  // its "+"
        bool addOpen = false;   // a "+" whose right operand is not closed yet
        size_t mulStart = none; // first token of the open multiplicative chain (a * b / c)
        size_t mulKinds = 0;    // where its rewritten operators start in the calls' kinds (kinds_)
        bool divOpen = false;
        bool operand = false; // the last token ends an operand
        bool name = false;    // ... and is a name (a "(" after it is a call's)
        bool follows = false; // the next token belongs to the operand ("." or COLLATE before it)
    };

    explicit OperatorCalls(size_t n) : closes_(n + 1, 0), adds_(n + 1, 0), comma_(n, false) {}

    // Whether an operator was found to rewrite.
    bool Any() const { return any_; }
    // Ends the chains of a level at the token at (calls close before it).
    void EndMul(Level& l, size_t at) {
        if (l.divOpen) ++closes_[at];
        // The last operator's call is the outermost: it opens first. The kinds of an inner level's
        // chain, which ends first, lie after those of the chains around it.
        if (l.mulStart != none && kinds_.size() > l.mulKinds) {
            divides_.emplace_back(
                l.mulStart, std::string(kinds_.rbegin(), kinds_.rend() - static_cast<long>(l.mulKinds)));
            kinds_.resize(l.mulKinds);
        }
        l.divOpen = false;
        l.mulStart = none;
    }
    void EndAdd(Level& l, size_t at) {
        EndMul(l, at);
        if (l.addOpen) ++closes_[at];
        if (l.addStart != none) adds_[l.addStart] += l.addCount;
        l.addOpen = false;
        l.addStart = none;
        l.addCount = 0;
    }
    void StartOperand(Level& l, size_t at) {
        if (l.addStart == none) l.addStart = at;
        if (l.mulStart == none) {
            l.mulStart = at;
            l.mulKinds = kinds_.size();
        }
    }
    // A rewritten operator of the open multiplicative chain: "/" or "%".
    void MulCall(bool divide) { kinds_ += divide ? 'd' : 'm'; }
    void Boundary(Level& l, size_t at) {
        EndAdd(l, at);
        l.operand = l.name = false;
    }
    // An operator of a chain at i, after the solid token that ends before at: the call of the
    // chain's last rewritten operator closes there; this one is rewritten ("+", "/" or "%", its call
    // then open) or not ("-", "*").
    void NextOperator(bool& open, bool rewritten, size_t i, size_t at) {
        if (open) ++closes_[at];
        open = rewritten;
        if (rewritten) comma_[i] = any_ = true;
    }
    // The tokens with the calls written in: each rewritten operator becomes the comma of its call.
    std::vector<Token> Write(std::vector<Token> in) {
        const size_t n = in.size();
        std::sort(divides_.begin(), divides_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        auto division = divides_.begin();
        std::vector<Token> out;
        out.reserve(n + n / 2);
        for (size_t i = 0; i <= n; ++i) {
            for (uint32_t k = 0; k < closes_[i]; ++k)
                out.push_back({Token::Kind::Symbol, ")"});
            for (uint32_t k = 0; k < adds_[i]; ++k) {
                out.push_back({Token::Kind::Word, "kl_add"});
                out.push_back({Token::Kind::Symbol, "("});
            }
            for (; division != divides_.end() && division->first == i; ++division)
                for (const char call : division->second) {
                    out.push_back({Token::Kind::Word, call == 'd' ? "kl_divide" : "kl_modulo"});
                    out.push_back({Token::Kind::Symbol, "("});
                }
            if (i == n) continue;
            out.push_back(comma_[i] ? Token{Token::Kind::Symbol, ","} : std::move(in[i]));
        }
        return out;
    }

private:
    // By token: calls closed before it, calls opened before it (of "+", then of "/" and "%"), the
    // operator it is.
    std::vector<uint32_t> closes_, adds_;
    // The calls of "/" and "%" that open before a token (few: kept apart), 'd' or 'm' each, the
    // outermost first; the kinds of the chains still open, the innermost last.
    std::vector<std::pair<size_t, std::string>> divides_;
    std::string kinds_;
    std::vector<bool> comma_;
    bool any_ = false;
};

// Whether a statement's tokens hold a "+", "/" or "%": most statements have none, and are left as
// they are at the cost of this one look.
bool HoldsRewrittenOperator(const std::vector<Token>& in) {
    return std::any_of(in.begin(), in.end(), [](const Token& t) {
        return t.kind == Token::Kind::Symbol && t.text.size() == 1 &&
               (t.text[0] == '+' || t.text[0] == '/' || t.text[0] == '%');
    });
}

} // namespace

bool EndsOperand(const std::vector<Token>& t, size_t i) {
    // In upper case and sorted, for a binary search.
    static const char* const words[] = {
        "ALL",      "AND",        "AS",         "ASC",       "BEGIN",   "BETWEEN",   "BY",        "CHECK",
        "COMMIT",   "CONSTRAINT", "CREATE",     "CROSS",     "CURRENT", "DECLARE",   "DEFAULT",   "DELETE",
        "DESC",     "DISTINCT",   "DROP",       "ELSE",      "ESCAPE",  "EXCEPT",    "EXCLUDE",   "EXEC",
        "EXECUTE",  "EXISTS",     "FILTER",     "FOLLOWING", "FROM",    "FULL",      "GLOB",      "GROUP",
        "GROUPS",   "HAVING",     "IF",         "IN",        "INDEX",   "INNER",     "INSERT",    "INTERSECT",
        "INTO",     "IS",         "ISNULL",     "JOIN",      "KEY",     "LEFT",      "LIKE",      "LIMIT",
        "MATCH",    "NATURAL",    "NOT",        "NOTNULL",   "NULLS",   "OFFSET",    "ON",        "OR",
        "ORDER",    "OUTER",      "OVER",       "PARTITION", "PERCENT", "PRECEDING", "PRIMARY",   "PRINT",
        "RANGE",    "RECURSIVE",  "REFERENCES", "REGEXP",    "REPLACE", "RETURN",    "RETURNING", "RIGHT",
        "ROLLBACK", "ROWS",       "SELECT",     "SET",       "TABLE",   "THEN",      "TIES",      "TOP",
        "TRIGGER",  "UNBOUNDED",  "UNION",      "UNIQUE",    "UPDATE",  "USING",     "VALUES",    "VIEW",
        "WHEN",     "WHERE",      "WHILE",      "WINDOW",    "WITH"};
    const auto before = [](const char* word, const std::string& text) {
        for (size_t k = 0;; ++k) {
            const int a = static_cast<unsigned char>(word[k]);
            const int b = k < text.size() ? std::toupper(static_cast<unsigned char>(text[k])) : 0;
            if (a != b || a == 0) return a < b;
        }
    };
    const Token& w = t[i];
    if (w.kind != Token::Kind::Word) return false;
    const auto* found = std::lower_bound(std::begin(words), std::end(words), w.text, before);
    if (found == std::end(words) || !rtl::SameText(*found, w.text)) return false;
    const size_t next = NextSolid(t, i + 1);
    const bool call = next < t.size() && IsSym(t[next], "(");
    return !(call &&
             (IsWord(w, "LEFT") || IsWord(w, "RIGHT") || IsWord(w, "REPLACE") || IsWord(w, "ISNULL")));
}

std::vector<Token> RewriteOperators(std::vector<Token> in) {
    if (!HoldsRewrittenOperator(in)) return in;
    const size_t n = in.size();
    OperatorCalls calls(n);
    using Level = OperatorCalls::Level;
    std::vector<Level> levels(1);
    size_t parens = 0; // levels of parentheses open
    // Calls close right after the last token of their operand, before the blanks after it.
    size_t at = 0; // after the solid token before this one
    const auto endAdd = [&](Level& l, size_t where) { calls.EndAdd(l, where); };
    const auto endMul = [&](Level& l, size_t where) { calls.EndMul(l, where); };
    const auto boundary = [&](Level& l, size_t where) { calls.Boundary(l, where); };
    const auto startOperand = [&](Level& l, size_t where) { calls.StartOperand(l, where); };
    const auto nextOperator = [&](bool& open, bool rewritten, size_t i) {
        calls.NextOperator(open, rewritten, i, at);
    };
    for (size_t i = 0; i < n; ++i) {
        const Token& t = in[i];
        if (t.kind == Token::Kind::Space) continue;
        if (i > 0) at = i;
        while (at > 0 && in[at - 1].kind == Token::Kind::Space)
            --at;
        Level& l = levels.back();
        // N'text' is one operand (RewriteTokens drops the N).
        if (t.kind == Token::Kind::Word && (t.text == "N" || t.text == "n") && i + 1 < n &&
            in[i + 1].kind == Token::Kind::String) {
            if (l.operand) boundary(l, at);
            startOperand(l, i);
            l.operand = true;
            l.name = false;
            ++i;
            continue;
        }
        if (l.follows) {
            l.follows = false;
            l.operand = l.name = true;
            continue;
        }
        if (IsSym(t, "(")) {
            if (!(l.operand && l.name)) {
                if (l.operand) boundary(l, at);
                startOperand(l, i);
            }
            levels.emplace_back();
            ++parens;
            continue;
        }
        if (IsSym(t, ")")) {
            if (parens == 0) { // no "(" open: a stray ")"
                boundary(l, at);
                continue;
            }
            // A CASE left open inside the parentheses ends with them.
            while (levels.back().caseBlock) {
                endAdd(levels.back(), at);
                levels.pop_back();
            }
            endAdd(levels.back(), at);
            levels.pop_back();
            --parens;
            levels.back().operand = true;
            levels.back().name = false;
            continue;
        }
        if (IsWord(t, "END")) {
            if (!l.caseBlock) { // BEGIN ... END
                boundary(l, at);
                continue;
            }
            endAdd(l, at);
            levels.pop_back();
            levels.back().operand = true;
            levels.back().name = false;
            continue;
        }
        if (IsWord(t, "CASE")) {
            if (l.operand) boundary(l, at);
            startOperand(l, i);
            levels.emplace_back();
            levels.back().caseBlock = true;
            continue;
        }
        if (IsSym(t, ".") || IsWord(t, "COLLATE")) {
            l.follows = true;
            continue;
        }
        if (IsSym(t, "+") || IsSym(t, "-")) {
            if (!l.operand) { // a sign: the operand starts with it
                startOperand(l, i);
                continue;
            }
            const size_t next = NextSolid(in, i + 1);
            if (IsSym(t, "+") && next < n && IsSym(in[next], "=")) {
                boundary(l, at);
                continue;
            }
            endMul(l, at);
            if (IsSym(t, "+")) ++l.addCount;
            nextOperator(l.addOpen, IsSym(t, "+"), i);
            l.operand = l.name = false;
            continue;
        }
        if (IsSym(t, "*") || IsSym(t, "/") || IsSym(t, "%")) {
            if (!l.operand) {
                if (IsSym(t, "*")) { // SELECT *, COUNT(*), t.*
                    startOperand(l, i);
                    l.operand = true;
                    l.name = false;
                } else {
                    boundary(l, at);
                }
                continue;
            }
            if (!IsSym(t, "*")) calls.MulCall(IsSym(t, "/"));
            nextOperator(l.divOpen, !IsSym(t, "*"), i);
            l.operand = l.name = false;
            continue;
        }
        if (IsSym(t, "||")) { // binds more tightly than "*": part of the operand
            l.operand = l.name = false;
            continue;
        }
        if (IsSym(t, "~")) {
            startOperand(l, i);
            l.operand = l.name = false;
            continue;
        }
        if (t.kind == Token::Kind::Symbol || EndsOperand(in, i)) {
            boundary(l, at);
            continue;
        }
        // A name, a literal, a marker or a variable.
        if (l.operand) boundary(l, at);
        startOperand(l, i);
        l.operand = true;
        l.name = t.kind == Token::Kind::Word || t.kind == Token::Kind::QIdent;
    }
    at = n;
    while (at > 0 && in[at - 1].kind == Token::Kind::Space)
        --at;
    while (!levels.empty()) {
        endAdd(levels.back(), at);
        levels.pop_back();
    }
    return calls.Any() ? calls.Write(std::move(in)) : in;
}

} // namespace data::sqlite::dialect
