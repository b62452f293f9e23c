#pragma once
// T-SQL to SQLite. Generic rewrites: "WITH (NOLOCK)" and other table hints
// dropped, "TOP n" to "LIMIT n", "dbo." prefixes dropped, "@@version" to
// version(), "UPDATE t SET ... FROM t, u WHERE ..." to SQLite's UPDATE FROM,
// "CONVERT(type, x[, style])" and "CAST(x AS type)" to the conversions SQL
// Server makes (kl_convert, kl_datetime), the binary "+" and "/" to SQL
// Server's operators (kl_add, kl_divide), ROUND with digits that may be
// negative or with T-SQL's third argument (truncation) to kl_round, ISNULL to
// ifnull (its second argument converted to the type of a first that is a CAST
// or CONVERT). Texts no rewriter should guess go through the table of
// per-statement overrides (Overrides.h, included here).
#include "platform/data/sqlite/Overrides.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data::sqlite {

// Rewrites one T-SQL statement (with ":name" or "?" markers untouched).
std::string TranslateStatement(std::string_view tsql);

// A caller's statement (the pass-through's), translated, as SQL Server reads a caller's texts. In a
// query or a write (a statement that starts with SELECT, WITH, INSERT, UPDATE, DELETE, REPLACE or
// VALUES):
// - each text literal that stands for a value takes the code collation ("'abc' COLLATE KLCODE"),
//   and so does each call of a function that computes a text (LEFT, SUBSTRING, UPPER, REPLACE, "+"
//   of texts, a CAST to a character type, ...), so that a comparison, DISTINCT, GROUP BY, ORDER BY or
//   UNION of texts that are no code columns ignores case and trailing blanks as it does on SQL
//   Server: 'ABC' = 'abc', 'A' = 'A ', a UNION of 'a' and 'A' one row, COUNT(DISTINCT LEFT(s, 2)) of
//   'abc' and 'ABd' 1;
// - SQL Server's functions that SQLite has under the same names but computes otherwise (UPPER,
//   LOWER, SUBSTRING, REPLACE, CHAR, AVG, SUM, POWER, LOG, SQRT, ...) are called as SQL Server's
//   (kl_upper, ...: SqliteFunctions.h, kCallersFunctions), a table's name before its columns aside;
// - a text literal compared with a value of another type is converted to that type, as SQL Server's
//   data type precedence converts it: beside a number literal where it stands (2 = '2'), beside an
//   expression through kl_cmp, kl_in and kl_between when the statement runs (YEAR(d) = '2026',
//   GETDATE() > '20260101'), beside a column when it is a date ('20261231', which SQLite would
//   compare with a date column's text as a number); beside a column otherwise the column's type
//   converts it, as SQLite's affinity does, and the column's index serves.
// - a recursive common table expression stops past SQL Server's limit of levels, OPTION
//   (MAXRECURSION n) taken away (RecursionLimit.h).
// A CREATE TABLE or ALTER TABLE declares each column of a decimal type "FLOAT <type>" ("FLOAT
// DECIMAL(10,2)"), which the engine keeps as a real number whatever its value, so that a whole value
// of it divides and averages as a decimal (3 / 2 is 1.5).
// A literal that names (an alias) and every other statement are left as they are; the library's own
// statements never come here. `columns` names the columns of the result that are a conversion to
// a character type, with that type, so that they reach the caller as texts whatever they hold (a
// date written in style 120 among them).
struct CallersStatement {
    std::string text;
    std::vector<std::pair<std::string, std::string>> columns; // name as the engine names it, type
    uint32_t functions = 0; // the caller's functions it calls (SqliteFunctions.h, CallersFunctionBit)
};
CallersStatement AsCallersStatement(std::string_view sqliteText);

// A column of a query's result, as the engine describes a prepared query: its name, the table it
// comes from (empty for an expression), whether its declared type is a date type, for a column of a
// type whose values kl_stored stores (SqliteFunctions.h, IsStoredAsTyped) that type as declared, and
// whether it is a caller's IDENTITY column (CallersTables.h).
struct QueryColumn {
    std::string name;
    std::string table;
    bool date = false;
    std::string type = {};
    bool identity = false;
};
// The columns a query (an SQLite text) would give, prepared and not run; nothing when it does not
// prepare.
using DescribeQuery = std::function<std::optional<std::vector<QueryColumn>>(const std::string& query)>;

