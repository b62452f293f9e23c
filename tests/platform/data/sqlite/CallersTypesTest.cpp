// SQL Server's types of a caller's expressions: the data type precedence and the result types as
// data, and the conversions SQL Server makes implicitly written into a caller's text as CASTs, with
// the columns' types of a schema given here.
#include "platform/data/sqlite/CallersTypes.h"
#include "platform/data/DataError.h"
#include "platform/data/SqlLexer.h"
#include "platform/data/sqlite/CallersText.h"
#include "platform/data/sqlite/SeparateQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using data::sqlite::types::SqlType;
using B = SqlType::Base;
namespace types = data::sqlite::types;

SqlType T(B base, int precision = 0, int scale = 0) {
    return types::TypeOf(base, precision, scale);
}

// The result types SQL Server's documentation gives for its operators and functions.
TEST(CallersTypes, ResultTypesAreSqlServers) {
    const struct {
        const char* op;
        SqlType a, b;
        const char* result; // as CAST writes it
    } arithmetic[] = {
        {"+", T(B::Int), T(B::Int), "INT"},
        {"*", T(B::TinyInt), T(B::TinyInt), "TINYINT"},
        {"+", T(B::Int), T(B::BigInt), "BIGINT"},
        {"+", T(B::Int), T(B::Numeric, 10, 0), "DECIMAL(11,0)"}, // 2147483647 + 2147483648
        {"*", T(B::Numeric, 5, 2), T(B::Numeric, 4, 1), "DECIMAL(10,3)"},
        {"/", T(B::Int), T(B::Numeric, 2, 1), "DECIMAL(17,6)"}, // 7 / 2.0 is 3.500000
        {"+", T(B::Numeric, 38, 10), T(B::Numeric, 38, 10), "DECIMAL(38,10)"},
        {"+", T(B::Money), T(B::Int), "MONEY"},
        {"+", T(B::Float), T(B::Numeric, 5, 2), "FLOAT"},
        {"-", T(B::DateTime), T(B::Int), "DATETIME"},
        {"*", T(B::VarChar), T(B::Int), "INT"},
    };
    for (const auto& c : arithmetic)
        EXPECT_EQ(types::CastName(types::ArithmeticResult(c.op, c.a, c.b)), c.result) << c.op;
    const struct {
        const char* name;
        SqlType argument;
        const char* result;
    } functions[] = {
        {"SUM", T(B::SmallInt), "INT"},
        {"SUM", T(B::BigInt), "BIGINT"},
        {"SUM", T(B::Numeric, 5, 2), "DECIMAL(38,2)"},
        {"AVG", T(B::Numeric, 5, 2), "DECIMAL(38,6)"},
        {"AVG", T(B::TinyInt), "INT"},
        {"MAX", T(B::SmallInt), "SMALLINT"},
        {"ABS", T(B::Int), "INT"},
        {"COUNT", T(B::VarChar), "INT"},
        {"SUM", T(B::Real), "FLOAT"},
        {"SUM", T(B::SmallMoney), "MONEY"},
    };
    for (const auto& c : functions)
        EXPECT_EQ(types::CastName(types::FunctionResult(c.name, {c.argument})), c.result) << c.name;
    // Precedence: a date over a number over a text; a NULL takes the other side's type.
    EXPECT_EQ(types::Higher(T(B::VarChar), T(B::Int)).base, B::Int);
    EXPECT_EQ(types::Higher(T(B::DateTime), T(B::Float)).base, B::DateTime);
    EXPECT_EQ(types::Higher(T(B::Null), T(B::VarChar)).base, B::VarChar);
    EXPECT_EQ(types::Higher(T(B::NVarChar), T(B::VarChar)).base, B::NVarChar);
    EXPECT_FALSE(types::Higher(T(B::Unknown), T(B::Int)).Known());
    EXPECT_EQ(types::CastName(types::Higher(T(B::Numeric, 5, 2), T(B::Numeric, 10, 0))), "DECIMAL(12,2)");
}

