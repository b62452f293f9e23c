#include "platform/data/sqlite/CallersCursor.h"

#include "platform/data/DataError.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <iterator>

namespace data::sqlite::reader {

using sql::TokenKind;

Cursor::Cursor(const std::vector<sql::Token>& tokens) : t_(tokens) {
    while (at_ < t_.size() && !t_[at_].Solid())
        ++at_;
}

size_t Cursor::Ahead(size_t k) const {
    size_t i = at_;
    for (; k > 0 && i < t_.size(); --k) {
        ++i;
        while (i < t_.size() && !t_[i].Solid())
            ++i;
    }
    return i;
}

void Cursor::Next() {
    if (AtEnd()) return;
    end_ = at_ + 1;
    at_ = Ahead(1);
}

bool Cursor::WordAt(size_t i, std::string_view word) const {
    return i < t_.size() && t_[i].kind == TokenKind::Word && t_[i].text.size() == word.size() &&
           rtl::SameText(t_[i].text, word);
}

bool Cursor::Symbol(std::string_view symbol) const {
    return !AtEnd() && t_[at_].kind == TokenKind::Symbol && t_[at_].text == symbol;
}

bool Cursor::NextIs(std::string_view symbol) const {
    const size_t i = Ahead(1);
    return i < t_.size() && t_[i].kind == TokenKind::Symbol && t_[i].text == symbol;
}

bool Cursor::Adjacent(TokenKind kind) const {
    return at_ + 1 < t_.size() && t_[at_ + 1].kind == kind;
}

void Cursor::Expect(std::string_view wordOrSymbol) {
    if (Word(wordOrSymbol) || Symbol(wordOrSymbol)) return Next();
    Fail();
}

std::string Cursor::Name() {
    if (AtEnd()) Fail();
    const sql::Token& t = Current();
    std::string name;
    if (t.kind == TokenKind::Word) {
        if (t.text[0] == '#') accepted::RefuseConstruct("The temporary table " + t.text);
        name = t.text;
    } else if (t.kind == TokenKind::QuotedName && t.text.size() >= 2) {
        if (t.text[0] == '`') accepted::RefuseConstruct("A name in backquotes (" + t.text + ")");
        name = t.text.substr(1, t.text.size() - 2);
        if (t.text[0] == '"') name = rtl::StringReplaceAll(name, "\"\"", "\"");
        if (t.text[0] == '[') name = rtl::StringReplaceAll(name, "]]", "]");
        if (!name.empty() && name[0] == '#') accepted::RefuseConstruct("The temporary table " + name);
    } else {
        Fail();
    }
    Next();
    return name;
}

std::string Cursor::NameText() const {
    if (AtEnd()) return "";
    const sql::Token& t = Current();
    if (t.kind == TokenKind::QuotedName && t.text.size() >= 2)
        return t.text[0] == '[' ? rtl::StringReplaceAll(t.text.substr(1, t.text.size() - 2), "]]", "]")
                                : t.text.substr(1, t.text.size() - 2);
    return t.kind == TokenKind::Word ? t.text : "";
}

// The words that end an expression or a name where T-SQL would take them as an alias: its
// keywords, and the words the table names as refused (LIMIT, GLOB, ...).
bool Cursor::IsReserved(std::string_view word) {
    static const char* const kReserved[] = {
        "ADD",        "ALL",    "ALTER",     "AND",    "ANY",        "AS",     "ASC",    "BEGIN",   "BETWEEN",
        "BY",         "CASE",   "CHECK",     "COMMIT", "CONSTRAINT", "CREATE", "CROSS",  "DECLARE", "DEFAULT",
        "DELETE",     "DESC",   "DISTINCT",  "DROP",   "ELSE",       "END",    "ESCAPE", "EXCEPT",  "EXEC",
        "EXECUTE",    "EXISTS", "FOREIGN",   "FROM",   "FULL",       "GROUP",  "HAVING", "IN",      "INDEX",
        "INNER",      "INSERT", "INTERSECT", "IS",     "JOIN",       "KEY",    "LEFT",   "LIKE",    "NOT",
        "NULL",       "ON",     "OPTION",    "OR",     "ORDER",      "OUTER",  "OVER",   "PERCENT", "PRIMARY",
        "REFERENCES", "RIGHT",  "ROLLBACK",  "SELECT", "SET",        "TABLE",  "THEN",   "TOP",     "UNION",
        "UNIQUE",     "UPDATE", "VALUES",    "VIEW",   "WHEN",       "WHERE",  "WITH"};
    const auto same = [&](const char* w) {
        return std::string_view(w).size() == word.size() && rtl::SameText(w, word);
    };
    return std::any_of(std::begin(kReserved), std::end(kReserved), same) ||
           accepted::RefusedConstruct(word) != nullptr;
}

void Cursor::Fail() const {
    if (AtEnd()) throw EDatabaseError("Incorrect syntax near the end of the statement.", 102);
    const sql::Token& t = Current();
    if (t.kind == TokenKind::Word) RefuseHere();
    if (t.kind == TokenKind::Symbol &&
        (t.text == "||" || t.text == "==" || t.text == "<<" || t.text == ">>" || t.text == "::"))
        accepted::RefuseConstruct("The operator " + t.text);
    throw EDatabaseError("Incorrect syntax near '" + t.text.substr(0, 40) + "'.", 102);
}

void Cursor::RefuseHere() const {
    const sql::Token& t = Current();
    if (t.kind == TokenKind::Word)
        if (const char* name = accepted::RefusedConstruct(t.text)) accepted::RefuseConstruct(name);
    throw EDatabaseError("Incorrect syntax near '" + t.text.substr(0, 40) + "'.", 102);
}

void Cursor::CheckObjectName(const std::string& schema, const std::string& name, Statement::Kind kind) {
    const bool otherSchema = !schema.empty() && !rtl::SameText(schema, "dbo");
    // The engine's own tables, and the one that keeps the last number of each IDENTITY column
    // (CallersTables.h), which a caller's write would make numbers come again.
    const bool sqlites = name.size() >= 7 && rtl::SameText(name.substr(0, 7), "sqlite_");
    const bool engines = sqlites || rtl::SameText(name, "kl_identity");
    if (!otherSchema && !engines) return;
    const std::string written = schema.empty() ? name : schema + "." + name;
    const bool create = kind == Statement::Kind::CreateTable || kind == Statement::Kind::CreateView;
    if (create && !otherSchema)
        throw EDatabaseError("The name '" + name + "' is not run by the embedded database engine: it keeps " +
                             (sqlites ? "the names that start with sqlite_" : "that name") +
                             " for its own tables.");
    if (otherSchema && create)
        throw EDatabaseError("The specified schema name \"" + schema +
                                 "\" either does not exist or you do not have permission to use it.",
                             2760);
    if (kind == Statement::Kind::DropTable || kind == Statement::Kind::DropView)
        throw EDatabaseError("Cannot drop the " +
                                 std::string(kind == Statement::Kind::DropTable ? "table" : "view") + " '" +
                                 written + "', because it does not exist or you do not have permission.",
                             3701);
    throw EDatabaseError("Invalid object name '" + written + "'.", 208);
}

ExprPtr Cursor::Make(Expr::Kind kind, size_t begin) const {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->range.begin = begin;
    return e;
}

ExprPtr Cursor::Close(ExprPtr e) const {
    e->range.end = end_;
    return e;
}

std::string Cursor::Joined(size_t from, size_t to) const {
    std::string out;
    for (size_t i = from; i < to && i < t_.size(); ++i)
        out += t_[i].text;
    return out;
}

void NestedTooDeeply() {
    throw EDatabaseError(
        "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up "
        "into smaller queries.",
        191);
}

Deeper::Deeper(Cursor& cursor, size_t levels) : cursor_(cursor) {
    for (size_t i = 0; i < levels; ++i)
        More();
}

void Deeper::More() {
    if (cursor_.depth_ >= kMaxReadDepth) NestedTooDeeply();
    ++cursor_.depth_;
    ++levels_;
}

namespace {

// Refuses a text whose last string is not closed (it runs to the end of the text), as SQL Server
// refuses it, naming what follows its quote.
void CheckStringsClosed(const std::vector<sql::Token>& tokens) {
    if (tokens.empty() || tokens.back().kind != TokenKind::String) return;
    const std::string& t = tokens.back().text;
    size_t i = 1;
    while (i < t.size()) {
        if (t[i] != '\'') {
            ++i;
        } else if (i + 1 < t.size() && t[i + 1] == '\'') {
            i += 2;
        } else {
            return; // its closing quote (the lexer ends the token there)
        }
    }
    throw EDatabaseError("Unclosed quotation mark after the character string '" + t.substr(1) + "'.", 105);
}

// What SQL Server refuses in a text's tokens before it reads a statement of it: a comment left
// open, a name of no characters ([], ""), a name or a variable longer than 128 characters, and a
// parameter marker (?, :name), which is no T-SQL.
void CheckTokens(const std::vector<sql::Token>& tokens) {
    constexpr size_t kLongestName = 128;
    for (const sql::Token& t : tokens) {
        if (!sql::IsClosedComment(t)) throw EDatabaseError("Missing end comment mark '*/'.", 113);
        if (t.kind == TokenKind::Marker)
            throw EDatabaseError("Incorrect syntax near '" + t.text.substr(0, 1) + "'.", 102);
        if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedName && t.kind != TokenKind::Variable)
            continue;
        const bool quoted = t.kind == TokenKind::QuotedName && t.text.size() >= 2;
        const std::string_view name = quoted ? std::string_view(t.text).substr(1, t.text.size() - 2) : t.text;
        if (quoted && name.empty())
            throw EDatabaseError(
                "An object or column name is missing or empty. For SELECT INTO statements, verify "
                "each column has a name. For other statements, look for empty alias names. "
                "Aliases defined as \"\" or [] are not allowed. Change the alias to a valid name.",
                1038);
        if (rtl::CharCount(name) > kLongestName)
            throw EDatabaseError("The identifier that starts with '" + rtl::LeftChars(name, kLongestName) +
                                     "' is too long. Maximum length is 128.",
                                 103);
    }
}

} // namespace

Read ReadCallersText(std::string_view text) {
    Read read;
    read.tokens = sql::Tokenize(text);
    CheckStringsClosed(read.tokens);
    CheckTokens(read.tokens);
    Cursor cursor(read.tokens);
    read.statements = cursor.Statements();
    CheckConditions(read);
    return read;
}

std::string EngineName(std::string_view name) {
    if (name.find(']') == std::string_view::npos) return "[" + std::string(name) + "]";
    return "`" + rtl::StringReplaceAll(std::string(name), "`", "``") + "`";
}

std::string TextOf(const Read& read, TokenRange range) {
    std::string out;
    for (size_t i = range.begin; i < range.end && i < read.tokens.size(); ++i)
        out += read.tokens[i].text;
    return out;
}

} // namespace data::sqlite::reader
