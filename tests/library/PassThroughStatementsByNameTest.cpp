// The statements, clauses and operators of the pass-through's table, each behaviour a caller can reach
// through them sent through GetSQLResult on the embedded demo database: the value SQL Server gives,
// or SQL Server's error, or the engine's refusal naming the form it does not compute; each write read
// back, a failing one leaving nothing written.
#include "PassThroughProva.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using passthroughtest::PassThroughByName;
using passthroughtest::TableCase;

// Two small tables of a caller, with NULLs among their values: s4 (a, b) holds (1, x), (2, y),
// (NULL, z), (2, NULL); u4 (a, c) holds (1, p), (3, q), (NULL, r).
const std::string kTables = "CREATE TABLE s4 (a INT, b VARCHAR(5), n INT NOT NULL DEFAULT 0); "
                            "INSERT INTO s4 (a, b) VALUES (1, 'x'), (2, 'y'), (NULL, 'z'), (2, NULL); "
                            "CREATE TABLE u4 (a INT, c VARCHAR(5)); "
                            "INSERT INTO u4 VALUES (1, 'p'), (3, 'q'), (NULL, 'r')";

// SELECT's DISTINCT, TOP and ORDER BY: TOP n and TOP (expression) with and without ORDER BY, TOP 0,
// of a variable (in parentheses: without them a syntax error), of a subquery, of NULL; ORDER BY a
// position, an alias, an expression, DESC, NULLs first ascending and last descending; a constant or
// a position outside the select list fails as on SQL Server.
TEST_F(PassThroughByName, SelectsDistinctTopAndOrderAsSqlServerDoes) {
    const TableCase cases[] = {
        {kTables, nullptr, ""},
        {"SELECT COUNT(*) AS v FROM (SELECT DISTINCT a FROM s4) AS d", "3", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT DISTINCT a, b FROM s4) AS d", "4", ""},
        {"SELECT COUNT(DISTINCT a) AS v FROM s4", "2", ""},
        {"SELECT TOP 1 a AS v FROM s4 ORDER BY a", "", ""},
        {"SELECT TOP 1 a AS v FROM s4 ORDER BY a DESC", "2", ""},
        {"SELECT TOP 1 b AS v FROM s4 ORDER BY b DESC", "z", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP 2 a FROM s4) AS d", "2", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP 10 a FROM s4) AS d", "4", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP 0 a FROM s4) AS d", "0", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP (1 + 2) a FROM s4 ORDER BY a) AS d", "3", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP 2147483648 a FROM s4) AS d", "4", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP ('2') a FROM s4) AS d", "2", ""},
        {"DECLARE @n INT = 3; SELECT COUNT(*) AS v FROM (SELECT TOP (@n) a FROM s4 ORDER BY a) AS d", "3",
         ""},
        {"SELECT SUM(a) AS v FROM (SELECT TOP (SELECT COUNT(*) FROM u4 WHERE a > 0) a FROM s4 ORDER BY a "
         "DESC) AS d",
         "4", ""},
        {"DECLARE @n INT = 3; SELECT TOP @n a FROM s4", nullptr, "Incorrect syntax near '@n'."},
        {"SELECT TOP (NULL) a FROM s4", nullptr, "A TOP or FETCH clause contains an invalid value."},
        {"DECLARE @n INT; SELECT TOP (@n) a FROM s4", nullptr,
         "A TOP or FETCH clause contains an invalid value."},
        {"SELECT TOP (-1) a FROM s4", nullptr, "A TOP N or FETCH rows count value may not be negative."},
        {"SELECT TOP (2.5) a FROM s4", nullptr, "must be an integer"},
        {"SELECT TOP 1 a AS v FROM s4 ORDER BY -a", "", ""},
        {"SELECT TOP 1 a + 10 AS v FROM s4 ORDER BY CASE WHEN a IS NULL THEN 1 ELSE 0 END, a DESC", "12", ""},
        {"SELECT a FROM s4 ORDER BY -1", nullptr,
         "A constant expression was encountered in the ORDER BY list, position 1."},
        {"SELECT a FROM s4 ORDER BY a, 'x'", nullptr,
         "A constant expression was encountered in the ORDER BY list, position 2."},
        {"SELECT a FROM s4 ORDER BY 2", nullptr,
         "The ORDER BY position number 2 is out of range of the number of items in the select list."},
        {"SELECT a FROM s4 ORDER BY 0", nullptr,
         "The ORDER BY position number 0 is out of range of the number of items in the select list."},
    };
    RunCases(root_, cases);
    ExpectAnswer(root_, "SELECT a FROM s4 ORDER BY a",
                 R"(<ROWDATA><ROW/><ROW a="1"/><ROW a="2"/><ROW a="2"/></ROWDATA>)");
    ExpectAnswer(root_, "SELECT a AS k FROM s4 ORDER BY k DESC",
                 R"(<ROWDATA><ROW k="2"/><ROW k="2"/><ROW k="1"/><ROW/></ROWDATA>)");
    ExpectAnswer(root_, "SELECT DISTINCT a FROM s4 ORDER BY a DESC",
                 R"(<ROWDATA><ROW a="2"/><ROW a="1"/><ROW/></ROWDATA>)");
    ExpectAnswer(root_, "SELECT b, a FROM s4 ORDER BY 2 DESC, 1",
                 R"(<ROWDATA><ROW a="2"/><ROW b="y" a="2"/><ROW b="x" a="1"/><ROW b="z"/></ROWDATA>)");
    ExpectAnswer(root_, "SELECT TOP (SELECT 1) a FROM s4 ORDER BY a DESC",
                 R"(<ROWDATA><ROW a="2"/></ROWDATA>)");
}