TEST(CallersTypes, DeclaredTypesAreRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"VARCHAR(20)", "VARCHAR(20)"},
        {"nvarchar(max)", "NVARCHAR(MAX)"},
        {"INTEGER", "INT"},
        {"FLOAT DECIMAL(10,2)", "DECIMAL(10,2)"},
        {"NUMERIC(5, 1)", "DECIMAL(5,1)"},
        {"DECIMAL", "DECIMAL(18,0)"},
        {"DATETIME", "DATETIME"},
        {"float", "FLOAT"},
        {"BLOB", ""},
    };
    for (const auto& [declared, type] : cases)
        EXPECT_EQ(types::CastName(types::DeclaredType(declared)), type) << declared;
}

// The columns of a schema given as a map, as the engine's metadata tells them.
using Schema = std::map<std::string, std::vector<std::pair<std::string, SqlType>>>;
types::ColumnLookup ColumnIn(const Schema& schema, const std::string& table, const std::string& column) {
    using Found = types::ColumnLookup::Found;
    auto it = schema.find(table);
    if (it == schema.end()) return types::ColumnLookup{};
    for (const auto& [name, type] : it->second)
        if (name == column) return types::ColumnLookup{Found::Column, type};
    return types::ColumnLookup{Found::NoColumn, {}};
}

// The conversions written into a caller's text, where they go and where none goes.
TEST(CallersTypes, ImplicitConversionsAreWrittenAsCasts) {
    const Schema schema = {
        {"t", {{"c", types::DeclaredType("VARCHAR(10)")}, {"n", T(B::Int)}, {"d", T(B::DateTime)}}},
        {"u", {{"k", T(B::BigInt)}, {"c", T(B::VarChar)}}},
    };
    const types::ColumnOf columns = [&](const std::string& table, const std::string& column) {
        return ColumnIn(schema, table, column);
    };
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT c FROM t WHERE c = 128", "SELECT c FROM t WHERE CAST(c AS INT) = 128"},
        {"SELECT c FROM t WHERE c = 'a'", "SELECT c FROM t WHERE c = 'a'"},
        {"SELECT 1 UNION SELECT '1'", "SELECT 1 UNION SELECT CAST('1' AS INT)"},
        {"SELECT c FROM t UNION ALL SELECT n FROM t",
         "SELECT CAST(c AS INT) AS [c] FROM t UNION ALL SELECT n FROM t"},
        {"SELECT n + 1 AS v FROM t", "SELECT CAST(n + 1 AS INT) AS v FROM t"},
        {"SELECT k + 1 AS v FROM u", "SELECT CAST(k + 1 AS BIGINT) AS v FROM u"},
        {"SELECT n * 2.5 FROM t", "SELECT KL_DECIMAL(n , '2.5', '*', 0, 1, 'DECIMAL(13,1)') FROM t"},
        {"SELECT SUM(n + 1) FROM t", "SELECT CAST(SUM(CAST(n + 1 AS INT)) AS INT) FROM t"},
        {"SELECT COUNT(*) FROM t WHERE d < 50000",
         "SELECT COUNT(*) FROM t WHERE d < CAST(50000 AS DATETIME)"},
        {"SELECT CASE WHEN n = 1 THEN 'a' ELSE 2 END FROM t",
         "SELECT CASE WHEN n = 1 THEN CAST('a' AS INT) ELSE 2 END FROM t"},
        {"SELECT x FROM (SELECT c AS x FROM t) AS s WHERE x IN (1, '2')",
         "SELECT x FROM (SELECT c AS x FROM t) AS s WHERE CAST(x AS INT) IN (1, CAST('2' AS INT))"},
        {"SELECT c FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.c = t.n)",
         "SELECT c FROM t WHERE EXISTS (SELECT 1 FROM u WHERE CAST(u.c AS INT) = t.n)"},
        {"SELECT ISNULL(x, 2.5) FROM (SELECT CAST(NULL AS INT) AS x) AS s",
         "SELECT ISNULL(x, CAST(2.5 AS INT)) FROM (SELECT CAST(NULL AS INT) AS x) AS s"},
        {"SELECT ISNULL(c, 'abcdefghijkl') FROM t",
         "SELECT ISNULL(c, CAST('abcdefghijkl' AS VARCHAR(10))) FROM t"},
        // Unknown types convert nothing: a table the schema does not hold, a parameter, an ambiguous name.
        {"SELECT a FROM nessuna WHERE a = 1", "SELECT a FROM nessuna WHERE a = 1"},
        {"SELECT c FROM t WHERE c = :p", "SELECT c FROM t WHERE c = :p"},
        {"SELECT 1 FROM t, u WHERE c = 1", "SELECT 1 FROM t, u WHERE c = 1"},
        {"DECLARE @s VARCHAR(5); SET @s = '1'; SELECT @s + 1",
         "DECLARE @s VARCHAR(5); SET @s = KL_CONVERT('VARCHAR(5)', '1', NULL, 'varchar'); SELECT "
         "CAST(CAST(@s AS INT) + 1 AS INT)"},
        {"SELECT d - 1 FROM t", "SELECT d + -( 1) FROM t"},
        {"SELECT d - (n + 1) FROM t", "SELECT d + -( (CAST(n + 1 AS INT))) FROM t"},
    };
    for (const auto& [text, typed] : cases)
        EXPECT_EQ(types::WithImplicitConversions(text, columns), typed) << text;
    try {
        types::WithImplicitConversions("SELECT c AS k FROM t GROUP BY k", columns);
        ADD_FAILURE() << "an alias in GROUP BY";
    } catch (const data::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Invalid column name 'k'.");
    }
}

