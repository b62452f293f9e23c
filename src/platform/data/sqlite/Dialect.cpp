#include "platform/data/sqlite/Dialect.h"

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

std::string TranslateTokens(std::vector<Token> tokens, const std::set<std::string>& tableVars) {
    if (!tableVars.empty())
        for (auto& t : tokens)
            if (t.kind == Token::Kind::Variable && tableVars.count(rtl::LowerCase(t.text)))
                t = {Token::Kind::QIdent, "\"" + t.text + "\""};
    tokens = RewriteOperators(std::move(tokens));
    tokens = RewriteTokens(tokens);
    tokens = RewriteTop(tokens);
    tokens = RewriteUpdateFrom(tokens);
    return rtl::Trim(Join(tokens));
}

} // namespace data::sqlite::dialect

namespace data::sqlite {

using namespace dialect;

std::string TranslateStatement(std::string_view tsql) {
    return TranslateTokens(Tokenize(tsql), {});
}

} // namespace data::sqlite