// Joins of each kind count the rows SQL Server joins, NULL keys matching nothing; GROUP BY groups
// NULLs as one group, HAVING filters the groups, and without GROUP BY makes the rows one group.
TEST_F(PassThroughByName, JoinsAndGroupsGiveSqlServersRows) {
    const TableCase cases[] = {
        {kTables, nullptr, ""},
        {"SELECT COUNT(*) AS v FROM s4 INNER JOIN u4 ON s4.a = u4.a", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 JOIN u4 ON 1 = 1", "12", ""},
        {"SELECT COUNT(*) AS v FROM s4 LEFT JOIN u4 ON s4.a = u4.a", "4", ""},
        {"SELECT COUNT(u4.c) AS v FROM s4 LEFT OUTER JOIN u4 ON s4.a = u4.a", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 LEFT JOIN u4 ON s4.a = u4.a AND u4.c = 'q'", "4", ""},
        {"SELECT COUNT(*) AS v FROM s4 RIGHT JOIN u4 ON s4.a = u4.a", "3", ""},
        {"SELECT COUNT(*) AS v FROM s4 RIGHT OUTER JOIN u4 ON s4.a = u4.a WHERE s4.a IS NULL", "2", ""},
        {"SELECT COUNT(*) AS v FROM s4 FULL JOIN u4 ON s4.a = u4.a", "6", ""},
        {"SELECT COUNT(s4.b) AS v FROM s4 FULL OUTER JOIN u4 ON s4.a = u4.a", "3", ""},
        {"SELECT COUNT(*) AS v FROM s4 CROSS JOIN u4", "12", ""},
        {"SELECT COUNT(*) AS v FROM s4, u4 WHERE s4.a = u4.a", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 AS x JOIN s4 AS y ON x.a = y.a", "5", ""},
        {"SELECT COUNT(*) AS v FROM s4 x, u4 x", nullptr,
         "The correlation name 'x' is specified multiple times in a FROM clause."},
        {"SELECT COUNT(*) AS v FROM s4 JOIN u4 AS s4 ON 1 = 1", nullptr,
         "The correlation name 's4' has the same exposed name as table 's4'."},
        {"SELECT COUNT(*) AS v FROM s4, s4", nullptr,
         "in the FROM clause have the same exposed names. Use correlation names to distinguish them."},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 GROUP BY a) AS d", "3", ""},
        {"SELECT MAX(n) AS v FROM (SELECT a, COUNT(*) AS n FROM s4 GROUP BY a) AS d", "2", ""},
        {"SELECT a AS v FROM s4 GROUP BY a HAVING COUNT(*) > 1", "2", ""},
        {"SELECT a AS v FROM s4 GROUP BY a HAVING a > 1", "2", ""},
        {"SELECT COUNT(*) AS v FROM s4 HAVING COUNT(*) > 3", "4", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT COUNT(*) AS n FROM s4 HAVING COUNT(*) > 10) AS d", "0", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE 1 = 0", "0", ""},
        {"SELECT b FROM s4 GROUP BY a", nullptr,
         "is invalid in the select list because it is not contained in"},
    };
    RunCases(root_, cases);
    ExpectAnswer(root_, "SELECT a, COUNT(*) AS n FROM s4 GROUP BY a ORDER BY a",
                 R"(<ROWDATA><ROW n="1"/><ROW a="1" n="1"/><ROW a="2" n="2"/></ROWDATA>)");
}

// UNION, UNION ALL, EXCEPT and INTERSECT with ORDER BY: NULLs one value, INTERSECT before UNION and
// EXCEPT as SQL Server reads them, ORDER BY a name or a position of the first query; queries of
// other numbers of columns and an ORDER BY outside the list fail with SQL Server's errors.
TEST_F(PassThroughByName, UnionsExceptAndIntersectCombineAsSqlServerCombines) {
    const TableCase cases[] = {
        {kTables, nullptr, ""},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 UNION SELECT a FROM u4) AS d", "4", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 UNION ALL SELECT a FROM u4) AS d", "7", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 EXCEPT SELECT a FROM u4) AS d", "1", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 INTERSECT SELECT a FROM u4) AS d", "2", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 UNION SELECT a FROM u4 INTERSECT SELECT 3) AS d", "4",
         ""},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 EXCEPT SELECT a FROM u4 INTERSECT SELECT 1) AS d", "2",
         ""},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 INTERSECT SELECT a FROM u4 UNION SELECT 3) AS d", "3",
         ""},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 UNION SELECT a FROM u4 EXCEPT SELECT 1) AS d", "3", ""},
        {"SELECT a FROM s4 UNION SELECT a, c FROM u4", nullptr,
         "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of "
         "expressions in their target lists."},
        {"SELECT a FROM s4 UNION SELECT a FROM u4 ORDER BY b", nullptr,
         "ORDER BY items must appear in the select list if the statement contains a UNION, INTERSECT or "
         "EXCEPT operator."},
        {"SELECT a FROM s4 ORDER BY a UNION SELECT 1", nullptr, "Incorrect syntax near 'UNION'."},
        {"SELECT a AS k FROM s4 UNION SELECT a AS m FROM u4 ORDER BY m", nullptr,
         "ORDER BY items must appear in the select list if the statement contains a UNION, INTERSECT or "
         "EXCEPT operator."},
        {"SELECT COUNT(*) AS v FROM (SELECT a FROM s4 UNION ALL SELECT TOP 1 a FROM u4) AS d", "5", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP 1 a FROM s4 UNION ALL SELECT a FROM u4) AS d", "4", ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP 2 a FROM s4 UNION ALL SELECT TOP (1) a FROM u4) AS d", "3",
         ""},
        {"SELECT COUNT(*) AS v FROM (SELECT TOP 0 a FROM s4 UNION SELECT a FROM u4 INTERSECT SELECT TOP 1 a "
         "FROM u4 WHERE a = 3) AS d",
         "1", ""},
    };
    RunCases(root_, cases);
    ExpectAnswer(root_, "SELECT a FROM s4 UNION SELECT a FROM u4 INTERSECT SELECT 3 ORDER BY 1",
                 R"(<ROWDATA><ROW/><ROW a="1"/><ROW a="2"/><ROW a="3"/></ROWDATA>)");
    ExpectAnswer(root_, "SELECT a AS k FROM s4 UNION SELECT a FROM u4 ORDER BY k DESC",
                 R"(<ROWDATA><ROW k="3"/><ROW k="2"/><ROW k="1"/><ROW/></ROWDATA>)");
    ExpectAnswer(root_, "SELECT b FROM s4 INTERSECT SELECT 'X' ORDER BY 1",
                 R"(<ROWDATA><ROW b="x"/></ROWDATA>)");
}

