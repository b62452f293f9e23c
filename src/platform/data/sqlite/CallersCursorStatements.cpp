#include "platform/data/DataError.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/data/sqlite/CallersCursor.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <iterator>

namespace data::sqlite::reader {

using sql::TokenKind;

namespace {

// The first words of the statements (Accepted.h holds which of them are accepted with which second
// word): a statement of a batch ends where the next one starts, ';' or not.
const char* const kStatementWords[] = {"SELECT", "WITH",     "INSERT",   "UPDATE", "DELETE", "DECLARE",
                                       "SET",    "EXEC",     "EXECUTE",  "CREATE", "ALTER",  "DROP",
                                       "BEGIN",  "COMMIT",   "ROLLBACK", "MERGE",  "IF",     "WHILE",
                                       "PRINT",  "TRUNCATE", "RETURN"};

// Refuses, as SQL Server does, a column an INSERT's list or an UPDATE's SET names twice.
void CheckWrittenOnce(const std::vector<std::string>& columns) {
    for (size_t i = 0; i < columns.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (rtl::SameText(columns[i], columns[k]))
                throw EDatabaseError(
                    "The column name '" + columns[i] +
                        "' is specified more than once in the SET clause or column list of an "
                        "INSERT. A column cannot be assigned more than one value in the same "
                        "clause. Modify the clause to make sure that a column is updated only "
                        "once. If this statement updates or inserts columns into a view, column "
                        "aliasing can conceal the duplication in your code.",
                    264);
}

// Refuses, as SQL Server does, an INSERT whose column list and values (a row of VALUES, the select
// list of its query when it names its columns) differ in number.
void CheckInsertedValues(const Statement& s) {
    if (s.columns.empty()) return;
    for (const auto& row : s.values)
        if (row.size() != s.columns.size())
            throw EDatabaseError(
                std::string("There are ") + (row.size() < s.columns.size() ? "more" : "fewer") +
                    " columns in the INSERT statement than values specified in the VALUES "
                    "clause. The number of values in the VALUES clause must match the number "
                    "of columns specified in the INSERT statement.",
                row.size() < s.columns.size() ? 109 : 110);
    if (!s.query) return;
    for (const SelectCore& core : s.query->cores) {
        if (std::any_of(core.items.begin(), core.items.end(),
                        [](const SelectItem& i) { return i.expr->kind == Expr::Kind::Star; }))
            return;
        if (core.items.size() != s.columns.size())
            throw EDatabaseError(
                std::string("The select list for the INSERT statement contains ") +
                    (core.items.size() < s.columns.size() ? "fewer" : "more") +
                    " items than the insert list. The number of SELECT values must match the "
                    "number of INSERT columns.",
                core.items.size() < s.columns.size() ? 120 : 121);
    }
}

} // namespace

bool Cursor::StatementEnds() const {
    if (AtEnd() || Symbol(";")) return true;
    return std::any_of(std::begin(kStatementWords), std::end(kStatementWords),
                       [&](const char* w) { return Word(w); });
}

std::vector<Statement> Cursor::Statements() {
    std::vector<Statement> statements;
    while (!AtEnd()) {
        if (Symbol(";")) {
            Next();
            continue;
        }
        statements.push_back(OneStatement());
        if (!StatementEnds()) Fail();
    }
    return statements;
}

Statement Cursor::OneStatement() {
    Statement s;
    s.range.begin = at_;
    if (Current().kind != TokenKind::Word) Fail();
    const std::string first = rtl::UpperCase(Current().text);
    const size_t second = Ahead(1);
    const std::string secondWord =
        second < t_.size() && t_[second].kind == TokenKind::Word ? rtl::UpperCase(t_[second].text) : "";
    if (!accepted::IsAcceptedStatement(first, secondWord)) {
        if (accepted::RefusedConstruct(first) != nullptr) RefuseHere();
        if (first == "CREATE" || first == "ALTER" || first == "DROP" || first == "BEGIN")
            accepted::RefuseConstruct(first + " " + (secondWord.empty() ? "..." : secondWord));
        Fail();
    }
    if (first == "WITH") {
        // Common table expressions before a query or a write.
        Query ctes;
        With(ctes);
        s.with = std::move(ctes.with);
    }
    if (Word("SELECT")) {
        s.kind = Statement::Kind::Select;
        s.query = QueryExpression();
        s.query->with = std::move(s.with);
        s.with.clear();
        s.query->range.begin = s.range.begin;
    } else if (Word("INSERT")) {
        Insert(s);
    } else if (Word("UPDATE")) {
        Update(s);
    } else if (Word("DELETE")) {
        Delete(s);
    } else if (first == "DECLARE") {
        Declare(s);
    } else if (first == "SET") {
        Set(s);
    } else if (first == "EXEC" || first == "EXECUTE") {
        Exec(s);
    } else if (first == "CREATE") {
        Create(s);
    } else if (first == "ALTER") {
        Alter(s);
    } else if (first == "DROP") {
        Drop(s);
    } else {
        Transaction(s);
    }
    if (s.kind == Statement::Kind::Insert || s.kind == Statement::Kind::Update ||
        s.kind == Statement::Kind::Delete)
        Option(s.option);
    s.range.end = end_;
    return s;
}

// A table's name as a statement writes it (dbo.t, [t]), or a table variable.
void Cursor::TableName(Statement& s) {
    if (!AtEnd() && Current().kind == TokenKind::Variable) {
        s.table = Current().text;
        Next();
        return;
    }
    std::vector<std::string> parts{Name()};
    while (Symbol(".")) {
        Next();
        parts.push_back(Name());
    }
    if (parts.size() > 2) accepted::RefuseConstruct("A name of another database (" + parts.front() + ")");
    s.table = parts.back();
    if (parts.size() == 2) s.schema = parts.front();
    if (s.kind != Statement::Kind::DropIndex) CheckObjectName(s.schema, s.table, s.kind);
}

void Cursor::Insert(Statement& s) {
    s.kind = Statement::Kind::Insert;
    Next(); // INSERT
    if (Word("INTO")) Next();
    TableName(s);
    if (Symbol("(") && !(Ahead(1) < t_.size() && WordAt(Ahead(1), "SELECT"))) s.columns = NameList();
    if (Word("VALUES")) {
        Next();
        do {
            if (!s.values.empty()) Next(); // ,
            Expect("(");
            std::vector<ExprPtr> row;
            row.push_back(WrittenValue());
            while (Symbol(",")) {
                Next();
                row.push_back(WrittenValue());
            }
            Expect(")");
            s.values.push_back(std::move(row));
        } while (Symbol(","));
    } else if (Word("DEFAULT")) {
        Next();
        Expect("VALUES");
    } else if (StartsQuery()) {
        s.query = QueryExpression();
    } else if (Word("EXEC") || Word("EXECUTE")) {
        accepted::RefuseConstruct("INSERT ... EXEC");
    } else {
        Fail();
    }
    CheckWrittenOnce(s.columns);
    CheckInsertedValues(s);
}

void Cursor::Update(Statement& s) {
    s.kind = Statement::Kind::Update;
    Next(); // UPDATE
    if (Word("TOP")) Top(s.top, false);
    TableName(s);
    Hints();
    Expect("SET");
    do {
        if (!s.assignments.empty()) Next(); // ,
        Statement::Assignment a;
        a.range.begin = at_;
        if (!AtEnd() && Current().kind == TokenKind::Variable) {
            a.column = Current().text;
            Next();
        } else {
            a.column = Name();
            if (Symbol(".")) {
                Next();
                a.qualifier = std::move(a.column);
                a.column = Name();
            }
        }
        AssignedValue(a, s);
    } while (Symbol(","));
    std::vector<std::string> columns;
    for (const Statement::Assignment& a : s.assignments)
        if (a.column.empty() || a.column.front() != '@') columns.push_back(a.column);
    CheckWrittenOnce(columns);
    FromAndWhere(s);
}

// "= value" of an assignment (SET c = value, SET @v = value), kept with the statement's; the
// compound assignments (+= and the like) are refused.
void Cursor::AssignedValue(Statement::Assignment& a, Statement& s) {
    if (!Symbol("=")) {
        if (!AtEnd() && Current().kind == TokenKind::Symbol && NextIs("="))
            accepted::RefuseConstruct("The assignment " + Current().text + "=");
        Fail();
    }
    Next();
    a.value = WrittenValue();
    a.range.end = end_;
    s.assignments.push_back(std::move(a));
}

// A value an INSERT's row or an UPDATE's assignment writes into a column; the keyword DEFAULT in
// its place, which the engine's statements do not take, is refused by name.
ExprPtr Cursor::WrittenValue() {
    if (Word("DEFAULT")) accepted::RefuseConstruct("DEFAULT as a value written");
    return Expression();
}

// FROM and WHERE of an UPDATE or a DELETE.
void Cursor::FromAndWhere(Statement& s) {
    if (Word("FROM")) {
        Next();
        s.from = FromList();
    }
    if (Word("WHERE")) {
        Next();
        s.where = Expression();
    }
}

void Cursor::Delete(Statement& s) {
    s.kind = Statement::Kind::Delete;
    Next(); // DELETE
    if (Word("TOP")) Top(s.top, false);
    if (Word("FROM")) Next();
    TableName(s);
    Hints();
    FromAndWhere(s);
}

void Cursor::Declare(Statement& s) {
    s.kind = Statement::Kind::Declare;
    Next(); // DECLARE
    do {
        if (!s.declarations.empty()) Next(); // ,
        Statement::Declaration d;
        d.range.begin = at_;
        if (AtEnd() || Current().kind != TokenKind::Variable) Fail();
        d.variable = Current().text;
        Next();
        if (Word("AS")) Next();
        if (Word("CURSOR")) RefuseHere();
        const bool scalar =
            !AtEnd() && (accepted::FindType(NameText()) != nullptr || accepted::IsTypeNotRun(NameText()));
        // A table variable of its own columns, which the engine's batches do not make.
        if (Word("TABLE")) accepted::RefuseConstruct("DECLARE " + d.variable + " TABLE");
        if (scalar) {
            d.type = Type(false);
            CheckSize(d.type);
            if (d.type.type.base == SqlType::Base::Text || d.type.type.base == SqlType::Base::NText)
                throw EDatabaseError("The text, ntext, and image data types are invalid for local variables.",
                                     2739);
        } else {
            // A table type of the database.
            d.type.range.begin = at_;
            d.type.name = Name();
            while (Symbol(".")) {
                Next();
                d.type.name = Name();
            }
            d.type.range.end = end_;
        }
        if (Symbol("=")) {
            Next();
            d.value = Expression();
        }
        d.range.end = end_;
        s.declarations.push_back(std::move(d));
    } while (Symbol(","));
}

void Cursor::Set(Statement& s) {
    Next(); // SET
    if (!AtEnd() && Current().kind == TokenKind::Variable) {
        s.kind = Statement::Kind::SetVariable;
        Statement::Assignment a;
        a.range.begin = at_;
        a.column = Current().text;
        Next();
        AssignedValue(a, s);
        return;
    }
    // An option and its value, which the table of options judges (SetOptions.h).
    s.kind = Statement::Kind::SetOption;
    if (StatementEnds()) Fail();
    do
        Next();
    while (!StatementEnds());
}

void Cursor::Exec(Statement& s) {
    s.kind = Statement::Kind::Exec;
    Next(); // EXEC
    if (!AtEnd() && Current().kind == TokenKind::Variable && NextIs("=")) {
        Next();
        Next();
    }
    if (Symbol("(") || (!AtEnd() && Current().kind == TokenKind::Variable))
        accepted::RefuseConstruct("EXEC of a statement in a text");
    s.procedure = Name();
    while (Symbol(".")) {
        Next();
        s.procedure = Name();
    }
    if (StatementEnds()) return;
    do {
        if (!s.arguments.empty()) Next(); // ,
        if (!AtEnd() && Current().kind == TokenKind::Variable && NextIs("=")) {
            Next();
            Next();
        }
        s.arguments.push_back(Expression());
        if (Word("OUTPUT") || Word("OUT")) Next();
    } while (Symbol(","));
}

void Cursor::Create(Statement& s) {
    Next(); // CREATE
    if (Word("TABLE")) {
        s.kind = Statement::Kind::CreateTable;
        Next();
        TableName(s);
        Definitions(s, true);
        return;
    }
    if (Word("VIEW")) {
        s.kind = Statement::Kind::CreateView;
        Next();
        TableName(s);
        Expect("AS");
        s.query = QueryExpression();
        return;
    }
    s.kind = Statement::Kind::CreateIndex;
    if (Word("UNIQUE")) Next();
    // The engine's indexes do not order a table's rows as SQL Server's clustered one does, nor count
    // as its one clustered index: an index named either way is refused, naming it.
    if (Word("CLUSTERED") || Word("NONCLUSTERED"))
        accepted::RefuseConstruct("CREATE " + rtl::UpperCase(Current().text) + " INDEX");
    Expect("INDEX");
    Name();
    Expect("ON");
    TableName(s);
    Expect("(");
    do {
        if (!s.columns.empty()) Next(); // ,
        s.columns.push_back(Name());
        if (Word("ASC") || Word("DESC")) Next();
    } while (Symbol(","));
    Expect(")");
}

void Cursor::Alter(Statement& s) {
    s.kind = Statement::Kind::AlterTable;
    Next(); // ALTER
    Next(); // TABLE
    TableName(s);
    if (Word("ADD")) {
        Next();
        Definitions(s, false);
        // SQL Server adds them in one statement; the engine's ALTER TABLE adds one column.
        if (s.definitions.size() > 1)
            accepted::RefuseConstruct("ALTER TABLE ... ADD of more than one column");
        return;
    }
    if (Word("ALTER") && WordAhead(1, "COLUMN")) accepted::RefuseConstruct("ALTER TABLE ... ALTER COLUMN");
    if (Word("DROP") && WordAhead(1, "COLUMN")) {
        Next();
        Next();
        s.columns.push_back(Name());
        return;
    }
    RefuseHere();
}

void Cursor::Drop(Statement& s) {
    Next(); // DROP
    s.kind = Word("TABLE")  ? Statement::Kind::DropTable
             : Word("VIEW") ? Statement::Kind::DropView
                            : Statement::Kind::DropIndex;
    Next();
    if (Word("IF") && WordAhead(1, "EXISTS")) {
        s.ifExists = true;
        Next();
        Next();
    }
    if (s.kind != Statement::Kind::DropIndex) return TableName(s);
    // An index is named with its table: index ON table, or table.index.
    std::vector<std::string> parts{Name()};
    while (Symbol(".")) {
        Next();
        parts.push_back(Name());
    }
    if (Word("ON") && parts.size() == 1) {
        s.index = parts.front();
        Next();
        TableName(s);
    } else if (parts.size() == 2 || parts.size() == 3) {
        s.index = parts.back();
        s.table = parts[parts.size() - 2];
        if (parts.size() == 3) s.schema = parts.front();
    } else if (parts.size() == 1) {
        throw EDatabaseError("Must specify the table name and index name for the DROP INDEX statement.", 159);
    } else {
        Fail();
    }
    if (Symbol(",")) accepted::RefuseConstruct("DROP INDEX of more than one index");
}

void Cursor::Transaction(Statement& s) {
    s.kind = Statement::Kind::Transaction;
    Next(); // BEGIN, COMMIT or ROLLBACK
    if (Word("TRAN") || Word("TRANSACTION") || Word("WORK")) Next();
    if (!StatementEnds()) Name();
}

// The columns (and constraints) of CREATE TABLE, DECLARE @t TABLE or ALTER TABLE ... ADD.
void Cursor::Definitions(Statement& s, bool parenthesised) {
    if (parenthesised) Expect("(");
    const auto ends = [&] {
        return AtEnd() || Symbol(",") || Symbol(")") || (!parenthesised && StatementEnds());
    };
    do {
        if (Symbol(",")) Next();
        const bool constraint = Word("CONSTRAINT") || Word("PRIMARY") || Word("UNIQUE") || Word("FOREIGN") ||
                                Word("CHECK") || Word("INDEX");
        ColumnDefinition column;
        if (!constraint) {
            column.range.begin = at_;
            column.name = Name();
            column.type = Type(false);
            CheckSize(column.type, column.name);
        }
        while (!ends()) {
            if (Word("DEFAULT") && !constraint) {
                Next();
                column.defaultValue = Expression();
            } else if (Word("DEFAULT") || Word("CHECK")) {
                Next();
                Expression();
            } else if (Word("IDENTITY") && !constraint) {
                Identity(column);
            } else if (Word("NOT") && WordAhead(1, "NULL")) {
                column.notNull.begin = at_;
                Next();
                Next();
                column.notNull.end = end_;
            } else if (Word("NULL")) {
                column.null = true;
                Next();
            } else if (Word("COLLATE") && Ahead(1) < t_.size() &&
                       accepted::IsAcceptedCollation(t_[Ahead(1)].text)) {
                column.collated = true;
                Next();
                Next();
            } else if (Word("AS") || Word("COLLATE")) {
                RefuseHere();
            } else if (Word("AUTOINCREMENT")) {
                Fail(); // SQLite's word, no T-SQL
            } else if (Symbol("(")) {
                Next();
                SkipBalanced();
            } else {
                Next();
            }
        }
        if (!constraint) {
            column.range.end = end_;
            s.definitions.push_back(std::move(column));
        }
    } while (Symbol(","));
    if (parenthesised) Expect(")");
}

// IDENTITY [(seed, increment)] of a column: whole numbers, each with its sign.
void Cursor::Identity(ColumnDefinition& column) {
    if (column.Identity()) Fail();
    column.identity.begin = at_;
    Next(); // IDENTITY
    if (Symbol("(")) {
        Next();
        const auto signedWhole = [&] {
            std::string sign;
            if (Symbol("-") || Symbol("+")) {
                sign = Current().text == "-" ? "-" : "";
                Next();
            }
            if (AtEnd() || Current().kind != TokenKind::Number ||
                Current().text.find_first_not_of("0123456789") != std::string::npos ||
                Current().text.size() > 19)
                Fail();
            std::string digits = sign + Current().text;
            Next();
            return digits;
        };
        column.seed = signedWhole();
        Expect(",");
        column.increment = signedWhole();
        Expect(")");
    }
    column.identity.end = end_;
}

} // namespace data::sqlite::reader
