#pragma once
// The reader of a caller's text at work (CallersReader.h, whose functions CallersCursor.cpp
// defines): a cursor over the text's tokens that reads, by recursive descent, statements
// (CallersCursorStatements.cpp), queries (CallersCursorQueries.cpp) and expressions
// (CallersCursorExpressions.cpp). Internal to the reader.
#include "platform/data/SqlLexer.h"
#include "platform/data/sqlite/CallersReader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace data::sqlite::reader {

class Cursor {
public:
    explicit Cursor(const std::vector<sql::Token>& tokens);

    // The statements of the text, to its end.
    std::vector<Statement> Statements();

    // Expressions, by precedence from the loosest.
    ExprPtr Expression();
    ExprPtr AndChain();
    ExprPtr NotChain();
    ExprPtr Predicate();
    ExprPtr InList(ExprPtr left, bool negated);
    ExprPtr Additive();
    ExprPtr Multiplicative();
    ExprPtr Unary();
    ExprPtr Primary();
    ExprPtr TextLiteral(size_t begin, bool national);
    ExprPtr Parenthesised();
    ExprPtr NameOrCall();
    ExprPtr Call(size_t begin, const std::vector<std::string>& parts);
    std::unique_ptr<Expr::Over> Over();
    void FrameBound(bool range, bool start);
    ExprPtr Case();
    ExprPtr Cast();
    ExprPtr Convert();
    TypeName Type(bool conversion);
    void CheckSize(TypeName& type, const std::string& column = "");
    int Whole();

    // Queries.
    bool StartsQuery() const;
    QueryPtr QueryExpression();
    void With(Query& query);
    SelectCore Core();
    void SelectList(SelectCore& core);
    void Top(ExprPtr& top, bool select);
    std::vector<TableRefPtr> FromList();
    TableRefPtr TableSource();
    TableRefPtr TablePrimary();
    void TableAlias(TableRef& table);
    void Hints();
    void OrderBy(std::vector<ExprPtr>& order, std::vector<bool>& descending);
    void Option(TokenRange& option);
    std::vector<std::string> NameList();

    // Statements.
    Statement OneStatement();
    void Insert(Statement& s);
    void Update(Statement& s);
    void Delete(Statement& s);
    void Declare(Statement& s);
    void Set(Statement& s);
    void Exec(Statement& s);
    void Create(Statement& s);
    void Alter(Statement& s);
    void Drop(Statement& s);
    void Transaction(Statement& s);
    void Definitions(Statement& s, bool parenthesised);
    void Identity(ColumnDefinition& column);
    void FromAndWhere(Statement& s);
    void AssignedValue(Statement::Assignment& a, Statement& s);
    ExprPtr WrittenValue();
    ExprPtr Chain(Expr::Kind kind, std::string_view word, ExprPtr (Cursor::*operand)());
    ExprPtr Operators(const std::vector<std::string_view>& operators, ExprPtr (Cursor::*operand)());
    void TableName(Statement& s);
    // Refuses, as SQL Server does, a table or view of a schema other than dbo (SQLite's main, aux and
    // temp among them) and one of the engine's own tables (sqlite_master, ...), which the database
    // has not: named by a statement of that kind (a SELECT's for one read).
    static void CheckObjectName(const std::string& schema, const std::string& name, Statement::Kind kind);
    bool StatementEnds() const;
    void SkipBalanced();

private:
    friend class Deeper;

    // The token the cursor stands on (a solid one) and the moves over the solid tokens.
    bool AtEnd() const { return at_ >= t_.size(); }
    const sql::Token& Current() const { return t_[at_]; }
    size_t Ahead(size_t k) const;
    void Next();
    bool Word(std::string_view word) const { return WordAt(at_, word); }
    bool WordAt(size_t i, std::string_view word) const;
    bool WordAhead(size_t k, std::string_view word) const { return WordAt(Ahead(k), word); }
    bool Symbol(std::string_view symbol) const;
    bool NextIs(std::string_view symbol) const;
    bool Adjacent(sql::TokenKind kind) const;
    void Expect(std::string_view wordOrSymbol);
    // A name: a word, or a name in brackets or double quotes, without its quotes.
    std::string Name();
    // The name the cursor stands on, without its quotes, not read.
    std::string NameText() const;
    static bool IsReserved(std::string_view word);
    // Refuses the text where the cursor stands: the construct it names (Accepted.h), or SQL
    // Server's syntax error near the token.
    [[noreturn]] void Fail() const;
    [[noreturn]] void RefuseHere() const;

    ExprPtr Make(Expr::Kind kind, size_t begin) const;
    ExprPtr Close(ExprPtr e) const;
    std::string Joined(size_t from, size_t to) const;

    const std::vector<sql::Token>& t_;
    size_t at_ = 0;  // the token the cursor stands on
    size_t end_ = 0; // past the last token read
    size_t depth_ = 0;
};

// Refuses, as SQL Server does, a condition where a value stands (SELECT 1 = 1, SELECT EXISTS (...))
// and a value where a condition stands (WHERE column, WHERE NOT 0), in the statements read
// (CallersCursorConditions.cpp).
void CheckConditions(const Read& read);

// SQL Server's refusal of a statement nested too deeply.
[[noreturn]] void NestedTooDeeply();

// Levels deeper in the nesting of the text (one, or `levels`, and one more at each More), refused
// past kMaxReadDepth, for as long as it lives.
class Deeper {
public:
    explicit Deeper(Cursor& cursor, size_t levels = 1);
    ~Deeper() { cursor_.depth_ -= levels_; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;
    void More();

private:
    Cursor& cursor_;
    size_t levels_ = 0;
};

} // namespace data::sqlite::reader