// Subqueries in each place (a column, a condition, HAVING, a derived table, a common table
// expression, TOP), IN and NOT IN with NULLs, EXISTS, BETWEEN, LIKE with ESCAPE, IS NULL and CASE
// of both forms without ELSE give SQL Server's values; a comparison with ALL, ANY or SOME and a
// derived table's list of column names are refused naming them, and an IN subquery of two columns,
// a LIKE's ESCAPE of two characters and a common table expression's list of another number of
// columns fail as on SQL Server.
TEST_F(PassThroughByName, SubqueriesAndPredicatesAreSqlServers) {
    const TableCase cases[] = {
        {kTables, nullptr, ""},
        {"SELECT (SELECT MAX(a) FROM u4) AS v", "3", ""},
        {"SELECT (SELECT c FROM u4 WHERE u4.a = s4.a) AS v FROM s4 WHERE b = 'x'", "p", ""},
        {"SELECT (SELECT c FROM u4 WHERE u4.a = s4.a) AS v FROM s4 WHERE b = 'y'", "", ""},
        {"SELECT (SELECT a FROM u4) AS v", nullptr, "Subquery returned more than 1 value."},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a = (SELECT MIN(a) FROM u4)", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE (SELECT a FROM u4 WHERE a = 9) IS NULL", "4", ""},
        {"SELECT a AS v FROM s4 GROUP BY a HAVING COUNT(*) > (SELECT COUNT(*) FROM u4 WHERE a = 1)", "2", ""},
        {"SELECT MAX(x) AS v FROM (SELECT a AS x FROM s4) d", "2", ""},
        {"SELECT d.x AS v FROM (SELECT TOP 1 a AS x FROM s4 ORDER BY a DESC) AS d", "2", ""},
        {"SELECT y FROM (SELECT 1 AS x) AS d (y)", nullptr,
         "A derived table's list of column names is not run by the embedded database engine."},
        {"WITH c AS (SELECT a FROM s4 WHERE a > 1) SELECT COUNT(*) AS v FROM c", "2", ""},
        {"WITH c (k) AS (SELECT a FROM s4) SELECT MAX(k) AS v FROM c", "2", ""},
        {"WITH c AS (SELECT a FROM s4), d AS (SELECT a FROM c WHERE a = 2) SELECT COUNT(*) AS v FROM d", "2",
         ""},
        {"WITH c AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM c WHERE n < 5) SELECT SUM(n) AS v FROM c",
         "15", ""},
        {"WITH c (x, y) AS (SELECT 1) SELECT x FROM c", nullptr,
         "'c' has fewer columns than were specified in the column list."},
        {"WITH c (x) AS (SELECT 1, 2) SELECT x FROM c", nullptr,
         "'c' has more columns than were specified in the column list."},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a IN (SELECT a FROM u4)", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a NOT IN (SELECT a FROM u4)", "0", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a NOT IN (SELECT a FROM u4 WHERE a IS NOT NULL)", "2", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a IN (1, NULL)", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a NOT IN (1, NULL)", "0", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a IN (SELECT a, c FROM u4)", nullptr,
         "Only one expression can be specified in the select list when the subquery is not introduced with "
         "EXISTS."},
        {"SELECT COUNT(*) AS v FROM s4 WHERE EXISTS (SELECT 1 FROM u4 WHERE u4.a = s4.a)", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE NOT EXISTS (SELECT * FROM u4 WHERE u4.a = s4.a)", "3", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a > ALL (SELECT a FROM u4)", nullptr,
         "A comparison with ALL (...) is not run by the embedded database engine."},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a = ANY (SELECT a FROM u4)", nullptr,
         "A comparison with ANY (...) is not run by the embedded database engine."},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a < SOME (SELECT a FROM u4)", nullptr,
         "A comparison with SOME (...) is not run by the embedded database engine."},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a BETWEEN 1 AND 2", "3", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a BETWEEN 2 AND 1", "0", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a NOT BETWEEN 2 AND 3", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a BETWEEN NULL AND 3", "0", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE b BETWEEN 'X' AND 'y'", "2", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a BETWEEN '1' AND '1'", "1", ""},
        {"SELECT CASE WHEN 'a_b' LIKE 'a!_b' ESCAPE '!' THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT CASE WHEN 'axb' LIKE 'a!_b' ESCAPE '!' THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN '10%' LIKE '10\\%' ESCAPE '\\' THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT CASE WHEN 'a' LIKE 'a' ESCAPE NULL THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 'a' LIKE 'a' ESCAPE 'xy' THEN 1 ELSE 0 END AS v", nullptr,
         "The invalid escape character \"xy\" was specified in a LIKE predicate."},
        {"SELECT CASE WHEN 'a ' LIKE 'a' THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT CASE WHEN 'a' LIKE 'a ' THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN NULL LIKE '%' THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE b LIKE '[x-y]'", "2", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a IS NULL", "1", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE NOT a IS NULL", "3", ""},
        {"SELECT COUNT(*) AS v FROM s4 WHERE a = NULL", "0", ""},
        {"SELECT CASE a WHEN 1 THEN 'one' WHEN 2 THEN 'two' END AS v FROM s4 WHERE b = 'x'", "one", ""},
        {"SELECT CASE a WHEN 1 THEN 'one' WHEN 2 THEN 'two' END AS v FROM s4 WHERE b = 'z'", "", ""},
        {"SELECT CASE a WHEN NULL THEN 'n' END AS v FROM s4 WHERE b = 'z'", "", ""},
        {"SELECT CASE WHEN a > 1 THEN 'big' END AS v FROM s4 WHERE b = 'x'", "", ""},
        {"SELECT CASE WHEN 1 = 1 THEN 1 WHEN 1 / 0 = 1 THEN 2 END AS v", "1", ""},
        {"SELECT CASE 1 WHEN 1 THEN 'a' WHEN 1 THEN 'b' END AS v", "a", ""},
    };
    RunCases(root_, cases);
}

