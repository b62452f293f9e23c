#pragma once
// The pieces the dialect's files share (Dialect.h is its interface): its tokens and the ways it
// reads them, and each family's rewrite of a statement's tokens, which TranslateStatement applies in
// turn (Dialect.cpp): the operators "+", "/" and "%" (DialectOperators.cpp), conversions, ISNULL,
// ROUND, hints and the other token rewrites (DialectConversions.cpp), TOP and UPDATE ... FROM
// (DialectUpdateFrom.cpp). A caller's statements (DialectCallers.cpp), the values a write stores
// (DialectStored.cpp) and batches (DialectBatches.cpp) read the same tokens.
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace data::sqlite::dialect {

struct Token {
    enum class Kind { Space, Word, String, QIdent, Number, Param, Variable, Symbol } kind;
    std::string text;
};

// The dialect's tokens are the SQL lexer's (SqlLexer.h), with white space and comments each
// reduced to one blank.
std::vector<Token> Tokenize(std::string_view s);

std::string Join(const std::vector<Token>& tokens, size_t from = 0, size_t to = SIZE_MAX);

// Whether a token is the word (in any letters) or the symbol: its length is compared first, as
// most tokens differ in it.
inline bool IsWord(const Token& t, std::string_view word) {
    return t.kind == Token::Kind::Word && t.text.size() == word.size() && rtl::SameText(t.text, word);
}
template <size_t N> bool IsSym(const Token& t, const char (&sym)[N]) {
    return t.kind == Token::Kind::Symbol && t.text.size() == N - 1 &&
           std::memcmp(t.text.data(), sym, N - 1) == 0;
}

// Index of the next non-space token at or after i (tokens.size() when none).
inline size_t NextSolid(const std::vector<Token>& t, size_t i) {
    while (i < t.size() && t[i].kind == Token::Kind::Space)
        ++i;
    return i;
}

// For each "(" the index of the ")" that closes it (tokens.size() when none), found in one pass,
// so that every rewriting reads each token a bounded number of times.
std::vector<size_t> MatchParens(const std::vector<Token>& t);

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

// A text as an SQL literal.
std::string Literal(const std::string& text);

// Whether a token is a name, bare or quoted.
bool IsName(const Token& t);
// A name without the quotes around it ("a""b" is a"b).
std::string Unquoted(const std::string& name);

// Words that end an operand of an arithmetic operator: operators of a lower precedence than "+"
// and the keywords around expressions. A word of them followed by "(" is a function's name when
// it is one of SQL Server's functions (LEFT, RIGHT, REPLACE, ISNULL).
bool EndsOperand(const std::vector<Token>& t, size_t i);

// The rewrites of a statement's tokens, in the order TranslateTokens applies them.
std::vector<Token> RewriteOperators(std::vector<Token> in);
std::vector<Token> RewriteTokens(const std::vector<Token>& in);
std::vector<Token> RewriteTop(const std::vector<Token>& in);
std::vector<Token> RewriteUpdateFrom(const std::vector<Token>& in);

// A statement's tokens translated, each table variable of tableVars (in lower case) quoted as the
// name of the table that stands for it.
std::string TranslateTokens(std::vector<Token> tokens, const std::set<std::string>& tableVars);

} // namespace data::sqlite::dialect
