#include "platform/data/sqlite/CallersReader.h"

#include "platform/data/sqlite/CallersCursor.h"

namespace data::sqlite::reader {

Read ReadCallersText(std::string_view text) {
    Read read;
    read.tokens = sql::Tokenize(text);
    Cursor cursor(read.tokens);
    read.statements = cursor.Statements();
    return read;
}

std::string TextOf(const Read& read, TokenRange range) {
    std::string out;
    for (size_t i = range.begin; i < range.end && i < read.tokens.size(); ++i)
        out += read.tokens[i].text;
    return out;
}

} // namespace data::sqlite::reader
