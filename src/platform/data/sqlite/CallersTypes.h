#pragma once
// SQL Server's types of a caller's expressions (the pass-through's) on the embedded engine (internal
// to the SQLite backend): the data type precedence, the result types of the operators, of the
// branches of CASE, COALESCE and UNION and of the aggregates, and a typing pass over the tree the
// reader makes of a caller's text (CallersReader.h), with the columns' types taken from the schema.
// SQLite keeps no type with a value: a text compares with a number as a text, a whole number grows
// to 64 bits, the branches of a UNION keep each its own kind. The pass writes into the text the
// conversions SQL Server makes implicitly, as explicit CASTs that the dialect computes as SQL Server
// does: the value of another type converted to the type of higher precedence, and a whole-number
// result converted to its type, which fails past its range with SQL Server's error.
#include "platform/data/sqlite/CallersReader.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data::sqlite::types {

using reader::SqlType;

// A type of that base, with a decimal's precision and scale.
SqlType TypeOf(SqlType::Base base, int precision = 0, int scale = 0);

// The kinds of types SQL Server converts between.
enum class Family { None, Null, Number, Character, Date, Other };
Family FamilyOf(const SqlType& type);
// Whether the type is one of the whole-number types (tinyint, smallint, int, bigint).
bool IsWholeNumber(const SqlType& type);

// SQL Server's data type precedence: the higher a type's rank, the more it wins a conversion
// (datetime over float over real over decimal over money over bigint over int ... over varchar over
// char). 0 for an unknown type.
int Precedence(SqlType::Base base);
// The type two values are converted to when they meet (a comparison, the branches of a CASE): the one
// of higher precedence, a NULL taking the other's; unknown when either is unknown.
SqlType Higher(const SqlType& a, const SqlType& b);
// The result of `a op b` for + - * / %: a text joined to a text for "+", otherwise the type of
// higher precedence, a decimal's precision and scale as SQL Server computes them.
SqlType ArithmeticResult(std::string_view op, const SqlType& a, const SqlType& b);
// The result of an aggregate or a function of one argument of that type (SUM, AVG, MAX, MIN, ABS,
// COUNT, ...); unknown for a function it does not type.
SqlType FunctionResult(std::string_view name, const std::vector<SqlType>& arguments);

// The type a column's declaration on the engine names ("VARCHAR(20)", "INT", "FLOAT DECIMAL(10,2)");
// unknown for a declaration that names none.
SqlType DeclaredType(std::string_view declared);
// The type as CAST writes it ("INT", "DECIMAL(10,2)", "DATETIME"); empty for a type no conversion of
// a caller's text names.
std::string CastName(const SqlType& type);

// What the schema tells of a column named beside a table or view of FROM.
struct ColumnLookup {
    enum class Found { NoTable, NoColumn, Column } found = Found::NoTable;
    SqlType type; // Column: its declared type (unknown when it declares none this pass reads)
};
using ColumnOf = std::function<ColumnLookup(const std::string& table, const std::string& column)>;
// The table an index of the schema is on; empty when the schema holds no index of that name.
using IndexOf = std::function<std::string(const std::string& index)>;

// What the typing writes into a caller's text for the engine, by the index of a token of the text
// as the reader reads it (CallersReader.h): a text before the token (the outermost edit first), the
// token written otherwise, a text after it (the innermost edit first).
// A subquery that does not read its outer queries' columns can be written as a common table
// expression of its statement, `name`, and in its place as a query of it: `range` is the subquery's
// query (within its parentheses), `at` the token before which the statement's expressions start
// ("WITH name AS (...) " when `first`), or after which they are added (", name AS (...)").
struct Hoist {
    reader::TokenRange range;
    std::string name;
    size_t at = 0;
    bool first = true;
};
// A range of tokens written elsewhere: after the token `to` (and `lead`, the edits after that token
// that come before it), with `opening` before its first token. The left operand of a link whose right
// operand nests deep goes after that operand (TypedText), so that the chain stays flat. `before` of the
// range's first token holds the edits around the range, written where it stood.
struct Move {
    reader::TokenRange range;
    size_t to = 0;
    std::string lead, opening;
};
// A subquery written as a statement of its own (SeparateQueries.h): `range` its query, each of
// `parameters` a value it reads outside itself, by the places it reads it (the first written as the
// value's argument).
struct Separate {
    reader::TokenRange range;
    std::vector<std::vector<reader::TokenRange>> parameters;
};
struct TextEdits {
    std::map<size_t, std::string> before, instead, after;
    std::vector<Hoist> hoists;
    std::vector<Move> moves;         // those after one token in the order they are written there
    std::vector<Separate> separates; // the outermost first
    bool Empty() const {
        return before.empty() && instead.empty() && after.empty() && hoists.empty() && moves.empty() &&
               separates.empty();
    }
    // The edits written out one after another: two typings of one text (its columns' types changed
    // between them) that edit it otherwise give two texts.
    std::string Written() const;
};

