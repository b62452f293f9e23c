#include "platform/data/sqlite/DialectTokens.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlLexer.h"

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

// Parentheses deeper than this are refused before any rewriting, as SQL Server refuses them.
constexpr size_t kMaxNesting = 1000;

} // namespace

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<sql::Token> tokens = sql::Tokenize(s);
    std::vector<Token> out;
    out.reserve(tokens.size());
    for (sql::Token& t : tokens) {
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

std::string Join(const std::vector<Token>& tokens, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < tokens.size() && i < to; ++i)
        out += tokens[i].text;
    return out;
}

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

bool IsName(const Token& t) {
    return t.kind == Token::Kind::Word || t.kind == Token::Kind::QIdent;
}

std::string Unquoted(const std::string& name) {
    if (name.size() < 2) return name;
    const char open = name.front();
    const char close = open == '[' ? ']' : open;
    if ((open != '"' && open != '[' && open != '`') || name.back() != close) return name;
    std::string out;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        out += name[i];
        if (name[i] == close && i + 2 < name.size() && name[i + 1] == close) ++i;
    }
    return out;
}

std::string Literal(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

} // namespace data::sqlite::dialect