// INSERT (VALUES of several rows, a column list in another order, INSERT ... SELECT, DEFAULT VALUES,
// INTO left out), UPDATE (several columns, each from the row as it was, UPDATE ... FROM a join,
// UPDATE TOP (n)) and DELETE (FROM left out, DELETE ... FROM a join, DELETE TOP (n)) write what SQL
// Server writes, read back; a list and values of other numbers, a column named twice and a column
// the table lacks fail as on SQL Server, and a failing write leaves nothing written.
TEST_F(PassThroughByName, WritesAreReadBackAsSqlServerWritesThem) {
    const std::string sum = "SELECT SUM(n) AS v FROM s4";
    const std::string count = "SELECT COUNT(*) AS v FROM s4";
    const TableCase cases[] = {
        {kTables, nullptr, ""},
        {"INSERT INTO s4 (b, a) VALUES ('k', 10), ('l', 11)", nullptr, "",
         "SELECT SUM(a) AS v FROM s4 WHERE b IN ('k', 'l')", "21"},
        {"INSERT INTO s4 DEFAULT VALUES", nullptr, "",
         "SELECT COUNT(*) AS v FROM s4 WHERE b IS NULL AND n = 0", "2"},
        {"INSERT s4 (a, b) SELECT a, c FROM u4 WHERE a IS NOT NULL", nullptr, "",
         "SELECT COUNT(*) AS v FROM s4 WHERE b IN ('p', 'q')", "2"},
        {"INSERT INTO s4 (a, b) SELECT a, c FROM u4 WHERE 1 = 0", nullptr, "", count, "9"},
        {"INSERT INTO s4 (a) VALUES (2.9)", nullptr, "", "SELECT MAX(a) AS v FROM s4 WHERE a < 3", "2"},
        {"INSERT INTO s4 (a, b) VALUES (-2147483648, '')", nullptr, "",
         "SELECT COUNT(*) AS v FROM s4 WHERE b = '' AND a = -2147483648", "1"},
        {"DELETE FROM s4 WHERE a > 2 OR a < 0 OR b IS NULL AND a IS NULL OR a = 2 AND b IS NULL", nullptr, "",
         count, "4"},
        {"INSERT INTO s4 (a, b) VALUES (5, 'ok'), (6, 'toolong')", nullptr,
         "String or binary data would be truncated", "SELECT COUNT(*) AS v FROM s4 WHERE a IN (5, 6)", "0"},
        {"INSERT INTO s4 (a, n) VALUES (1, NULL)", nullptr, "Cannot insert the value NULL into column 'n'",
         count, "4"},
        {"INSERT INTO s4 (a) VALUES (2147483648)", nullptr, "Arithmetic overflow error", count, "4"},
        {"INSERT INTO s4 (a, b) VALUES (1)", nullptr,
         "There are more columns in the INSERT statement than values specified in the VALUES clause. The "
         "number "
         "of values in the VALUES clause must match the number of columns specified in the INSERT statement.",
         count, "4"},
        {"INSERT INTO s4 (a) VALUES (1, 2)", nullptr,
         "There are fewer columns in the INSERT statement than values specified in the VALUES clause.", count,
         "4"},
        {"INSERT INTO s4 (a) VALUES (7), (1, 2)", nullptr, "There are fewer columns in the INSERT statement",
         count, "4"},
        {"INSERT INTO s4 VALUES (1, 'a')", nullptr,
         "Column name or number of supplied values does not match table definition.", count, "4"},
        {"INSERT INTO s4 (a, zz) VALUES (1, 2)", nullptr, "Invalid column name 'zz'.", count, "4"},
        {"INSERT INTO s4 (a, A) VALUES (1, 2)", nullptr,
         "The column name 'A' is specified more than once in the SET clause or column list of an INSERT.",
         count, "4"},
        {"INSERT INTO s4 (a) SELECT a, c FROM u4", nullptr,
         "The select list for the INSERT statement contains more items than the insert list. The number of "
         "SELECT values must match the number of INSERT columns.",
         count, "4"},
        {"INSERT INTO s4 (a, b) SELECT a FROM u4", nullptr,
         "The select list for the INSERT statement contains fewer items than the insert list.", count, "4"},
        {"UPDATE s4 SET b = 'm', n = a * 10 WHERE a = 2", nullptr, "",
         "SELECT SUM(n) AS v FROM s4 WHERE b = 'm'", "20"},
        {"UPDATE s4 SET a = a + 1, b = CAST(a AS VARCHAR(5)) WHERE b = 'x'", nullptr, "",
         "SELECT b AS v FROM s4 WHERE a = 2 AND n = 0", "1"},
        {"UPDATE s4 SET n = 7 FROM s4 INNER JOIN u4 ON s4.a = u4.a - 1", nullptr, "", sum, "14"},
        {"UPDATE s SET n = 5 FROM s4 AS s JOIN u4 AS u ON u.a = s.a + 1 WHERE u.c = 'q'", nullptr, "", sum,
         "10"},
        {"UPDATE s4 SET n = n + 1 WHERE 1 = 0", nullptr, "", sum, "10"},
        {"UPDATE s4 SET n = 1, N = 2", nullptr, "is specified more than once in the SET clause", sum, "10"},
        {"UPDATE s4 SET zz = 1", nullptr, "Invalid column name 'zz'.", sum, "10"},
        {"UPDATE s4 SET n = NULL", nullptr, "Cannot insert the value NULL into column 'n'", sum, "10"},
        {"UPDATE s4 SET n = 'x'", nullptr, "Conversion failed when converting the varchar value 'x'", sum,
         "10"},
        {"UPDATE s4 SET n = 10 / (a - 1) WHERE a IS NOT NULL", nullptr, "Divide by zero error encountered.",
         sum, "10"},
        {"INSERT INTO s4 (a) SELECT 10 / (a - 3) FROM u4", nullptr, "Divide by zero error encountered.",
         count, "4"},
        {"DELETE s4 FROM s4 JOIN u4 ON s4.a = u4.a WHERE 1 / (s4.a - 1) = 0", nullptr,
         "Divide by zero error encountered.", count, "4"},
        {"UPDATE TOP (1) s4 SET n = 100 WHERE a = 2", nullptr, "", sum, "105"},
        {"UPDATE TOP (2) s4 SET n = n + 1000", nullptr, "", "SELECT COUNT(*) AS v FROM s4 WHERE n >= 1000",
         "2"},
        {"UPDATE TOP (0) s4 SET n = 9", nullptr, "", "SELECT COUNT(*) AS v FROM s4 WHERE n = 9", "0"},
        {"UPDATE TOP (-1) s4 SET n = 9", nullptr, "A TOP N or FETCH rows count value may not be negative.",
         "SELECT COUNT(*) AS v FROM s4 WHERE n = 9", "0"},
        {"UPDATE TOP (1) s4 SET n = 9 FROM u4", nullptr,
         "UPDATE TOP (...) ... FROM is not run by the embedded database engine.",
         "SELECT COUNT(*) AS v FROM s4 WHERE n = 9", "0"},
        {"WITH c AS (SELECT 2 AS a) INSERT s4 (a) SELECT a FROM c", nullptr, "", count, "5"},
        {"WITH c AS (SELECT 2 AS a) UPDATE TOP (1) s4 SET n = 50 WHERE a IN (SELECT a FROM c) AND n = 0",
         nullptr, "", "SELECT COUNT(*) AS v FROM s4 WHERE n = 50", "1"},
        {"WITH c AS (SELECT 50 AS n) DELETE TOP (1) s4 WHERE n IN (SELECT n FROM c)", nullptr, "", count,
         "4"},
        {"DELETE TOP (1) FROM dbo.s4 WITH (ROWLOCK) WHERE a = 2 OPTION (MAXRECURSION 10)", nullptr, "", count,
         "3"},
        {"DECLARE @n INT = 0; DELETE TOP (@n) s4", nullptr, "", count, "3"},
        {"DELETE TOP (-1) FROM s4", nullptr, "A TOP N or FETCH rows count value may not be negative.", count,
         "3"},
        {"DELETE s4 FROM s4 INNER JOIN u4 ON s4.a = u4.a - 1", nullptr, "", count, "2"},
        {"INSERT INTO s4 (a, b) VALUES (1, 'x'), (3, 'w')", nullptr, "", count, "4"},
        {"DELETE FROM s4 FROM s4 JOIN u4 ON s4.a + 2 = u4.a", nullptr, "", count, "2"},
        {"DELETE s FROM s4 s WHERE s.b = 'w'", nullptr, "", count, "1"},
        {"INSERT INTO s4 (a, b) VALUES (4, 'v'), (5, 'u')", nullptr, "", count, "3"},
        {"DELETE s4 WHERE a IS NULL", nullptr, "", count, "2"},
        {"DELETE FROM u4 FROM s4", nullptr,
         "DELETE of a table its FROM does not name is not run by the embedded database engine.",
         "SELECT COUNT(*) AS v FROM u4", "3"},
        {"DELETE TOP (1) s FROM s4 AS s JOIN u4 AS u ON u.c = 'q'", nullptr, "", count, "1"},
    };
    RunCases(root_, cases);
}