// Where the engine would give another value than SQL Server, the typing writes SQL Server's: a value
// converted to a text as SQL Server writes it (a datetime in its default style, a date without its
// time, a float's six digits, a money's two decimals: each told to the conversion by a CAST to its
// type), datetimes added or taken as days, a text of two cut at 8,000 bytes unless either is of a
// large-value type (whose REPLICATE is told so), and the results that overflow (a float's, a float's
// SUM, a decimal's of 38 digits) converted to their type. What SQL Server refuses of the operators
// and a row's number that no table declares are refused.
TEST(CallersTypes, ValuesAreWrittenAsSqlServerComputesThem) {
    const Schema schema = {
        {"t", {{"c", types::DeclaredType("VARCHAR(10)")}, {"n", T(B::Int)}, {"d", T(B::DateTime)}}},
        {"v",
         {{"f", T(B::Float)},
          {"m", T(B::Money)},
          {"dd", T(B::Date)},
          {"x", types::DeclaredType("DECIMAL(38,0)")},
          {"s", types::DeclaredType("VARCHAR(MAX)")},
          {"w", types::DeclaredType("VARCHAR(5000)")}}},
        {"o", {{"oid", T(B::Int)}}},
    };
    const types::ColumnOf columns = [&](const std::string& table, const std::string& column) {
        return ColumnIn(schema, table, column);
    };
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT d FROM t WHERE d LIKE '2026%'", "SELECT d FROM t WHERE CAST(d AS VARCHAR(30)) LIKE '2026%'"},
        {"SELECT dd FROM v WHERE dd NOT LIKE '2026%'",
         "SELECT dd FROM v WHERE CAST(CAST(dd AS DATE) AS VARCHAR(30)) NOT LIKE '2026%'"},
        {"SELECT c FROM t WHERE c LIKE 'a%'", "SELECT c FROM t WHERE c LIKE 'a%'"},
        {"SELECT CAST(f AS VARCHAR(30)) FROM v", "SELECT CAST(CAST(f AS FLOAT) AS VARCHAR(30)) FROM v"},
        {"SELECT CAST(CAST(1 AS FLOAT) AS VARCHAR(30))", "SELECT CAST(CAST(1 AS FLOAT) AS VARCHAR(30))"},
        {"SELECT CONVERT(VARCHAR(10), dd) FROM v", "SELECT CONVERT(VARCHAR(10), CAST(dd AS DATE)) FROM v"},
        {"SELECT CAST(n AS VARCHAR(10)) FROM t", "SELECT CAST(n AS VARCHAR(10)) FROM t"},
        {"SELECT LEN(f), UPPER(d), LEN(c) FROM v, t", "SELECT LEN(CAST(CAST(f AS FLOAT) AS VARCHAR(30))), "
                                                      "UPPER(CAST(d AS VARCHAR(30))), LEN(c) FROM v, t"},
        {"SELECT CAST(m / 8 AS VARCHAR(10)) FROM v",
         "SELECT CAST(CAST(KL_DECIMAL(m , 8, '/', 4, 0, 'MONEY') AS MONEY) AS VARCHAR(10)) FROM v"},
        {"SELECT d - d FROM t", "SELECT CAST(CAST(d AS FLOAT) - CAST(d AS FLOAT) AS DATETIME) FROM t"},
        {"SELECT 'Data: ' + d FROM t",
         "SELECT CAST(CAST(CAST('Data: ' AS DATETIME) AS FLOAT) + CAST(d AS FLOAT) AS DATETIME) FROM t"},
        {"SELECT w + w FROM v", "SELECT CAST(w + w AS VARCHAR(8000)) FROM v"},
        {"SELECT w + 'x', s + w FROM v", "SELECT w + 'x', s + w FROM v"},
        {"SELECT UPPER(s) + w, UPPER(w) + 'x' FROM v",
         "SELECT UPPER(s) + w, CAST(UPPER(w) + 'x' AS VARCHAR(8000)) FROM v"},
        {"SELECT REPLICATE(s, 2), REPLICATE(w, 2) FROM v", "SELECT REPLICATE(s, 2), REPLICATE(w, 2) FROM v"},
        {"SELECT SUM(f), AVG(f) FROM v", "SELECT CAST(SUM(f) AS FLOAT), CAST(AVG(f) AS FLOAT) FROM v"},
        {"SELECT f * 10 FROM v", "SELECT CAST(f * 10 AS FLOAT) FROM v"},
        {"SELECT x + 1 FROM v", "SELECT KL_DECIMAL(x , 1, '+', 0, 0, 'DECIMAL(38,0)') FROM v"},
        {"SELECT n % 2, n & 3 FROM t", "SELECT n % 2, n & 3 FROM t"},
        {"SELECT c AS rowid FROM t ORDER BY rowid", "SELECT c AS rowid FROM t ORDER BY rowid"},
        {"SELECT oid FROM o", "SELECT oid FROM o"},
    };
    for (const auto& [text, typed] : cases)
        EXPECT_EQ(types::WithImplicitConversions(text, columns), typed) << text;
    const std::pair<const char*, const char*> refused[] = {
        {"SELECT f % 2 FROM v", "The data types float and int are incompatible in the modulo operator."},
        {"SELECT 1.5 & 1", "The data types numeric and int are incompatible in the boolean AND operator."},
        {"SELECT n | m FROM t, v",
         "The data types int and money are incompatible in the boolean OR operator."},
        {"SELECT ~f FROM v", "Operand data type float is invalid for ~ operator."},
        {"SELECT rowid FROM t", "Invalid column name 'rowid'."},
        {"DELETE FROM t WHERE _rowid_ = 1", "Invalid column name '_rowid_'."},
        {"SELECT c FROM t ORDER BY OID", "Invalid column name 'OID'."},
    };
    for (const auto& [text, refusal] : refused) {
        try {
            types::WithImplicitConversions(text, columns);
            ADD_FAILURE() << text;
        } catch (const data::EDatabaseError& e) {
            EXPECT_STREQ(e.what(), refusal) << text;
        }
    }
}

} // namespace

