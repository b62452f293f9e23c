#include "platform/data/sqlite/Dialect.h"
#include "platform/data/ConcatenationCatalog.h"
#include "platform/data/DataError.h"
#include "platform/data/sqlite/SqliteFunctions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using data::sqlite::AsCallersStatement;
using data::sqlite::CollapseSpaces;
using data::sqlite::TranslateStatement;

TEST(Dialect, GenericRewrites) {
    struct Case {
        const char* tsql;
        const char* sqlite;
    } cases[] = {
        {"SELECT TOP 1 a FROM dbo.t WITH (NOLOCK) WHERE b = ?1 ORDER BY a DESC",
         "SELECT a FROM t WHERE b = ?1 ORDER BY a DESC LIMIT 1"},
        {"SELECT DISTINCT TOP 5 a FROM t (NOLOCK)", "SELECT DISTINCT a FROM t LIMIT 5"},
        {"SELECT a, (SELECT TOP 1 b FROM u WHERE u.k = t.k) c FROM t",
         "SELECT a, (SELECT b FROM u WHERE u.k = t.k LIMIT 1) c FROM t"},
        {"SELECT TOP (3) a FROM t WITH(NOLOCK, ROWLOCK)", "SELECT a FROM t LIMIT (3)"},
        {"SELECT isNull(a, 0), IsNull(b,'') FROM [dbo].t", "SELECT ifnull(a, 0), ifnull(b,'') FROM t"},
        {"SELECT patindex('%2000%',substring(@@version,1,26))",
         "SELECT patindex('%2000%',substring(kl_version(),1,26))"},
        {"SELECT N'abc'", "SELECT 'abc'"},
        {"SELECT CONVERT(decimal(28,10), x) FROM t", "SELECT kl_convert('decimal(28,10)', x) FROM t"},
        {"SELECT CAST(d AS datetime), CAST(n AS varchar(10)), CAST(c AS INT), CAST(x AS date), CAST(y AS "
         "float) "
         "FROM t",
         "SELECT kl_datetime(d), kl_convert('varchar(10)', n), kl_convert('INT', c), kl_convert('date', x), "
         "kl_convert('float', y) FROM t"},
        {"SELECT LEN(12.50), LEN(-012.0), LEN(a), FORMAT(a, 'N'), SOUNDEX(a), CURRENT_TIMESTAMP",
         "SELECT len('12.50'), len('-12.0'), LEN(a), kl_format(a, 'N'), kl_soundex(a), getdate()"},
        {"SELECT CAST(12.50 AS varchar), CONVERT(varchar(5), -012.0, 103), CAST(1.5 AS int)",
         "SELECT kl_convert('varchar', '12.50', NULL, 'numeric'), kl_convert('varchar(5)', '-12.0', 103, "
         "'numeric'), kl_convert('int', 1.5)"},
        {"SELECT ISNULL(CAST(a AS varchar(2)), b), ISNULL(CONVERT(int, a), 2.5), ISNULL(a, b)",
         "SELECT ifnull(kl_convert('varchar(2)', a), kl_convert('varchar(2)', b)), ifnull(kl_convert('int', "
         "a), "
         "kl_convert('int', 2.5)), ifnull(a, b)"},
        {"SELECT ROUND(a, 2), ROUND(a, -1), ROUND(a, b)",
         "SELECT ROUND(a, 2), kl_round(a, -1), kl_round(a, b)"},
        {"SELECT ROUND(748.58, -3), ROUND(-0.5, 0, 1), ROUND(0012.5, 1), SCOPE_IDENTITY()",
         "SELECT kl_round(748.58, -3, 0, 3), kl_round(-0.5, 0, 1, 0), kl_round(0012.5, 1, 0, 2), NULL"},
        {"SELECT DATEADD(day, 1, d), LEFT(a, 2), RIGHT (a,1) FROM t LEFT JOIN u ON 1=1",
         "SELECT kl_dateadd('day', 1, d), kl_left(a, 2), kl_right (a,1) FROM t LEFT JOIN u ON 1=1"},
        {"SELECT 'WITH (NOLOCK) TOP 1 dbo.x' FROM t", "SELECT 'WITH (NOLOCK) TOP 1 dbo.x' FROM t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseSpaces(TranslateStatement(c.tsql)), CollapseSpaces(c.sqlite)) << c.tsql;
}

// The binary "+", "/" and "%" become SQL Server's operators (kl_add, kl_divide, kl_modulo) of the operands
// their precedence gives them: "*", "/" and "%" before "+" and "-", left to right within a level; an operand
// ends at an operator of a lower level, a keyword around expressions, a "," or the end of its parentheses or
// CASE ... END, or where an alias follows it. A sign, "||", COLLATE and a qualified name belong to their
// operand; texts and comments are not read.
TEST(Dialect, ArithmeticOperatorsTakeTheirOperandsByPrecedence) {
    struct Case {
        const char* tsql;
        const char* sqlite;
    } cases[] = {
        {"SELECT a + b * c - d FROM t", "SELECT kl_add(a , b * c) - d FROM t"},
        {"SELECT a - b + c, a + b + c FROM t", "SELECT kl_add(a - b , c), kl_add(kl_add(a , b) , c) FROM t"},
        {"SELECT a / b / c * d, a % b / c FROM t",
         "SELECT kl_divide(kl_divide(a , b) , c) * d, kl_divide(kl_modulo(a , b) , c) FROM t"},
        {"SELECT a / b % c * d, a % b / c % d, a * b % c FROM t",
         "SELECT kl_modulo(kl_divide(a , b) , c) * d, kl_modulo(kl_divide(kl_modulo(a , b) , c) , d), "
         "kl_modulo(a * b , c) FROM t"},
        {"SELECT a * b + c / d FROM t", "SELECT kl_add(a * b , kl_divide(c , d)) FROM t"},
        {"SELECT -a + b, +c, a + -b FROM t", "SELECT kl_add(-a , b), +c, kl_add(a , -b) FROM t"},
        {"SELECT t.a + u.b x, f(a) + (b + c) AS y FROM t, u",
         "SELECT kl_add(t.a , u.b) x, kl_add(f(a) , (kl_add(b , c))) AS y FROM t, u"},
        {"SELECT CASE WHEN a + 1 > b THEN 'x' + 'y' ELSE 'z' END + 'w' FROM t",
         "SELECT kl_add(CASE WHEN kl_add(a , 1) > b THEN kl_add('x' , 'y') ELSE 'z' END , 'w') FROM t"},
        {"UPDATE t SET n = n + 1 WHERE k = ?1 AND m BETWEEN 1 + 1 AND 9",
         "UPDATE t SET n = kl_add(n , 1) WHERE k = ?1 AND m BETWEEN kl_add(1 , 1) AND 9"},
        {"SELECT a || b + c COLLATE NOCASE, COUNT(DISTINCT a + N'x'), COUNT(*) FROM t",
         "SELECT kl_add(a || b , c COLLATE NOCASE), COUNT(DISTINCT kl_add(a , 'x')), COUNT(*) FROM t"},
        {"SELECT LEFT(a, 1) + 'x' FROM t LEFT JOIN u ON t.k = u.k + 1 ORDER BY a + b DESC",
         "SELECT kl_add(kl_left(a, 1) , 'x') FROM t LEFT JOIN u ON t.k = kl_add(u.k , 1) ORDER BY kl_add(a , "
         "b) DESC"},
        {"SELECT TOP 2 a + b FROM t WHERE c IN (1 + 2, 3) AND NOT d + 1 = 2",
         "SELECT kl_add(a , b) FROM t WHERE c IN (kl_add(1 , 2), 3) AND NOT kl_add(d , 1) = 2 LIMIT 2"},
        {"SELECT 'a + b' /* c + d */ FROM t -- e / f", "SELECT 'a + b' FROM t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseSpaces(TranslateStatement(c.tsql)), CollapseSpaces(c.sqlite)) << c.tsql;
}

TEST(Dialect, UpdateFromForms) {
    struct Case {
        const char* tsql;
        const char* sqlite;
    } cases[] = {
        // Target aliased in a comma list.
        {"UPDATE G SET n = ?1 FROM categorie C, tab_gruppi G WHERE C.g = G.g and C.c = ?2",
         "UPDATE tab_gruppi AS G SET n = ?1 FROM categorie C WHERE C.g = G.g and C.c = ?2"},
        // Target first in a join chain whose ON conditions refer to it.
        {"UPDATE A SET A.x = C.y FROM ast A INNER JOIN art B ON B.k = A.k LEFT JOIN cat C ON C.s = A.s WHERE "
         "A.k = ?1",
         "UPDATE ast SET x = C.y FROM (SELECT rowid AS kl_rowid, * FROM ast) AS kl_update_target INNER JOIN "
         "art B ON "
         "B.k = kl_update_target.k LEFT JOIN cat C ON C.s = kl_update_target.s WHERE "
         "kl_update_target.kl_rowid = "
         "ast.rowid AND ( kl_update_target.k = ?1)"},
        // Target not in the FROM list: SQLite's own form, qualifiers of the SET list dropped.
        {"UPDATE t SET t.a = u.b FROM u WHERE u.k = t.k", "UPDATE t SET a = u.b FROM u WHERE u.k = t.k"},
        {"UPDATE t SET a = 1 WHERE k = 2", "UPDATE t SET a = 1 WHERE k = 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseSpaces(TranslateStatement(c.tsql)), CollapseSpaces(c.sqlite)) << c.tsql;
}

// A FROM item with no table (a JOIN or a comma with nothing after it) names no target, even for an
// empty bracketed target: the text goes to SQLite as written, or without the empty item.
TEST(Dialect, UpdateFromItemsWithoutATableNameNoTarget) {
    struct Case {
        const char* tsql;
        const char* sqlite;
    } cases[] = {
        {"UPDATE [] SET x=1 FROM a AS b JOIN WHERE 1=1", "UPDATE [] SET x=1 FROM a AS b JOIN WHERE 1=1"},
        {"UPDATE [] SET x=1 FROM a JOIN", "UPDATE [] SET x=1 FROM a JOIN"},
        {"UPDATE \"\" SET x=1 FROM , a WHERE 1=1", "UPDATE \"\" SET x=1 FROM , a WHERE 1=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseSpaces(TranslateStatement(c.tsql)), CollapseSpaces(c.sqlite)) << c.tsql;
}

std::string Nested(int levels, const std::string& open, const std::string& inner, const std::string& close) {
    std::string out;
    for (int i = 0; i < levels; ++i)
        out += open;
    out += inner;
    for (int i = 0; i < levels; ++i)
        out += close;
    return out;
}

// Every rewriting reads each token a bounded number of times: nested CAST and CONVERT forms, and
// parentheses with no match, are rewritten in one pass whatever their depth up to the limit (these
// took time exponential or quadratic in the depth).
TEST(Dialect, NestedFormsAreRewrittenInOnePass) {
    struct Case {
        std::string tsql;
        std::string sqlite;
    } cases[] = {
        {"SELECT " + Nested(400, "CAST(", "x", " AS INT)"),
         "SELECT " + Nested(400, "kl_convert('INT', ", "x", ")")},
        {"SELECT " + Nested(400, "CAST( ", "x", " AS varchar(10))"),
         "SELECT " + Nested(400, "kl_convert('varchar(10)', ", "x", ")")},
        {"SELECT " + Nested(400, "CAST(", "x", " AS datetime)"),
         "SELECT " + Nested(400, "kl_datetime(", "x", ")")},
        {"SELECT " + Nested(300, "CAST(CONVERT(int, ", "x", ") AS char(1))"),
         "SELECT " + Nested(300, "kl_convert('char(1)', kl_convert('int', ", "x", "))")},
        {"SELECT " + Nested(300, "(1 + ", "x", ") / 2"),
         "SELECT " + Nested(300, "kl_divide((kl_add(1 , ", "x", ")) , 2)")},
        {"SELECT " + Nested(400, "CASE WHEN a THEN 1 + ", "x", " END"),
         "SELECT " + Nested(400, "CASE WHEN a THEN kl_add(1 , ", "x", ") END")},
        {"SELECT " + Nested(400, "CONVERT(varchar(5), ", "x", ", 103)"),
         "SELECT " + Nested(400, "kl_convert('varchar(5)', ", "x", ", 103)")},
        {"SELECT " + std::string(999, '(') + Nested(20000, "a, ", "1", ""),
         "SELECT " + std::string(999, '(') + Nested(20000, "a, ", "1", "")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseSpaces(TranslateStatement(c.tsql)), CollapseSpaces(c.sqlite))
            << c.tsql.substr(0, 60);
}

// Parentheses nested deeper than the limit are refused with SQL Server's error instead of running
// the rewriting (or SQLite's parser) out of stack.
TEST(Dialect, NestingBeyondTheLimitIsRefused) {
    const std::string texts[] = {
        "SELECT " + Nested(5000, "CAST(", "x", " AS varchar(3))"),
        "SELECT " + std::string(40000, '('),
        "DECLARE @a int\nSET @a = " + Nested(2000, "(", "1", ")") + "\nSELECT @a",
    };
    for (const auto& text : texts) {
        try {
            if (data::sqlite::IsBatch(text))
                data::sqlite::SplitBatch(text);
            else
                TranslateStatement(text);
            ADD_FAILURE() << "accepted: " << text.substr(0, 60);
        } catch (const data::EDatabaseError& e) {
            EXPECT_EQ(e.NativeCode(), 191) << e.what();
            EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
        }
    }
}

TEST(Dialect, SplitsBatches) {
    auto items =
        data::sqlite::SplitBatch("DECLARE @a ContenitoreTableType,\r\n@b ContenitoreTableType\r\n"
                                 "SET NOCOUNT ON\r\nINSERT INTO @a VALUES (?1),('X')\r\n"
                                 "INSERT INTO @b SELECT c FROM t UNION SELECT d FROM u\r\nSET NOCOUNT OFF\r\n"
                                 "EXEC dbo.p ?1, 5, @a, @b");
    using K = data::sqlite::BatchItem::Kind;
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].kind, K::Declare);
    EXPECT_EQ(items[0].variable, "@a");
    EXPECT_EQ(items[0].typeName, "ContenitoreTableType");
    EXPECT_EQ(items[1].variable, "@b");
    EXPECT_EQ(items[2].kind, K::SetOption);
    EXPECT_EQ(items[3].kind, K::Sql);
    EXPECT_EQ(items[3].text, "INSERT INTO \"@a\" VALUES (?1),('X')");
    EXPECT_EQ(items[4].text, "INSERT INTO \"@b\" SELECT c FROM t UNION SELECT d FROM u");
    EXPECT_EQ(items[5].kind, K::SetOption);
    EXPECT_EQ(items[6].kind, K::Exec);
    EXPECT_EQ(items[6].procedure, "p");
    EXPECT_EQ(items[6].arguments, (std::vector<std::string>{"?1", "5", "@a", "@b"}));
}

// A batch's SCOPE_IDENTITY() reads the variable the backend keeps the batch's identity in, and each
// INSERT of such a batch names the table it writes; a batch that does not read it names none.
TEST(Dialect, ABatchReadsItsScopeIdentityFromItsVariable) {
    using data::sqlite::SplitBatch;
    const auto items = SplitBatch("INSERT INTO [dbo].[t] (a) VALUES (1); UPDATE u SET b = 2;\n"
                                  "SELECT SCOPE_IDENTITY ( ) AS v; SET @i = scope_identity()");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].inserted, "t");
    EXPECT_EQ(items[1].inserted, "");
    EXPECT_EQ(items[2].text, "SELECT @kl_scope_identity AS v");
    EXPECT_EQ(items[3].text, "SELECT @kl_scope_identity AS \"@i\"");
    EXPECT_EQ(SplitBatch("INSERT INTO t (a) VALUES (1); SELECT 1").front().inserted, "");
}

TEST(Dialect, OverridesReplaceWholeTexts) {
    data::sqlite::RegisterOverride("SELECT a + ' ' + b\n FROM   t_override",
                                   "SELECT a || ' ' || b FROM t_override");
    const std::string* found = data::sqlite::FindOverride("SELECT a + ' ' + b FROM t_override");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, "SELECT a || ' ' || b FROM t_override");
    EXPECT_EQ(data::sqlite::FindOverride("SELECT a FROM t_override"), nullptr);
}

TEST(Dialect, ConcatenatingPiecesTakeTheirConcatenationForm) {
    const std::string piece = data::catalog::kCombinationConditionCount;
    const auto rewritten = data::sqlite::RewritePieces("SELECT " + piece + " a, " + piece + " b FROM t");
    ASSERT_TRUE(rewritten.has_value());
    EXPECT_EQ(rewritten->find('+'), std::string::npos) << *rewritten;
    EXPECT_NE(rewritten->find("R.c_categoria || R.c_gruppo_categoria || CASE"), std::string::npos)
        << *rewritten;
    EXPECT_NE(rewritten->find(" a, (select count"), std::string::npos) << "both pieces: " << *rewritten;
    EXPECT_FALSE(data::sqlite::RewritePieces("SELECT a + b FROM t").has_value()) << "a plain + stays";
}

// A caller's statement, translated, as SQL Server reads it: its text literals and the calls that
// compute texts take the code collation; a text literal meeting a number literal is converted
// where it stands, one meeting an expression (or a date beside a column) is compared through
// kl_cmp, kl_in and kl_between; SQL Server's functions that SQLite computes otherwise are called as
// kl_<name>, with the bits of the functions the statement calls; an assignment, a table's name and
// what is no query are left as they are.
TEST(Dialect, ACallersStatementComparesAndComputesAsTheServer) {
    struct Case {
        const char* sqlite;
        const char* callers;
        std::vector<const char*> functions;
    } cases[] = {
        {"SELECT a FROM t WHERE 2 = '2'",
         "SELECT a FROM t WHERE 2 = kl_convert('int', '2' COLLATE KLCODE)",
         {}},
        {"SELECT a FROM t WHERE YEAR(d) = '2026' AND c = 'x'",
         "SELECT a FROM t WHERE kl_cmp(YEAR(d) , '2026' COLLATE KLCODE) = 0 AND c = 'x' COLLATE KLCODE",
         {"cmp"}},
        {"SELECT a FROM t WHERE d < '20261231' OR n BETWEEN '1' AND '2'",
         "SELECT a FROM t WHERE kl_cmp(d , '20261231' COLLATE KLCODE) < 0 OR n BETWEEN '1' COLLATE KLCODE "
         "AND '2' "
         "COLLATE KLCODE",
         {"cmp"}},
        {"SELECT a FROM t WHERE n + 0 NOT IN ('1', '2')",
         "SELECT a FROM t WHERE NOT kl_in(n + 0 ,'1' COLLATE KLCODE, '2' COLLATE KLCODE)",
         {"in"}},
        {"SELECT UPPER(a), POWER(2, 3) FROM t GROUP BY kl_left(a, 2)",
         "SELECT kl_upper(a) COLLATE KLCODE, kl_power(2, 3) FROM t GROUP BY kl_left(a, 2) COLLATE KLCODE",
         {"upper", "power"}},
        {"UPDATE t SET a = '1', b = UPPER(c) WHERE n = '2'",
         "UPDATE t SET a = '1' COLLATE KLCODE, b = kl_upper(c) COLLATE KLCODE WHERE n = '2' COLLATE KLCODE",
         {"upper"}},
        {"UPDATE t SET a = (SELECT MAX(x) FROM u WHERE YEAR(u.d) = '2026'), b = '3' WHERE c = 1",
         "UPDATE t SET a = (SELECT MAX(x) COLLATE KLCODE FROM u WHERE kl_cmp(YEAR(u.d) , '2026' COLLATE "
         "KLCODE) = 0), "
         "b = '3' COLLATE KLCODE WHERE c = 1",
         {"cmp"}},
        {"INSERT INTO log (n) VALUES (1)", "INSERT INTO log (n) VALUES (1)", {}},
        {"CREATE TABLE sum (n INT)", "CREATE TABLE sum (n INT)", {}},
    };
    for (const auto& c : cases) {
        const data::sqlite::CallersStatement s = AsCallersStatement(c.sqlite);
        EXPECT_EQ(CollapseSpaces(s.text), CollapseSpaces(c.callers)) << c.sqlite;
        uint32_t functions = 0;
        for (const char* f : c.functions)
            functions |= data::sqlite::CallersFunctionBit(f);
        EXPECT_EQ(s.functions, functions) << c.sqlite;
    }
}

// A caller's write passes each value it writes into a date column through kl_stored_date, which
// sees the value as the statement wrote it (the column's storage would make a number of '261217'):
// each row of VALUES that has a value for each column, the rows of INSERT ... SELECT taken by their
// place, each assignment of UPDATE ... SET. A value of a column of a number's or a character type
// goes through kl_stored with the column's type, in the same places. The columns are those the
// engine describes: here table t holds a, d and e, the last two dates, table u no date, and table v
// an int n, a varchar(5) s and a column z of no such type.
TEST(Dialect, ACallersWriteReadsEachValueOfADateColumnAsWritten) {
    using data::sqlite::QueryColumn;
    const data::sqlite::DescribeQuery describe =
        [](const std::string& query) -> std::optional<std::vector<QueryColumn>> {
        if (query == "SELECT * FROM t" || query == "SELECT * FROM \"T\"" || query == "SELECT * FROM main.t")
            return std::vector<QueryColumn>{{"a", "t", false}, {"d", "t", true}, {"e", "t", true}};
        if (query == "SELECT * FROM u") return std::vector<QueryColumn>{{"x", "u", false}, {"y", "u", false}};
        if (query == "SELECT * FROM v")
            return std::vector<QueryColumn>{
                {"n", "v", false, "INT"}, {"s", "v", false, "VARCHAR(5)"}, {"z", "v"}};
        // The queries of INSERT ... SELECT below, by the number of their columns.
        if (query == "SELECT x, y FROM u" || query == "WITH s AS (SELECT x, y FROM u) SELECT * FROM s")
            return std::vector<QueryColumn>(2);
        if (query == "SELECT x FROM u") return std::vector<QueryColumn>(1);
        return std::nullopt;
    };
    struct Case {
        const char* sqlite;
        const char* written; // nullptr: nothing written otherwise
    } cases[] = {
        {"INSERT INTO t (a, d) VALUES (1, '261217'), (2, NULL)",
         "INSERT INTO t (a, d) VALUES (1, kl_stored_date('261217', 't.d')), (2, kl_stored_date(NULL, "
         "'t.d'))"},
        {"INSERT INTO t VALUES (1, 2026, CASE WHEN 1 = 1 THEN ',(' END)",
         "INSERT INTO t VALUES (1, kl_stored_date(2026, 't.d'), kl_stored_date(CASE WHEN 1 = 1 THEN ',(' "
         "END, "
         "'t.e'))"},
        {"INSERT INTO \"T\" (\"E\", [A]) VALUES ('20261217' COLLATE KLCODE, 1)",
         "INSERT INTO \"T\" (\"E\", [A]) VALUES (kl_stored_date('20261217' COLLATE KLCODE, 't.e'), 1)"},
        {"REPLACE INTO main.t (d) VALUES (f(1, 2))",
         "REPLACE INTO main.t (d) VALUES (kl_stored_date(f(1, 2), 't.d'))"},
        {"INSERT OR IGNORE INTO t (e) VALUES (?1)",
         "INSERT OR IGNORE INTO t (e) VALUES (kl_stored_date(?1, 't.e'))"},
        // A row of another length, a column the table lacks: as the engine answers them.
        {"INSERT INTO t (a, d) VALUES (1), (2, 3)",
         "INSERT INTO t (a, d) VALUES (1), (2, kl_stored_date(3, 't.d'))"},
        {"INSERT INTO t (a, z) VALUES (1, 2)", nullptr},
        {"INSERT INTO t (a) VALUES (1)", nullptr},
        {"INSERT INTO u (x, y) VALUES ('261217', 1)", nullptr},
        {"INSERT INTO nessuna (d) VALUES ('261217')", nullptr},
        {"INSERT INTO t DEFAULT VALUES", nullptr},
        {"INSERT INTO t (d, a) SELECT x, y FROM u",
         "INSERT INTO t (d, a) WITH kl_written(kl_1, kl_2) AS (SELECT x, y FROM u) SELECT "
         "kl_stored_date(kl_1, 't.d'), kl_2 FROM kl_written"},
        {"WITH s AS (SELECT x, y FROM u) INSERT INTO t (a, e) SELECT * FROM s",
         "WITH s AS (SELECT x, y FROM u) INSERT INTO t (a, e) WITH kl_written(kl_1, kl_2) AS (SELECT * FROM "
         "s) "
         "SELECT kl_1, kl_stored_date(kl_2, 't.e') FROM kl_written"},
        {"INSERT INTO t (a, d) SELECT x FROM u", nullptr}, // fewer columns: the engine's error
        {"UPDATE t SET a = 1, d = '2026', e = (SELECT MAX(x) FROM u WHERE y IN (1, 2)) WHERE a = 2",
         "UPDATE t SET a = 1, d = kl_stored_date('2026', 't.d'), e = kl_stored_date((SELECT MAX(x) FROM u "
         "WHERE y IN (1, 2)), 't.e') WHERE a = 2"},
        {"UPDATE t AS G SET e = u.x FROM u WHERE u.y = G.a",
         "UPDATE t AS G SET e = kl_stored_date(u.x, 't.e') FROM u WHERE u.y = G.a"},
        {"UPDATE u SET x = '261217'", nullptr},
        {"UPDATE v SET n = 7 / 2.0, z = 1, s = 'abc' WHERE n = 2",
         "UPDATE v SET n = kl_stored(7 / 2.0, 'v.n', 'INT'), z = 1, s = kl_stored('abc', 'v.s', "
         "'VARCHAR(5)') "
         "WHERE n = 2"},
        {"INSERT INTO v VALUES (1, 'a', 2)",
         "INSERT INTO v VALUES (kl_stored(1, 'v.n', 'INT'), kl_stored('a', 'v.s', 'VARCHAR(5)'), 2)"},
        {"INSERT INTO v (z, s) SELECT x, y FROM u",
         "INSERT INTO v (z, s) WITH kl_written(kl_1, kl_2) AS (SELECT x, y FROM u) SELECT kl_1, "
         "kl_stored(kl_2, 'v.s', 'VARCHAR(5)') FROM kl_written"},
        {"INSERT INTO v (z) VALUES (1)", nullptr},
        {"SELECT d FROM t WHERE d = '261217'", nullptr},
        {"DELETE FROM t WHERE d = '261217'", nullptr},
        {"WITH s AS (SELECT 1) SELECT * FROM s", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> written = data::sqlite::WithValuesStored(c.sqlite, describe);
        ASSERT_EQ(written.has_value(), c.written != nullptr) << c.sqlite;
        if (written) {
            EXPECT_EQ(CollapseSpaces(*written), CollapseSpaces(c.written)) << c.sqlite;
        }
    }
}

} // namespace

namespace {

// A SELECT of a batch whose select list assigns variables is the query of their values, each named
// after its variable, whatever comes before its list (WITH, DISTINCT, TOP) and after it; one that
// assigns with some items only, and any other statement, is left as it is.
TEST(Dialect, ASelectThatAssignsVariablesIsTheQueryOfTheirValues) {
    const auto items = data::sqlite::SplitBatch(
        "DECLARE @a INT, @b INT; WITH c AS (SELECT 1 AS x) SELECT DISTINCT TOP (1) @a = x * 2, @b = (SELECT "
        "MAX(x) FROM c) FROM c WHERE x = 1 ORDER BY x; SELECT @a = 1, 2; UPDATE t SET n = @a");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[2].assigned, (std::vector<std::string>{"@a", "@b"}));
    EXPECT_NE(
        items[2].text.find("SELECT DISTINCT x * 2 AS \"@a\", (SELECT MAX(x) FROM c) AS \"@b\" FROM c WHERE "
                           "x = 1 ORDER BY x"),
        std::string::npos)
        << items[2].text;
    EXPECT_TRUE(items[3].assigned.empty());
    EXPECT_TRUE(items[4].assigned.empty());
}

} // namespace