// The operators: unary + and -, ~ of each whole-number type (of its type: a tinyint's 255, a bit's
// 0), of NULL, refused for a text; the comparisons, != and <>, !< and !> (not less, not greater),
// of numbers, texts as the database compares them, dates and NULL.
TEST_F(PassThroughByName, OperatorsAreSqlServers) {
    const TableCase cases[] = {
        {"SELECT -(-3) AS v", "3", ""},
        {"SELECT - -2147483648 AS v", "2147483648", ""},
        {"SELECT -CAST(-2147483648 AS INT) AS v", nullptr, "Arithmetic overflow error"},
        {"SELECT -NULL AS v", "", ""},
        {"SELECT +5 AS v", "5", ""},
        {"SELECT ~5 AS v", "-6", ""},
        {"SELECT ~2147483647 AS v", "-2147483648", ""},
        {"SELECT ~CAST(0 AS TINYINT) AS v", "255", ""},
        {"SELECT ~CAST(200 AS TINYINT) AS v", "55", ""},
        {"SELECT 1 + ~CAST(0 AS TINYINT) AS v", "256", ""},
        {"SELECT ~CAST(1 AS BIT) AS v", "0", ""},
        {"SELECT ~CAST(0 AS BIT) AS v", "1", ""},
        {"SELECT ~CAST(0 AS SMALLINT) AS v", "-1", ""},
        {"SELECT ~CAST(5 AS BIGINT) AS v", "-6", ""},
        {"SELECT ~CAST(-9223372036854775808 AS BIGINT) AS v", "9223372036854775807", ""},
        {"SELECT ~CAST(NULL AS TINYINT) AS v", "", ""},
        {"SELECT ~'a' AS v", nullptr, "Operand data type varchar is invalid for ~ operator."},
        {"SELECT ~1.5 AS v", nullptr, "Operand data type numeric is invalid for ~ operator."},
        {"SELECT CASE WHEN 1 != 2 THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT CASE WHEN 1 <> 1 THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN NULL != 1 THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 'a' != 'A' THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 'a' <> 'a ' THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 'b' > 'A' THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT CASE WHEN 1.0 != 1 THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 1 != '1' THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 1 <= 1 AND 2 >= 3 THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 1 !< 2 THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 2 !< 2 THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT CASE WHEN 3 !> 2 THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN 2 !> 2 THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT CASE WHEN NOT 1 !> 0 THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT CASE WHEN 1 !< NULL THEN 1 ELSE 0 END AS v", "0", ""},
        {"SELECT CASE WHEN CAST('2026-01-01' AS DATETIME) !> '2026-01-02' THEN 1 ELSE 0 END AS v", "1", ""},
        {"SELECT COUNT(*) AS v FROM art_generali WHERE c_articolo !< 'base' AND c_articolo !> 'BASE90'", "2",
         ""},
        {"SELECT CASE WHEN 1 ! = 2 THEN 1 ELSE 0 END AS v", nullptr, "Incorrect syntax near '!'."},
    };
    RunCases(root_, cases);
}