// A caller's write (translated, a statement of its own) with each value it writes into a column
// stored as SQL Server stores it in the column's type, whatever the column's storage would make of
// it. A value of a datetime column goes through kl_stored_date(value, 'table.column')
// (SqliteFunctions.h), which sees it as the statement wrote it, a text as a text ('261217' is
// 2026-12-17) and a number as a number (days from 1900-01-01), and fails the statement naming the
// column when it is no date; a value of a number's, a character type's, a date's or a
// smalldatetime's column through kl_stored(value, 'table.column', 'type'), which converts it to the
// type (3.7 into an int is 3, 1.005 into a decimal(10, 2) 1.01, 'ab' into a char(3) 'ab ', a date's
// time dropped) or fails the statement naming the column ('abc' into an int, 40000 into a smallint,
// 'abcdefgh' into a varchar(5), 5 into a date). The values of INSERT or REPLACE ... VALUES (each row
// that has a value for each column), of INSERT ... SELECT (the query's rows, when it gives a value
// for each column), and of UPDATE ... SET column = value (with or without FROM). An IDENTITY column
// of a caller's table (CallersTables.h) takes no value: an INSERT that names it fails as SQL Server
// fails while IDENTITY_INSERT is off, and so does an UPDATE of it; an INSERT without a list of
// columns gives its values to the other columns, written as its list. `describe` tells the columns
// of the written table (SELECT * FROM it) and of a query. Nothing for any other text, and for a
// write that writes no such column.
std::optional<std::string> WithValuesStored(std::string_view sqliteText, const DescribeQuery& describe);

// One piece of a T-SQL batch as the backend runs it.
struct BatchItem {
    enum class Kind { Sql, Declare, SetOption, Exec, Transaction } kind = Kind::Sql;
    std::string text;     // Sql: translated text; Transaction: BEGIN, COMMIT or ROLLBACK
    std::string variable; // Declare: "@v"; Exec: "@v" of EXEC @v = ..., which takes the return status
    // Sql: the variables ("@v") its query assigns, one from each column of its last row (none left
    // changed when it gives no row): SET @v = ..., a DECLARE's value, SELECT @a = ..., @b = ....
    std::vector<std::string> assigned;
    std::string typeName;               // Declare: table type or scalar type
    std::string procedure;              // Exec: name without "dbo."
    std::vector<std::string> arguments; // Exec: argument expressions as written; Transaction: its name
    // Sql, in a batch that reads SCOPE_IDENTITY(): the table the statement INSERTs into, unquoted.
    std::string inserted;
};

// The variable a batch's SCOPE_IDENTITY() reads ("@" and this name): the identity the batch's last
// INSERT into a table with one gave, NULL before. A statement outside a batch reads NULL: it is a
// scope of its own, which no INSERT has written in yet.
inline constexpr const char* kScopeIdentity = "kl_scope_identity";

// Whether a text must run as a batch: it starts with DECLARE, SET, EXEC(UTE), BEGIN, COMMIT or
// ROLLBACK, or a ';' outside quotes and comments has more than white space and comments after it.
bool IsBatch(std::string_view tsql);

// Splits a batch into statements: DECLARE (a variable given a value in its declaration is followed
// by a Sql item that assigns it, as SET @v = ... is), SET options (no-ops; those of a caller's batch
// are checked against the table of SetOptions.h), EXEC/EXECUTE calls, BEGIN TRAN[SACTION], COMMIT
// and ROLLBACK [TRAN[SACTION] | WORK] [name] (Transaction, which the batch runs within its own
// transaction), and plain SQL (translated), each SCOPE_IDENTITY() read from the variable
// kScopeIdentity. A SELECT whose select list assigns variables (SELECT @a = x, @b = y FROM ...) is
// the query of their values (SELECT x AS "@a", y AS "@b" FROM ...) that assigns them.
std::vector<BatchItem> SplitBatch(std::string_view tsql);

// The assignment of variables (a BatchItem of kind Sql with `assigned`: "SELECT value AS "@v"", or
// a SELECT of several) with each value converted to its variable's declared type (`types`, one for
// each variable, as DECLARE writes it; an empty one leaves the value as it is), as SQL Server
// converts a value it assigns to a variable: '20270101' into a datetime is that day, 3.7 into an int
// 3, 5 into a bit 1, 10.555 into a decimal(5, 2) 10.56, 'abcd' into a varchar(3) 'abc'; a type the
// conversions do not know fails naming it.
std::string AssignedInType(const std::string& assignment, const std::vector<std::string>& variables,
                           const std::vector<std::string>& types);

// Whether a DECLARE type names a table type (anything but the scalar types).
bool IsTableVariableType(const std::string& typeName);

} // namespace data::sqlite
