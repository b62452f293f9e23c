#pragma once
// The reading of a caller's T-SQL text (the pass-through's) into a tree of the constructs the
// embedded engine accepts (Accepted.h), before anything of it is translated or run (internal to the
// SQLite backend). The text is read once: its tokens (SqlLexer.h) into statements, queries, select
// cores, FROM items and joins, and expressions. A construct the table does not hold is refused
// where it is read (EDatabaseError naming it), so nothing of a refused text runs. Each node keeps
// the range of the tokens it was read from and a type slot that the reader fills for literals only
// (SQL Server's type of a literal) and leaves unknown for every other node, for a typing pass to
// fill. The library's own statements never come here.
#include "platform/data/SqlLexer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data::sqlite::reader {

// A range of tokens [begin, end) of the text that was read (Read::tokens), white space included.
struct TokenRange {
    size_t begin = 0;
    size_t end = 0;
};

// A type of SQL Server. `length` for the character types (kMax for MAX), `precision` and `scale`
// for numeric/decimal, `precision` for float(n) as written.
struct SqlType {
    enum class Base {
        Unknown,
        Null, // the type of a bare NULL literal
        Bit,
        TinyInt,
        SmallInt,
        Int,
        BigInt,
        Numeric, // numeric and decimal
        Money,
        SmallMoney,
        Float,
        Real,
        Char,
        VarChar,
        NChar,
        NVarChar,
        Text,
        NText,
        DateTime,
        SmallDateTime,
        Date,
        Binary,
        VarBinary,
        Image,
    } base = Base::Unknown;
    static constexpr int kMax = -1;
    int length = 0;
    int precision = 0;
    int scale = 0;
    bool datetime2 = false; // a DateTime that is a DATETIME2: years from 1, its fraction kept

    bool Known() const { return base != Base::Unknown; }
};

// A type as a statement writes it (CAST, CONVERT, DECLARE, a column of CREATE TABLE).
struct TypeName {
    TokenRange range;
    std::string name; // as written, without brackets ("varchar", "DECIMAL")
    SqlType type;     // what it names
};

struct Query;

// An expression. What `args` hold depends on the kind (listed with each kind).
struct Expr {
    enum class Kind {
        Literal,     // a number or a text: `text` as written, `type` SQL Server's type of it
        Null,        // NULL
        Column,      // `qualifier`.`name` (qualifier empty when not written; a double-quoted or
                     // bracketed name is a name too)
        Star,        // * or `qualifier`.* (a select item, or COUNT(*)'s argument)
        Variable,    // @name (`name`), @@name
        Parameter,   // a marker (:name, ?, ?N): `name` as written
        Call,        // `name`(args): `name` in capitals, `qualifier` the schema ("dbo") when written,
                     // `distinct` for COUNT(DISTINCT x); `over` when it has OVER (...)
        Cast,        // CAST(args[0] AS target), CONVERT(target, args[0][, args[1] the style])
        Case,        // CASE [args[0] when `simple`] WHEN a THEN b ... [ELSE e] END: whens/thens in
                     // pairs after the operand, then the ELSE when `hasElse`
        Unary,       // `op` ("-", "+", "~") args[0]
        Binary,      // args[0] `op` args[1]: + - * / % & | ^
        Comparison,  // args[0] `op` args[1]: = <> != < <= > >= !< !>
        And,         // args[0] AND args[1] AND ... (two or more, side by side)
        Or,          // args[0] OR args[1] OR ... (two or more, side by side)
        Not,         // NOT args[0]
        In,          // args[0] [NOT] IN (args[1..]) or IN (`subquery`); `negated` for NOT
        Exists,      // [NOT] EXISTS (`subquery`)
        Between,     // args[0] [NOT] BETWEEN args[1] AND args[2]
        Like,        // args[0] [NOT] LIKE args[1] [ESCAPE args[2]]
        IsNull,      // args[0] IS [NOT] NULL
        Subquery,    // (`subquery`) as a value: a scalar subquery
        Parenthesis, // (args[0])
    } kind = Kind::Literal;
    TokenRange range;
    SqlType type;          // Literal: the reader's; every other kind: left unknown for the typing pass
    std::string text;      // Literal: as written ('abc', N'abc', 12, 1.50, 1e3)
    std::string name;      // Column, Variable, Parameter, Call
    std::string qualifier; // Column, Star: table or alias; Call: schema
    std::string op;        // Unary, Binary, Comparison
    bool negated = false;  // In, Exists, Between, Like, IsNull
    bool distinct = false; // Call
    bool simple = false;   // Case: CASE operand WHEN ...
    bool hasElse = false;  // Case
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Query> subquery; // In, Exists, Subquery
    TypeName target;                 // Cast
    bool convert = false;            // Cast: written CONVERT
    // Call with OVER (PARTITION BY partition ORDER BY order).
    struct Over {
        TokenRange range;
        std::vector<std::unique_ptr<Expr>> partition;
        std::vector<std::unique_ptr<Expr>> order;
        std::vector<bool> descending; // one for each of order
        TokenRange frame;             // ROWS ... or RANGE ... when written
    };
    std::unique_ptr<Over> over;
};
using ExprPtr = std::unique_ptr<Expr>;