// DECLARE and SET of variables, EXEC and EXECUTE of the database's procedures (positional and named
// arguments, OUTPUT parameters, the return status), CREATE, ALTER and DROP of a caller's tables,
// views and indexes, transactions and the SET options, each read back: what SQL Server runs gives its
// outcome, what it refuses fails with its error, and a form the engine does not compute is refused
// naming it, with nothing of the text run.
TEST_F(PassThroughByName, VariablesProceduresTablesTransactionsAndOptionsAreSqlServers) {
    const std::string count = "SELECT COUNT(*) AS v FROM o4";
    const std::string last = "SELECT MAX(n) AS v FROM o4";
    const std::string counter =
        "SELECT n_ultimo_protocollo AS v FROM tab_numeratori_anni WHERE c_numeratore = 'SCT'";
    const std::string exists = "There is already an object named ";
    const std::string notRun = " is not run by the embedded database engine.";
    const TableCase cases[] = {
        {"CREATE TABLE o4 (n INT)", nullptr, "", count, "0"},
        {"DECLARE @a INT, @b VARCHAR(3) = 'abcd'; SELECT @b AS v", "abc", ""},
        {"DECLARE @a INT; SELECT @a AS v", "", ""},
        {"DECLARE @a INT = 1, @b INT = @a + 1; INSERT INTO o4 VALUES (@b)", nullptr, "", last, "2"},
        {"DECLARE @a INT; SET @a = (SELECT COUNT(*) FROM art_generali); INSERT INTO o4 VALUES (@a)", nullptr,
         "", last, "17"},
        {"DECLARE @a INT = 5; SET @a = NULL; SELECT @a AS v", "", ""},
        {"DECLARE @a TINYINT = -1", nullptr, "Arithmetic overflow error for data type tinyint, value = -1."},
        {"DECLARE @a INT; SET @a = 'x'", nullptr, "Conversion failed when converting the varchar value 'x'"},
        {"DECLARE @a INT; SET @a = (SELECT c_articolo FROM art_generali)", nullptr,
         "Subquery returned more than 1 value."},
        {"INSERT INTO o4 VALUES (3); SET @z = 1", nullptr, "Must declare the scalar variable \"@z\".", count,
         "2"},
        {"INSERT INTO o4 VALUES (3); DECLARE @a INT = 1; DECLARE @A INT = 2", nullptr,
         "The variable name '@A' has already been declared. Variable names must be unique within a query "
         "batch or "
         "stored procedure.",
         count, "2"},
        {"DECLARE @a INT, @b INT, @a INT", nullptr, "The variable name '@a' has already been declared."},
        {"DECLARE @a INT = 1; SET @a += 1", nullptr, "The assignment +=" + notRun},
        {"DECLARE @t TABLE (k INT)", nullptr, "DECLARE @t TABLE" + notRun},
        {"EXEC dbo.sp_fasce_prezzo 'BASE60', ''", nullptr, ""},
        {"EXEC sp_fasce_prezzo @c_articolo = 'BASE60', @c_scheda = ''", nullptr, ""},
        {"EXECUTE dbo.sp_fasce_prezzo @c_scheda = '', @c_articolo = 'BASE60'", nullptr, ""},
        {"INSERT INTO o4 VALUES (4); EXEC dbo.sp_fasce_prezzo @c_articolo = 'BASE60', @nonesiste = 1",
         nullptr, "@nonesiste is not a parameter for procedure sp_fasce_prezzo.", count, "3"},
        {"EXEC dbo.sp_fasce_prezzo @c_articolo = 'BASE60', ''", nullptr,
         "Must pass parameter number 2 and subsequent parameters as '@name = value'."},
        {"DECLARE @n INT = 5, @e INT, @b INT; "
         "EXEC dbo.w9_sp_get_ultimo_numero 'SCT', 0, @n OUTPUT, @e OUTPUT, @b OUTPUT; "
         "INSERT INTO o4 VALUES (@n + 1000)",
         nullptr, "", last, "1007"},
        {"DECLARE @n INT = 5; "
         "EXEC dbo.w9_sp_get_ultimo_numero @n_anno = 0, @c_numeratore = 'SCT', @n_ultimo_protocollo = @n "
         "OUT; "
         "INSERT INTO o4 VALUES (@n + 2000)",
         nullptr, "", last, "2008"},
        {"DECLARE @n INT = 5; EXEC dbo.w9_sp_get_ultimo_numero 'SCT', 0, @n; INSERT INTO o4 VALUES (@n + "
         "3000)",
         nullptr, "", last, "3005"},
        {"DECLARE @n INT = 5; EXEC dbo.w9_sp_get_ultimo_numero 'NONE', 0, @n OUTPUT; "
         "INSERT INTO o4 VALUES (@n + 4000)",
         nullptr, "", last, "4005"},
        {"SELECT 1 AS v", "1", "", counter, "9"},
        {"DECLARE @r INT = 5; EXEC @r = dbo.sp_fasce_prezzo 'BASE60', ''; INSERT INTO o4 VALUES (@r + 5000)",
         nullptr, "", last, "5000"},
        {"INSERT INTO o4 VALUES (6000); EXEC @zz = dbo.sp_fasce_prezzo 'BASE60', ''", nullptr,
         "Must declare the scalar variable \"@zz\".", last, "5000"},
        {"CREATE TABLE k4 (a INT NOT NULL PRIMARY KEY, b VARCHAR(5)); INSERT INTO k4 VALUES (1, 'x')",
         nullptr, "", "SELECT b AS v FROM k4", "x"},
        {"CREATE TABLE k4 (a INT)", nullptr, exists + "'k4' in the database."},
        {"CREATE TABLE dbo.[k4] (a INT)", nullptr, exists + "'k4' in the database."},
        {"CREATE TABLE k5 (a INT, A INT)", nullptr,
         "Column names in each table must be unique. Column name 'A' in table 'k5' is specified more than "
         "once."},
        {"CREATE VIEW v4 AS SELECT a, b FROM k4 WHERE a > 0", nullptr, "", "SELECT COUNT(*) AS v FROM v4",
         "1"},
        {"CREATE VIEW v4 AS SELECT 1 AS a", nullptr, exists + "'v4' in the database."},
        {"CREATE VIEW k4 AS SELECT 1 AS a", nullptr, exists + "'k4' in the database."},
        {"CREATE INDEX ix4 ON k4 (b)", nullptr, ""},
        {"CREATE UNIQUE INDEX ux4 ON k4 (b DESC)", nullptr, "", "SELECT COUNT(*) AS v FROM k4 WHERE b = 'X'",
         "1"},
        {"INSERT INTO k4 VALUES (2, 'X')", nullptr, "Cannot insert duplicate key",
         "SELECT COUNT(*) AS v FROM k4", "1"},
        {"ALTER TABLE k4 ADD c INT NULL", nullptr, "", "SELECT COUNT(*) AS v FROM k4 WHERE c IS NULL", "1"},
        {"ALTER TABLE k4 ADD c INT", nullptr,
         "Column names in each table must be unique. Column name 'c' in table 'k4' is specified more than "
         "once."},
        {"ALTER TABLE k4 ADD d INT NULL, e VARCHAR(3)", nullptr,
         "ALTER TABLE ... ADD of more than one column" + notRun},
        {"ALTER TABLE k4 ADD e INT NOT NULL", nullptr,
         "ALTER TABLE ... ADD of a NOT NULL column without a DEFAULT" + notRun},
        {"ALTER TABLE k4 ALTER COLUMN b VARCHAR(10)", nullptr, "ALTER TABLE ... ALTER COLUMN" + notRun},
        {"ALTER TABLE k4 DROP COLUMN d", nullptr,
         "ALTER TABLE DROP COLUMN failed because column 'd' does not exist in table 'k4'."},
        {"ALTER TABLE k4 DROP COLUMN c", nullptr, ""},
        {"SELECT c FROM k4", nullptr, "Invalid column name 'c'."},
        {"ALTER TABLE k4 DROP COLUMN b", nullptr,
         "The index 'ix4' is dependent on column 'b'. ALTER TABLE DROP COLUMN b failed because one or more "
         "objects "
         "access this column.",
         "SELECT b AS v FROM k4", "x"},
        {"ALTER TABLE nonesiste ADD x INT", nullptr,
         "Cannot find the object \"nonesiste\" because it does not exist or you do not have permissions."},
        {"DROP INDEX ix4 ON k4", nullptr, ""},
        {"DROP INDEX IF EXISTS ix4 ON k4", nullptr, ""},
        {"DROP INDEX ix4 ON k4", nullptr, "Cannot drop the index 'k4.ix4', because it does not exist"},
        {"DROP VIEW v4", nullptr, ""},
        {"SELECT COUNT(*) AS v FROM v4", nullptr, "Invalid object name 'v4'."},
        {"DROP VIEW v4", nullptr,
         "Cannot drop the view 'v4', because it does not exist or you do not have permission."},
        {"DROP VIEW IF EXISTS v4", nullptr, ""},
        {"DROP TABLE k4", nullptr, ""},
        {"SELECT COUNT(*) AS v FROM k4", nullptr, "Invalid object name 'k4'."},
        {"DROP TABLE dbo.k4", nullptr,
         "Cannot drop the table 'k4', because it does not exist or you do not have permission."},
        {"DROP TABLE IF EXISTS k4", nullptr, ""},
        {"BEGIN TRAN; INSERT INTO o4 VALUES (1); SELECT COUNT(*) AS v FROM o4 WHERE n = 1; ROLLBACK", "1", "",
         "SELECT COUNT(*) AS v FROM o4 WHERE n = 1", "0"},
        {"BEGIN TRANSACTION t1; INSERT INTO o4 VALUES (1); COMMIT TRANSACTION t1", nullptr, "",
         "SELECT COUNT(*) AS v FROM o4 WHERE n = 1", "1"},
        {"BEGIN TRAN; CREATE TABLE k6 (a INT); ROLLBACK", nullptr, ""},
        {"SELECT COUNT(*) AS v FROM k6", nullptr, "Invalid object name 'k6'."},
        {"INSERT INTO o4 VALUES (1); SAVE TRAN s; INSERT INTO o4 VALUES (1)", nullptr,
         "SAVE TRANSACTION" + notRun, "SELECT COUNT(*) AS v FROM o4 WHERE n = 1", "1"},
        {"BEGIN DISTRIBUTED TRANSACTION", nullptr, "BEGIN DISTRIBUTED" + notRun},
        {"SET NOCOUNT ON; SELECT 1 AS v", "1", ""},
        {"SET NOCOUNT OFF; SELECT 1 AS v", "1", ""},
        {"SET ANSI_NULLS ON; SELECT COUNT(*) AS v FROM art_generali WHERE ds_aggiuntiva = NULL", "0", ""},
        {"SET CONCAT_NULL_YIELDS_NULL ON; SELECT 'a' + NULL AS v", "", ""},
        {"SET DATEFIRST 7; SELECT DATEPART(weekday, '2026-12-20') AS v", "1", ""},
        {"SET DATEFIRST 07; SELECT DATEPART(weekday, '2026-12-21') AS v", "2", ""},
        {"SET ROWCOUNT 00; SELECT COUNT(*) AS v FROM art_generali", "17", ""},
        {"SET DATEFORMAT mdy; SELECT MONTH('12/01/2026') AS v", "12", ""},
        {"SET DATEFORMAT 'mdy'; SELECT MONTH('12/01/2026') AS v", "12", ""},
        {"SET LANGUAGE us_english; SELECT 1 AS v", "1", ""},
        {"SET LANGUAGE N'us_english'; SELECT 1 AS v", "1", ""},
        {"SET ROWCOUNT 0; SELECT COUNT(*) AS v FROM art_generali", "17", ""},
        {"SET nocount on; SELECT 1 AS v", "1", ""},
        {"SET ANSI_NULLS, QUOTED_IDENTIFIER ON; SELECT 1 AS v", "1", ""},
        {"SET ANSI_NULLS , ANSI_PADDING,ANSI_WARNINGS ON; SELECT 2 AS v", "2", ""},
        {"INSERT INTO o4 VALUES (1); SET ANSI_NULLS, QUOTED_IDENTIFIER OFF", nullptr,
         "SET ANSI_NULLS OFF is not run by the embedded database engine: it computes with SET ANSI_NULLS ON.",
         "SELECT COUNT(*) AS v FROM o4 WHERE n = 1", "1"},
        {"SET CONCAT_NULL_YIELDS_NULL OFF", nullptr, "it computes with SET CONCAT_NULL_YIELDS_NULL ON."},
        {"SET DATEFIRST 1", nullptr, "SET DATEFIRST 1 is not run by the embedded database engine"},
        {"SET DATEFORMAT dmy", nullptr, "SET DATEFORMAT dmy is not run by the embedded database engine"},
        {"SET LANGUAGE italiano", nullptr,
         "SET LANGUAGE italiano is not run by the embedded database engine"},
        {"SET ROWCOUNT 1", nullptr, "SET ROWCOUNT 1 is not run by the embedded database engine"},
        {"SET TEXTSIZE 100", nullptr, "SET TEXTSIZE 100" + notRun},
        {"SET IDENTITY_INSERT o4 ON", nullptr, "SET IDENTITY_INSERT o4 ON" + notRun},
    };
    RunCases(root_, cases);
}

} // namespace
