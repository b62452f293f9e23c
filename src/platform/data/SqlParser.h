#pragma once
// Scanning of SQL texts for ":name" parameter markers, with the SQL lexer (SqlLexer.h): quoted
// texts ('...'), quoted identifiers ("..." and [...]), comments (-- and /* */), "::" and T-SQL
// variables (@name) are skipped.
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct ParsedSql {
    // The text with every marker replaced by "?".
    std::string positional;
    // The text with every marker replaced by "?N", N the 1-based position of
    // its name in names (a repeated name takes the same number).
    std::string numbered;
    // Parameter name of each marker, in order (a name repeats when the text repeats it).
    std::vector<std::string> markers;
    // Distinct names in order of first appearance.
    std::vector<std::string> names;
};

ParsedSql ParseSql(std::string_view text);

// A stored-procedure call text "{:RETURN_VALUE = CALL name (:p1, :p2)}" or
// "{CALL name (:p1)}", also with "?" markers.
struct ProcedureCallText {
    std::string procedure;
    bool hasResult = false;
    std::string resultName;             // "RETURN_VALUE"
    std::vector<std::string> arguments; // parameter names in order ("" for "?")
};
// False when the text is not a call escape.
bool ParseProcedureCall(std::string_view text, ProcedureCallText& out);

} // namespace data