namespace {

// The deepest nesting of parentheses of a text, as its tokens hold them.
size_t DeepestParentheses(const std::string& text) {
    size_t depth = 0, deepest = 0;
    for (const data::sql::Token& t : data::sql::Tokenize(text)) {
        if (t.kind != data::sql::TokenKind::Symbol) continue;
        if (t.text == "(") deepest = std::max(deepest, ++depth);
        if (t.text == ")" && depth > 0) --depth;
    }
    return deepest;
}

} // namespace

// The engine's text of a caller's chains of operators, parentheses and deep subqueries nests no
// deeper however long or deep they are: a chain is written as steps side by side, parentheses around
// what delimits itself are dropped, and the subqueries of a statement nested past a few levels that
// read nothing of their outer queries are its common table expressions. A chain of SQLite's own
// operators that converts nothing stays as written.
TEST(CallersTypes, ChainsParenthesesAndDeepSubqueriesAreWrittenFlatForTheEngine) {
    const types::ColumnOf columns = [](const std::string& table, const std::string& column) {
        using Found = types::ColumnLookup::Found;
        if (table != "t") return types::ColumnLookup{};
        if (column == "n") return types::ColumnLookup{Found::Column, T(B::Int)};
        if (column == "c") return types::ColumnLookup{Found::Column, types::DeclaredType("VARCHAR(10)")};
        return types::ColumnLookup{Found::NoColumn, {}};
    };
    const auto engine = [&](const std::string& text) {
        const types::TypedText typed = types::TypeCallersText(text, columns);
        return data::sqlite::CallersText(text, &typed.engine);
    };
    EXPECT_EQ(engine("SELECT n+1-2 AS v FROM t"),
              "SELECT (n REGEXP kl_op_add(1) REGEXP kl_op_cast('INT') REGEXP "
              "kl_op_subtract(2) REGEXP kl_op_cast('INT')) AS v FROM t");
    EXPECT_EQ(engine("SELECT c+'x'+'y' AS v FROM t"),
              "SELECT (c REGEXP kl_op_add('x') REGEXP kl_op_add('y')) COLLATE KLCODE AS v FROM t");
    EXPECT_EQ(engine("SELECT (((n))) AS v FROM t"), "SELECT    n    AS v FROM t");
    EXPECT_EQ(engine("SELECT n & 3 | 4 AS v FROM t"), "SELECT n & 3 | 4 AS v FROM t");
    // Nested on the right past a few levels: written from the innermost operation, each link's left
    // operand after its right one.
    EXPECT_EQ(engine("SELECT 1 - (2 - (3 - (4 - n))) AS v FROM t"),
              "SELECT (        3  REGEXP kl_op_subtract(  (4  REGEXP kl_op_subtract( n) REGEXP "
              "kl_op_cast('INT')) ) REGEXP kl_op_cast('INT')  REGEXP kl_op_rsubtract(2) REGEXP "
              "kl_op_cast('INT')  REGEXP kl_op_rsubtract(1) REGEXP kl_op_cast('INT')) AS v FROM t");
    std::string sum = "n", product = "n", parenthesised = "n", nested = "SELECT n FROM t", mixed;
    for (int i = 0; i < 120; ++i) {
        sum += " + n";
        product += i % 3 == 0 ? " * 1" : i % 3 == 1 ? " / 1" : " % 7";
        parenthesised = "(" + parenthesised + ")";
        if (i == 50) mixed = "(" + sum + ") * (" + product + ")";
    }
    for (int i = 0; i < 31; ++i)
        nested = "SELECT n FROM t WHERE n IN (" + nested + ")";
    // Operations nested on the right, of each family, and a chain whose links each nest on both sides.
    std::string right = "n", texts = "c", decimals = "0.5", dates = "1", both = "n";
    for (int i = 0; i < 60; ++i) {
        if (i < 30) right = "n - (" + std::to_string(i) + " * (" + right + "))";
        if (i < 30) texts = "'" + std::to_string(i) + "' + (c + (" + texts + "))";
        decimals = "1.25 - (" + decimals + ")";
        dates = "CAST('2026-01-01' AS DATETIME) + (" + dates + ")";
        if (i < 6) both = "(" + both + " - (n - " + both + "))";
    }
    const std::pair<std::string, size_t> deep[] = {
        {"SELECT " + sum + " AS v FROM t", 3},           {"SELECT " + product + " AS v FROM t", 3},
        {"SELECT " + parenthesised + " AS v FROM t", 0}, {"SELECT n FROM t WHERE n IN (" + nested + ")", 2},
        {"SELECT " + mixed + " AS v FROM t", 4},         {"SELECT " + right + " AS v FROM t", 6},
        {"SELECT " + texts + " AS v FROM t", 6},         {"SELECT " + decimals + " AS v FROM t", 6},
        {"SELECT " + dates + " AS v FROM t", 6},         {"SELECT " + both + " AS v FROM t", 14},
    };
    for (const auto& [text, depth] : deep)
        EXPECT_LE(DeepestParentheses(engine(text)), depth)
            << text.substr(0, 80) << ": " << engine(text).substr(0, 300);
}
// Subqueries that read their outer queries' columns nested past what the engine's parser holds: every
// few levels one is written as a query of kl_subquery, told its text and the values it reads outside
// itself, each once, as parameters; a query within it reads them as its own. Fewer levels are
// written as they stand.
TEST(CallersTypes, SubqueriesThatReadTheirOuterQueriesNestedDeepAreWrittenAsStatementsOfTheirOwn) {
    const types::ColumnOf columns = [](const std::string& table, const std::string& column) {
        using Found = types::ColumnLookup::Found;
        if (table != "t") return types::ColumnLookup{};
        if (column == "n" || column == "m") return types::ColumnLookup{Found::Column, T(B::Int)};
        return types::ColumnLookup{Found::NoColumn, {}};
    };
    const auto engine = [&](const std::string& text) {
        const types::TypedText typed = types::TypeCallersText(text, columns);
        return data::sqlite::SeparateQueryTexts(data::sqlite::CallersText(text, &typed.engine));
    };
    const auto chain = [](int levels) {
        std::string q = "SELECT m FROM t WHERE n = @v";
        for (int i = levels; i > 0; --i)
            q = "SELECT 1 FROM t a" + std::to_string(i) + " WHERE a" + std::to_string(i) + ".n = a" +
                std::to_string(i - 1) + ".m AND a" + std::to_string(i) + ".m <> a0.n AND EXISTS (" + q + ")";
        return "SELECT n FROM t a0 WHERE EXISTS (" + q + ")";
    };
    EXPECT_EQ(engine(chain(4)).find("kl_separate_query"), std::string::npos) << engine(chain(4));
    const std::string deep = engine(chain(8));
    // The sixth level: its text a literal reading a5.m, a0.n and @v as ?1 to ?3.
    EXPECT_NE(
        deep.find(
            "EXISTS (SELECT v0 FROM kl_separate_query('SELECT 1 FROM t a6 WHERE a6.n = ?1 AND a6.m <> ?2"),
        std::string::npos)
        << deep;
    EXPECT_NE(deep.find(")))', a5.m, a0.n, @v)"), std::string::npos) << deep;
    EXPECT_NE(deep.find("n = ?3"), std::string::npos) << deep;
    EXPECT_EQ(deep.find("kl_outer"), std::string::npos) << deep;
}