// A caller's text typed:
// - `text`: the text with the conversions SQL Server makes implicitly written as T-SQL CASTs (below),
//   the text itself when none is made; what the plan of the text is kept under, with the engine's
//   edits (TextEdits::Written);
// - `engine`: the same conversions, and the text's operators and parentheses, as the engine's text
//   writes them (CallersText.h). A chain of binary operators, which SQL Server computes left to
//   right, is written flat, whatever its length: "a + b - c" is
//   "(a REGEXP kl_op_add(b) REGEXP kl_op_subtract(c))", each link a step that SqliteArithmetic.h
//   computes as SQL Server does, a conversion of its result a step of its own
//   ("REGEXP kl_op_cast('INT')"), where nested calls would pass the fixed depth of SQLite's parser.
//   A link whose right operand nests deeper than its left one (1 - (2 - (3 - ...))) is written
//   from that operand, the left one after it as a step of the reversed operator: "b REGEXP
//   kl_op_rsubtract(a)" is a - b (Move), so that operations nested in one another stay flat too;
//   a chain of "-" and "*" alone, or of "&" and "|" alone, that converts nothing is SQLite's own and
//   stays as written. Parentheses around what delimits itself (a name, a literal, a call, a
//   subquery, a chain written so, other parentheses) are dropped. A POWER of a whole number of a
//   known type is told that type. In a statement whose subqueries nest more than
//   kShallowSubqueries deep, each subquery that reads no column of its outer queries and no common
//   table expression is written as a common table expression of the statement (Hoist), so that no
//   chain of such subqueries nests in the engine's text: SQLite's parser takes about a dozen
//   subqueries nested, SQL Server 32. Where subqueries that read their outer queries' columns nest
//   past kSeparateDepth, every kSeparateDepth levels one is written as a statement of its own
//   (Separate, SeparateQueries.h) instead.
struct TypedText {
    std::string text;
    TextEdits engine;
    bool edited = false; // whether either differs from the text as written
};

// The subqueries a statement may nest before they are written as its common table expressions.
inline constexpr size_t kShallowSubqueries = 4;
// In a statement whose subqueries that read their outer queries' columns nest deeper, those at every
// this many levels are written as statements of their own (Separate) and no subquery as a common
// table expression.
inline constexpr size_t kSeparateDepth = 6;

// Whether a column's name is one SQLite gives every table's row number under (rowid, _rowid_, oid):
// a column of SQL Server's only where a table declares it, which `columnOf` tells.
bool NamesTheRowNumber(std::string_view column);

// A caller's text with the conversions SQL Server makes implicitly written into it as CASTs:
// - a text compared with a number or a date (=, <>, <, IN, BETWEEN, a simple CASE's WHEN), beside
//   the branches of a CASE, a COALESCE or a UNION of a number or a date, or beside a number in
//   arithmetic, converted to that type ('010' = 10 is true, a column of codes compared with 128
//   fails on 'NOCE', SELECT 1 UNION SELECT '1' is one row, 'abc' * 2 fails);
// - a number compared with a date column, or beside dates in the branches, converted to a date (days
//   from 1900-01-01), and a date less a number written as the date plus its negation ("+" moves a
//   date by days);
// - ISNULL's second argument converted to its first's type;
// - a sum, difference, product, quotient or negation of whole numbers, the SUM of a whole-number
//   column, the ABS, ROUND, DEGREES and RADIANS of a whole number, and the POWER, DEGREES and
//   RADIANS of a decimal or money (computed in float) converted to their type, so that a value past
//   it fails as SQL Server fails; the ROUND of a decimal told its type's whole digits, the AVG of
//   whole numbers of an int or smaller type summed as an int (kl_avg_int);
// - a text or a bit given to ABS, CEILING, FLOOR, ROUND, POWER, DEGREES or RADIANS converted to a
//   float, ROUND's length written as a text to an int, LAG's and LEAD's default to their value's
//   type; a number function of a date refused by name, and SUM, AVG, MIN and MAX of a bit as SQL
//   Server refuses them;
// - a value written as SQL Server writes it as a text where it converts it to one (CAST or CONVERT
//   to a text, a text function's argument, LIKE's operands): a float with six digits, a money with
//   two decimals, a date without its time, a datetime in its default style ('Dec 31 2026 12:00AM');
// - datetimes added or taken as days, a text beside a datetime converted to one;
// - a text of two past 8,000 bytes cut, where neither is of a large-value type;
// - a float's result, a float's SUM or AVG and a decimal of 38 digits converted to their type, so
//   that an overflow fails as SQL Server fails.
// A WHERE, GROUP BY or HAVING that names an alias of its select list and no column of FROM is
// refused as SQL Server refuses it (EDatabaseError "Invalid column name 'x'."), and so is a row's
// number no table declares (NamesTheRowNumber); a float's modulo, a number with a fraction beside a
// bitwise operator and "^" of a value of a type that is no whole number as SQL Server refuses them
// ("The data types float and int are incompatible in the modulo operator.").
// A column's type is asked of `columnOf` when an expression needs it, once a column. The text as
// it is, with no edits, when it does not read (the reader refuses it where the statement is
// prepared); nothing is converted where the types of what meets are not known.
// A DROP INDEX names its index with its table, as SQL Server does; the engine's text names the index
// alone, as SQLite does, when `indexOf` tells that the schema's index of that name is on that table,
// or that there is none yet in a batch whose statements before it may make it. It is refused as SQL
// Server refuses it when the index is on another table, or when a text of it alone names an index
// the schema does not hold (IF EXISTS: nothing is dropped).
TypedText TypeCallersText(std::string_view text, const ColumnOf& columnOf, const IndexOf& indexOf = {});
// TypeCallersText's `text`.
std::string WithImplicitConversions(std::string_view text, const ColumnOf& columnOf);

} // namespace data::sqlite::types