// An item of a select list: expr [AS] alias, alias = expr, @variable = expr, *, t.*.
struct SelectItem {
    TokenRange range;
    ExprPtr expr;            // a Star for * and t.*
    std::string alias;       // empty when none is written
    bool aliasFirst = false; // written alias = expr (or 'alias' = expr)
    std::string variable;    // @v = expr: the variable assigned (alias empty)
};

// An item of FROM: a table (or view), a derived table, or a join of two items.
struct TableRef {
    enum class Kind { Table, Derived, Join } kind = Kind::Table;
    TokenRange range;
    std::string schema; // Table: "dbo" when written
    std::string name;   // Table
    std::string alias;  // Table, Derived
    std::unique_ptr<Query> derived;
    // Join: left `join` right [ON on].
    enum class Join { Inner, Left, Right, Full, Cross } join = Join::Inner;
    std::unique_ptr<TableRef> left, right;
    ExprPtr on;
};
using TableRefPtr = std::unique_ptr<TableRef>;

// One SELECT of a query, without ORDER BY.
struct SelectCore {
    TokenRange range;
    bool distinct = false;
    ExprPtr top; // TOP n / TOP (n)
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from; // the items of FROM parted by commas
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

// A common table expression: name [(columns)] AS (query).
struct Cte {
    TokenRange range;
    std::string name;
    std::vector<std::string> columns;
    std::unique_ptr<Query> query;
};

// A query: [WITH ctes] core { UNION [ALL] | EXCEPT | INTERSECT core } [ORDER BY ...] [OPTION (...)].
struct Query {
    enum class SetOp { Union, UnionAll, Except, Intersect };
    TokenRange range;
    std::vector<Cte> with;
    std::vector<SelectCore> cores;
    std::vector<SetOp> ops; // ops[i] joins cores[i] and cores[i + 1]
    std::vector<ExprPtr> orderBy;
    std::vector<bool> descending; // one for each of orderBy
    TokenRange option;            // OPTION (...) when written (empty range otherwise)
};
using QueryPtr = std::unique_ptr<Query>;

// A column of CREATE TABLE or ALTER TABLE ... ADD, with what its definition writes of its values.
struct ColumnDefinition {
    TokenRange range;
    std::string name;
    TypeName type;
    TokenRange identity;         // IDENTITY [(seed, increment)] when written (empty otherwise)
    std::string seed = "1";      // as written, a sign included
    std::string increment = "1"; // as written, a sign included
    ExprPtr defaultValue;        // DEFAULT value when written
    TokenRange notNull;          // NOT NULL when written (empty otherwise)
    bool null = false;           // NULL written
    bool collated = false;       // COLLATE written
    bool Identity() const { return identity.end > identity.begin; }
};

// A statement of a caller's text.
struct Statement {
    enum class Kind {
        Select,      // query
        Insert,      // INSERT [INTO] table [(columns)] VALUES (...), ... | query | DEFAULT VALUES
        Update,      // UPDATE table SET assignments [FROM from] [WHERE where]
        Delete,      // DELETE [FROM] table [FROM from] [WHERE where]
        Declare,     // DECLARE @v type [= value], ...: declarations
        SetVariable, // SET @v = value: assignments (one, its column the variable)
        SetOption,   // SET option value (SetOptions.h)
        Exec,        // EXEC[UTE] procedure arguments
        CreateTable, // CREATE TABLE table (columns ...): columnDefinitions
        AlterTable,  // ALTER TABLE table ...: columnDefinitions of ADD
        DropTable,   // DROP TABLE table
        CreateIndex, // CREATE [UNIQUE] INDEX name ON table (...)
        DropIndex,   // DROP INDEX [IF EXISTS] index ON table, DROP INDEX table.index
        CreateView,  // CREATE VIEW name AS query
        DropView,    // DROP VIEW name
        Transaction, // BEGIN TRAN[SACTION], COMMIT, ROLLBACK
    } kind = Kind::Select;
    TokenRange range;                 // without its ';'
    QueryPtr query;                   // Select (its WITH in query->with), CreateView; Insert ... SELECT
    std::vector<Cte> with;            // Insert, Update, Delete: WITH ctes before the statement
    TokenRange option;                // Insert, Update, Delete: OPTION (...) when written
    std::string schema, table, alias; // the table written, created, altered or dropped
    std::vector<std::string> columns; // Insert: the column list as written
    std::vector<std::vector<ExprPtr>> values; // Insert ... VALUES: the rows
    struct Assignment {
        TokenRange range;
        std::string qualifier; // UPDATE SET t.c = ...
        std::string column;    // or the variable (@v)
        ExprPtr value;
    };
    std::vector<Assignment> assignments; // Update: SET; SetVariable: the one assignment
    std::vector<TableRefPtr> from;       // Update, Delete: FROM
    ExprPtr where;                       // Update, Delete
    ExprPtr top;                         // Update, Delete: TOP (n)
    struct Declaration {
        TokenRange range;
        std::string variable;
        TypeName type; // a table type: its name, type unknown
        ExprPtr value; // DECLARE @v type = value
    };
    std::vector<Declaration> declarations;     // Declare
    std::vector<ColumnDefinition> definitions; // CreateTable, AlterTable
    std::string procedure;                     // Exec
    std::vector<ExprPtr> arguments;            // Exec
    std::string index;                         // DropIndex: the index dropped (table: its table)
    bool ifExists = false;                     // DropTable, DropView, DropIndex: IF EXISTS
};

// A caller's text as read.
struct Read {
    std::vector<sql::Token> tokens; // every token of the text, white space and comments included
    std::vector<Statement> statements;
};

// The deepest nesting of parentheses, subqueries and expressions the reader follows: a deeper text
// is refused with SQL Server's error for a statement nested too deeply, before it could use up the
// stack.
inline constexpr size_t kMaxReadDepth = 128;
// The tables one query may join (the engine's limit: SQL Server's is 256), and the queries a
// UNION, EXCEPT or INTERSECT may join in one (the engine's limit, which the text written for it
// keeps by parting a longer one: CallersText.h).
inline constexpr size_t kMostJoinedTables = 64;
inline constexpr size_t kMostCompoundTerms = 500;

// Reads a caller's text (a statement or a batch of statements parted by ';' or by the start of the
// next statement). Refuses (EDatabaseError) a text that holds a construct, function, type or
// statement the table does not hold, naming it, and one that is not T-SQL.
Read ReadCallersText(std::string_view text);

// The text of a range of tokens, as written.
std::string TextOf(const Read& read, TokenRange range);

// A name as the engine's text writes it: in brackets ("[a b]"), or in backquotes ("`a]b`") when it
// holds a "]", which SQLite's brackets cannot hold (SQLite takes a name in double quotes that no
// column has for a text).
std::string EngineName(std::string_view name);

} // namespace data::sqlite::reader