// The text the typing writes for the engine where SQL Server computes a decimal exactly, converts a
// text as a text, or assigns a variable: kl_decimal with the operands' scales and the result's type
// (a whole number written in the text a decimal of its digits, a decimal written in the text as its
// digits), SUM and AVG through their exact aggregates, a text's conversion to a text told that its
// value is one, and each assignment converted to its variable's type; float arithmetic, and values
// whose types are not known, left as written.
TEST(CallersTypes, ExactDecimalsTextsAndAssignmentsAreWrittenForTheEngine) {
    const types::ColumnOf columns = [](const std::string& table, const std::string& column) {
        using Found = types::ColumnLookup::Found;
        if (table != "d") return types::ColumnLookup{};
        if (column == "p") return types::ColumnLookup{Found::Column, types::DeclaredType("DECIMAL(5,2)")};
        if (column == "m") return types::ColumnLookup{Found::Column, T(B::Money)};
        if (column == "f") return types::ColumnLookup{Found::Column, T(B::Float)};
        if (column == "c") return types::ColumnLookup{Found::Column, types::DeclaredType("VARCHAR(10)")};
        return types::ColumnLookup{Found::NoColumn, {}};
    };
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT 1.0 / 3", "SELECT KL_DECIMAL('1.0' , 3, '/', 1, 0, 'DECIMAL(7,6)')"},
        {"SELECT p * 100 FROM d", "SELECT KL_DECIMAL(p , 100, '*', 2, 0, 'DECIMAL(9,2)') FROM d"},
        {"SELECT m - 1 FROM d", "SELECT KL_DECIMAL(m , 1, '-', 4, 0, 'MONEY') FROM d"},
        {"SELECT SUM(p) OVER (ORDER BY m) FROM d",
         "SELECT KL_DECIMAL(KL_DECIMAL_SUM(p) OVER (ORDER BY m), 0, '+', 2, 0, 'DECIMAL(38,2)') FROM d"},
        {"SELECT AVG(m) FROM d", "SELECT KL_DECIMAL(KL_DECIMAL_AVG(m), 1, '/', 4, 0, 'MONEY') FROM d"},
        {"SELECT f * 2.5, p * f FROM d", "SELECT CAST(f * 2.5 AS FLOAT), CAST(p * f AS FLOAT) FROM d"},
        {"SELECT x * 2.5 FROM nessuna", "SELECT x * 2.5 FROM nessuna"},
        {"SELECT CAST(c AS VARCHAR(5)) FROM d", "SELECT KL_CONVERT('VARCHAR(5)', c, NULL, 'varchar') FROM d"},
        {"SELECT CONVERT(CHAR(5), c, 103) FROM d", "SELECT KL_CONVERT('CHAR(5)', c, 103, 'varchar') FROM d"},
        {"SELECT CAST(p AS VARCHAR(5)) FROM d", "SELECT CAST(CAST(p AS DECIMAL(5,2)) AS VARCHAR(5)) FROM d"},
        {"DECLARE @s VARCHAR, @d DATETIME = '20261218'; SET @s = @d; SELECT @s",
         "DECLARE @s VARCHAR, @d DATETIME = CAST('20261218' AS DATETIME); SET @s = CAST(@d AS VARCHAR(1)); "
         "SELECT "
         "KL_CONVERT('VARCHAR(1)', @s, NULL, 'varchar') AS [@s]"},
        {"DECLARE @p DECIMAL, @c NVARCHAR(MAX); SELECT @p = p, @c = c FROM d",
         "DECLARE @p DECIMAL, @c NVARCHAR(MAX); SELECT @p = CAST(p AS DECIMAL(18,0)), @c = "
         "KL_CONVERT('NVARCHAR(MAX)', "
         "c, NULL, 'varchar') FROM d"},
    };
    for (const auto& [text, typed] : cases)
        EXPECT_EQ(types::WithImplicitConversions(text, columns), typed) << text;
    // For the engine, a chain of decimals is written as steps side by side, each told its operator,
    // its operands' scales and its result's type, however long it is.
    const auto engine = [&](const std::string& text) {
        const types::TypedText typed = types::TypeCallersText(text, columns);
        return data::sqlite::CallersText(text, &typed.engine);
    };
    EXPECT_EQ(engine("SELECT p + 0.1 - p AS v FROM d"),
              "SELECT (p  REGEXP kl_op_decimal( '0.1', '+', 2, 1, 'DECIMAL(6,2)')  REGEXP kl_op_decimal( p, "
              "'-', 2, 2, 'DECIMAL(7,2)')) AS v FROM d");
    std::string sum = "p";
    for (int i = 0; i < 120; ++i)
        sum += " + p";
    EXPECT_LE(DeepestParentheses(engine("SELECT " + sum + " AS v FROM d")), 3u);
}
