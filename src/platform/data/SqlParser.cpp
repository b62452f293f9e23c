#include "platform/data/SqlParser.h"

#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>

namespace data {

namespace {

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Length of the quoted or commented run starting at i (0 when none starts there).
size_t SkipQuoted(std::string_view s, size_t i) {
    char c = s[i];
    if (c == '\'' || c == '"' || c == '[') {
        char close = c == '[' ? ']' : c;
        size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == close) {
                if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return s.size() - i;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        size_t j = s.find('\n', i);
        return (j == std::string_view::npos ? s.size() : j) - i;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        size_t j = s.find("*/", i + 2);
        return (j == std::string_view::npos ? s.size() : j + 2) - i;
    }
    return 0;
}

} // namespace

ParsedSql ParseSql(std::string_view s) {
    ParsedSql out;
    out.positional.reserve(s.size());
    out.numbered.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (size_t n = SkipQuoted(s, i)) {
            out.positional.append(s.substr(i, n));
            out.numbered.append(s.substr(i, n));
            i += n;
            continue;
        }
        char c = s[i];
        if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out.positional.append("::");
            out.numbered.append("::");
            i += 2;
            continue;
        }
        if (c == '@') {
            // T-SQL variable or @@function: copied as it stands.
            size_t j = i + 1;
            while (j < s.size() && (IsNameChar(s[j]) || s[j] == '@'))
                ++j;
            out.positional.append(s.substr(i, j - i));
            out.numbered.append(s.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && IsNameStart(s[i + 1])) {
            size_t j = i + 1;
            while (j < s.size() && IsNameChar(s[j]))
                ++j;
            std::string name(s.substr(i + 1, j - i - 1));
            out.markers.push_back(name);
            auto it = std::find_if(out.names.begin(), out.names.end(),
                                   [&](const std::string& n) { return rtl::SameText(n, name); });
            size_t number = static_cast<size_t>(it - out.names.begin()) + 1;
            if (it == out.names.end()) out.names.push_back(name);
            out.positional.push_back('?');
            out.numbered += "?" + std::to_string(number);
            i = j;
            continue;
        }
        out.positional.push_back(c);
        out.numbered.push_back(c);
        ++i;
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
