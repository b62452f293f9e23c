#include "platform/data/SqlParser.h"

#include "platform/data/SqlLexer.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace data {

ParsedSql ParseSql(std::string_view s) {
    ParsedSql out;
    out.positional.reserve(s.size());
    out.numbered.reserve(s.size());
    for (const sql::Token& t : sql::Tokenize(s)) {
        if (t.kind != sql::TokenKind::Marker || t.text[0] != ':') {
            // Quoted texts and names, comments, "::" and T-SQL variables are copied as they stand.
            out.positional += t.text;
            out.numbered += t.text;
            continue;
        }
        std::string name = t.text.substr(1);
        out.markers.push_back(name);
        auto it = std::find_if(out.names.begin(), out.names.end(),
                               [&](const std::string& n) { return rtl::SameText(n, name); });
        size_t number = static_cast<size_t>(it - out.names.begin()) + 1;
        if (it == out.names.end()) out.names.push_back(name);
        out.positional.push_back('?');
        out.numbered += "?" + std::to_string(number);
    }
    return out;
}

bool ParseProcedureCall(std::string_view text, ProcedureCallText& out) {
    std::string t = rtl::Trim(text);
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return false;
    std::string body = rtl::Trim(std::string_view(t).substr(1, t.size() - 2));
    out = ProcedureCallText{};
    size_t eq = body.find('=');
    std::string upper = rtl::UpperCase(body);
    size_t call = upper.find("CALL");
    if (call == std::string::npos) return false;
    if (eq != std::string::npos && eq < call) {
        std::string lhs = rtl::Trim(std::string_view(body).substr(0, eq));
        out.hasResult = true;
        if (!lhs.empty() && (lhs[0] == ':' || lhs[0] == '@')) lhs.erase(0, 1);
        out.resultName = lhs == "?" ? std::string("RETURN_VALUE") : lhs;
    } else if (rtl::Trim(std::string_view(body).substr(0, call)) != "") {
        return false;
    }
    std::string rest = rtl::Trim(std::string_view(body).substr(call + 4));
    size_t open = rest.find('(');
    std::string args;
    if (open == std::string::npos) {
        out.procedure = rtl::Trim(rest);
    } else {
        out.procedure = rtl::Trim(std::string_view(rest).substr(0, open));
        size_t close = rest.rfind(')');
        if (close == std::string::npos || close < open) return false;
        args = rest.substr(open + 1, close - open - 1);
    }
    if (out.procedure.empty()) return false;
    // Arguments: ":name", "@name" or "?", separated by commas.
    size_t start = 0;
    if (!rtl::Trim(args).empty()) {
        while (true) {
            size_t comma = args.find(',', start);
            std::string a = rtl::Trim(std::string_view(args).substr(
                start, comma == std::string::npos ? std::string::npos : comma - start));
            if (a == "?") {
                out.arguments.emplace_back();
            } else if (!a.empty() && (a[0] == ':' || a[0] == '@')) {
                out.arguments.push_back(a.substr(1));
            } else {
                return false;
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return true;
}

} // namespace data
