// The text functions and the NULL functions of the pass-through's table, each through GetSQLResult
// on the demo database with every kind of argument a caller can give it: a number, a date or a
// money where a text is taken (converted as SQL Server converts it), NULL in each place, empty and
// blank texts, national texts with accents (counted in characters), lengths of 0, below 0 and past
// the text, a text where a whole number is taken, a column, the wrong number of arguments, the
// 8,000-byte cut of what is not of a large-value type, and the type each gives its result.
#include "PassThroughProva.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using passthroughtest::PassThroughByName;
using passthroughtest::TableCase;

const std::string kNotInt = "Conversion failed when converting the varchar value 'x' to data type int.";
// A text where a length, a start or a count is taken (which may be a bigint) fails converting it.
const std::string kNotWhole = "Conversion failed when converting the varchar value 'x' to data type ";
const std::string kBase60 = " FROM art_generali WHERE c_articolo = 'BASE60'";

// LEN counts the characters of its text without the trailing blanks (a tab is no blank), whatever
// the text was converted from; LEFT and RIGHT take up to the length given, none for 0, fail below 0.
TEST_F(PassThroughByName, LenLeftAndRightTakeEachKindOfArgumentAsSqlServerDoes) {
    const TableCase cases[] = {
        {"SELECT LEN('  abc') AS v", "5", ""},
        {"SELECT LEN(' ') AS v", "0", ""},
        {"SELECT LEN('') AS v", "0", ""},
        {"SELECT LEN(NULL) AS v", "", ""},
        {"SELECT LEN(CAST(NULL AS VARCHAR(5))) AS v", "", ""},
        {"SELECT LEN(123) AS v", "3", ""},
        {"SELECT LEN(-5) AS v", "2", ""},
        {"SELECT LEN(CAST(2147483648 AS BIGINT)) AS v", "10", ""},
        {"SELECT LEN(CAST(1 AS BIT)) AS v", "1", ""},
        {"SELECT LEN(CAST(12.5 AS MONEY)) AS v", "5", ""},
        {"SELECT LEN(CAST(1.5 AS REAL)) AS v", "3", ""},
        {"SELECT LEN(1 / 3.0) AS v", "8", ""},
        {"SELECT LEN(CAST('2026-12-31' AS DATE)) AS v", "10", ""},
        {"SELECT LEN(CAST('2026-12-31 10:31:29' AS SMALLDATETIME)) AS v", "19", ""},
        {"SELECT LEN(N'\xC3\xA0\xC3\xA8\xC3\xAC ') AS v", "3", ""},
        {"SELECT LEN('a' + CHAR(9)) AS v", "2", ""},
        {"SELECT LEN(CAST('abc' AS CHAR(10))) AS v", "3", ""},
        {"SELECT LEN(c_articolo) AS v" + kBase60, "6", ""},
        {"DECLARE @s VARCHAR(10) = 'ab  '; SELECT LEN(@s) AS v", "2", ""},
        {"SELECT LEN('a', 'b') AS v", nullptr, "The len function requires 1 argument(s)."},
        {"SELECT '|' + LEFT('abc', 0) + '|' AS v", "||", ""},
        {"SELECT LEFT('abc', 10) AS v", "abc", ""},
        {"SELECT '|' + LEFT('', 2) + '|' AS v", "||", ""},
        {"SELECT LEFT(NULL, 2) AS v", "", ""},
        {"SELECT LEFT('abc', NULL) AS v", "", ""},
        {"SELECT LEFT(12345, 2) AS v", "12", ""},
        {"SELECT LEFT(CAST(1.5 AS FLOAT), 2) AS v", "1.", ""},
        {"SELECT LEFT(CAST(12.5 AS MONEY), 10) AS v", "12.50", ""},
        {"SELECT LEFT(CAST('2026-12-31' AS DATETIME), 3) AS v", "Dec", ""},
        {"SELECT LEFT(CAST('2026-12-31' AS DATE), 4) AS v", "2026", ""},
        {"SELECT LEFT(N'\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2', 2) AS v", "\xC3\xA0\xC3\xA8", ""},
        {"SELECT LEFT('abc  ', 4) + '|' AS v", "abc |", ""},
        {"SELECT LEFT('abc', 1.9) AS v", "a", ""},
        {"SELECT LEFT('abc', '2') AS v", "ab", ""},
        {"SELECT LEFT('abc', 1 + 1) AS v", "ab", ""},
        {"SELECT LEFT('abc', 'x') AS v", nullptr, kNotWhole},
        {"SELECT LEFT('abc', CAST(2 AS MONEY)) AS v", "ab", ""},
        {"SELECT LEFT('abc', 1e30) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type "},
        {"SELECT LEFT(c_articolo, 4) AS v" + kBase60, "BASE", ""},
        {"SELECT LEFT('abc') AS v", nullptr, "The left function requires 2 argument(s)."},
        {"SELECT '|' + RIGHT('abc', 0) + '|' AS v", "||", ""},
        {"SELECT RIGHT('abc', 10) AS v", "abc", ""},
        {"SELECT RIGHT(NULL, 1) AS v", "", ""},
        {"SELECT RIGHT('abc', NULL) AS v", "", ""},
        {"SELECT RIGHT('abc', -1) AS v", nullptr, "Invalid length parameter passed to the right function."},
        {"SELECT RIGHT(12345, 2) AS v", "45", ""},
        {"SELECT RIGHT(CAST(-0.5 AS FLOAT), 2) AS v", ".5", ""},
        {"SELECT RIGHT(CAST('2026-12-31' AS DATETIME), 7) AS v", "12:00AM", ""},
        {"SELECT RIGHT(N'\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2', 2) AS v", "\xC3\xAC\xC3\xB2", ""},
        {"SELECT RIGHT('abc  ', 2) + '|' AS v", "  |", ""},
        {"SELECT RIGHT(CAST('ab' AS CHAR(5)), 3) + '|' AS v", "   |", ""},
        {"SELECT RIGHT('abc', '2') AS v", "bc", ""},
        {"SELECT RIGHT('abc', 'x') AS v", nullptr, kNotWhole},
        {"SELECT RIGHT(c_articolo, 2) AS v" + kBase60, "60", ""},
        {"SELECT RIGHT('abc') AS v", nullptr, "The right function requires 2 argument(s)."},
    };
    RunCases(root_, cases);
}

// SUBSTRING takes a text alone (a number or a date fails naming its type), a start and a length as
// whole numbers (a text converted to one); UPPER, LOWER, LTRIM and RTRIM convert what they are given
// to a text, keep what they do not change, and trim blanks alone.
TEST_F(PassThroughByName, SubstringAndTheCaseAndTrimFunctionsTakeEachKindOfArgumentAsSqlServerDoes) {
    const std::string invalid = "Argument data type ";
    const std::string ofSubstring = " is invalid for argument 1 of substring function.";
    const TableCase cases[] = {
        {"SELECT '|' + SUBSTRING('abc', 1, 0) + '|' AS v", "||", ""},
        {"SELECT '|' + SUBSTRING('abc', 4, 1) + '|' AS v", "||", ""},
        {"SELECT '|' + SUBSTRING('abc', -5, 3) + '|' AS v", "||", ""},
        {"SELECT '|' + SUBSTRING('abc', 2147483647, 1) + '|' AS v", "||", ""},
        {"SELECT SUBSTRING(NULL, 1, 1) AS v", "", ""},
        {"SELECT SUBSTRING('abc', NULL, 1) AS v", "", ""},
        {"SELECT SUBSTRING('abc', 1, NULL) AS v", "", ""},
        {"SELECT SUBSTRING('abc  ', 3, 3) + '|' AS v", "c  |", ""},
        {"SELECT SUBSTRING('abc', '2', '1') AS v", "b", ""},
        {"SELECT SUBSTRING('abc', 2, 1.9) AS v", "b", ""},
        {"SELECT SUBSTRING('abcdef', 2.5, 2.5) AS v", "bc", ""},
        {"SELECT SUBSTRING('abc', 'x', 1) AS v", nullptr, kNotWhole},
        {"SELECT SUBSTRING(CAST(12345 AS VARCHAR(5)), 2, 2) AS v", "23", ""},
        {"SELECT SUBSTRING(12345, 2, 2) AS v", nullptr, invalid + "int" + ofSubstring},
        {"SELECT SUBSTRING(1.5, 1, 1) AS v", nullptr, invalid + "numeric" + ofSubstring},
        {"SELECT SUBSTRING(CAST(1.5 AS FLOAT), 1, 1) AS v", nullptr, invalid + "float" + ofSubstring},
        {"SELECT SUBSTRING(CAST(12.5 AS MONEY), 1, 5) AS v", nullptr, invalid + "money" + ofSubstring},
        {"SELECT SUBSTRING(CAST(1 AS BIT), 1, 1) AS v", nullptr, invalid + "bit" + ofSubstring},
        {"SELECT SUBSTRING(CAST('2026-12-31' AS DATETIME), 1, 3) AS v", nullptr,
         invalid + "datetime" + ofSubstring},
        {"SELECT SUBSTRING(c_articolo, 2, 3) AS v" + kBase60, "ASE", ""},
        {"SELECT SUBSTRING('abc', 1, 2, 3) AS v", nullptr, "The substring function requires 3 argument(s)."},
        {"SELECT UPPER(NULL) AS v", "", ""},
        {"SELECT '|' + UPPER('') + '|' AS v", "||", ""},
        {"SELECT UPPER(12) AS v", "12", ""},
        {"SELECT UPPER(CAST(-12 AS BIGINT)) AS v", "-12", ""},
        {"SELECT UPPER(CAST(1.5 AS FLOAT)) AS v", "1.5", ""},
        {"SELECT UPPER(CAST(1 AS BIT)) AS v", "1", ""},
        {"SELECT UPPER(CAST('2026-12-31' AS DATETIME)) AS v", "DEC 31 2026 12:00AM", ""},
        {"SELECT UPPER('abc  ') + '|' AS v", "ABC  |", ""},
        {"SELECT UPPER(c_articolo) AS v FROM art_generali WHERE c_articolo = 'base60'", "BASE60", ""},
        {"SELECT LEN(UPPER(REPLICATE('a', 9000))) AS v", "8000", ""},
        {"SELECT UPPER('a', 'b') AS v", nullptr, "The upper function requires 1 argument(s)."},
        {"SELECT LOWER(NULL) AS v", "", ""},
        {"SELECT LOWER(12) AS v", "12", ""},
        {"SELECT LOWER(CAST(12.5 AS MONEY)) AS v", "12.50", ""},
        {"SELECT LOWER(CAST('2026-12-31' AS DATETIME)) AS v", "dec 31 2026 12:00am", ""},
        {"SELECT LOWER('ABC  ') + '|' AS v", "abc  |", ""},
        {"SELECT LOWER() AS v", nullptr, "The lower function requires 1 argument(s)."},
        {"SELECT '|' + LTRIM('  a  ') + '|' AS v", "|a  |", ""},
        {"SELECT '|' + RTRIM('  a  ') + '|' AS v", "|  a|", ""},
        {"SELECT LTRIM(NULL) AS v", "", ""},
        {"SELECT RTRIM(NULL) AS v", "", ""},
        {"SELECT '|' + LTRIM('   ') + '|' AS v", "||", ""},
        {"SELECT '|' + RTRIM('') + '|' AS v", "||", ""},
        {"SELECT '|' + LTRIM(CHAR(9) + 'a') + '|' AS v", "|&#9;a|", ""},
        {"SELECT '|' + RTRIM('a' + CHAR(9)) + '|' AS v", "|a&#9;|", ""},
        {"SELECT '|' + LTRIM(N'  \xC3\xA0\xC3\xA8') + '|' AS v", "|\xC3\xA0\xC3\xA8|", ""},
        {"SELECT '|' + RTRIM(CAST('ab' AS CHAR(5))) + '|' AS v", "|ab|", ""},
        {"SELECT LTRIM(12) AS v", "12", ""},
        {"SELECT RTRIM(-1) AS v", "-1", ""},
        {"SELECT RTRIM(CAST(1.5 AS FLOAT)) AS v", "1.5", ""},
        {"SELECT LTRIM(CAST('2026-12-31' AS DATETIME)) AS v", "Dec 31 2026 12:00AM", ""},
        {"SELECT '|' + LTRIM(c_articolo) + '|' AS v" + kBase60, "|BASE60|", ""},
    };
    RunCases(root_, cases);
}

// REPLACE finds as texts compare and cuts what it makes at 8,000 bytes (4,000 characters of a
// national text) unless its text is of a large-value type, as REPLICATE does; CHARINDEX starts at a
// start below 1 from the first character; SPACE and CHAR take a whole number, a text converted to
// one; CHAR gives NULL outside 0 to 255.
TEST_F(PassThroughByName, ReplaceCharIndexReplicateSpaceAndCharTakeEachKindOfArgumentAsSqlServerDoes) {
    const TableCase cases[] = {
        {"SELECT REPLACE(NULL, 'a', 'b') AS v", "", ""},
        {"SELECT REPLACE('abc', NULL, 'b') AS v", "", ""},
        {"SELECT REPLACE('abc', 'a', NULL) AS v", "", ""},
        {"SELECT REPLACE('abc', 'b', '') AS v", "ac", ""},
        {"SELECT '|' + REPLACE('', 'a', 'b') + '|' AS v", "||", ""},
        {"SELECT REPLACE('aaa', 'aa', 'b') AS v", "ba", ""},
        {"SELECT REPLACE('a b ', ' ', '_') AS v", "a_b_", ""},
        {"SELECT REPLACE(12345, 3, 9) AS v", "12945", ""},
        {"SELECT REPLACE(CAST(1.5 AS FLOAT), '.', ',') AS v", "1,5", ""},
        {"SELECT REPLACE(CAST('2026-12-31' AS DATETIME), 'Dec', 'Dic') AS v", "Dic 31 2026 12:00AM", ""},
        {"SELECT REPLACE(N'\xC3\xA0\xC3\x80', N'\xC3\xA0', 'x') AS v", "xx", ""},
        {"SELECT REPLACE(c_articolo, 'base', 'X') AS v" + kBase60, "X60", ""},
        {"SELECT LEN(REPLACE(REPLICATE('a', 5000), 'a', 'bb')) AS v", "8000", ""},
        {"SELECT RIGHT(REPLACE(REPLICATE('a', 5000), 'a', 'bc'), 2) AS v", "bc", ""},
        {"SELECT LEN(REPLACE(REPLICATE(N'\xC3\xA0', 3000), N'\xC3\xA0', N'\xC3\xA8\xC3\xA8')) AS v", "4000",
         ""},
        {"SELECT LEN(REPLACE(CAST(REPLICATE('a', 5000) AS VARCHAR(MAX)), 'a', 'bb')) AS v", "10000", ""},
        {"SELECT REPLACE('abc', 'b') AS v", nullptr, "The replace function requires 3 argument(s)."},
        {"SELECT CHARINDEX(NULL, 'abc') AS v", "", ""},
        {"SELECT CHARINDEX('b', NULL) AS v", "", ""},
        {"SELECT CHARINDEX('', 'abc') AS v", "0", ""},
        {"SELECT CHARINDEX('b', '') AS v", "0", ""},
        {"SELECT CHARINDEX('B', 'abc') AS v", "2", ""},
        {"SELECT CHARINDEX(' ', 'a b') AS v", "2", ""},
        {"SELECT CHARINDEX('\xC3\xA8', N'a\xC3\xA8"
         "b') AS v",
         "2", ""},
        {"SELECT CHARINDEX('b', 'abcb', 3) AS v", "4", ""},
        {"SELECT CHARINDEX('b', 'abcb', 0) AS v", "2", ""},
        {"SELECT CHARINDEX('b', 'abcb', -5) AS v", "2", ""},
        {"SELECT CHARINDEX('b', 'abcb', 10) AS v", "0", ""},
        {"SELECT CHARINDEX('b', 'abcb', 2.9) AS v", "2", ""},
        {"SELECT CHARINDEX('b', 'abcb', '3') AS v", "4", ""},
        {"SELECT CHARINDEX('b', 'abcb', 'x') AS v", nullptr, kNotWhole},
        {"SELECT CHARINDEX(3, 12345) AS v", "3", ""},
        {"SELECT CHARINDEX('.', CAST(1.5 AS FLOAT)) AS v", "2", ""},
        {"SELECT CHARINDEX('Dec', CAST('2026-12-31' AS DATETIME)) AS v", "1", ""},
        {"SELECT CHARINDEX('60', c_articolo) AS v" + kBase60, "5", ""},
        {"SELECT CHARINDEX('b') AS v", nullptr, "The charindex function requires 2 to 3 arguments."},
        {"SELECT CHARINDEX('b', 'abc', 1, 2) AS v", nullptr,
         "The charindex function requires 2 to 3 arguments."},
        {"SELECT '|' + REPLICATE('ab', 0) + '|' AS v", "||", ""},
        {"SELECT REPLICATE(NULL, 2) AS v", "", ""},
        {"SELECT REPLICATE('ab', NULL) AS v", "", ""},
        {"SELECT '|' + REPLICATE('', 5) + '|' AS v", "||", ""},
        {"SELECT REPLICATE('a ', 2) + '|' AS v", "a a |", ""},
        {"SELECT REPLICATE(12, 2) AS v", "1212", ""},
        {"SELECT REPLICATE(CAST(1.5 AS FLOAT), 2) AS v", "1.51.5", ""},
        {"SELECT REPLICATE(CAST('2026-12-31' AS DATE), 2) AS v", "2026-12-312026-12-31", ""},
        {"SELECT REPLICATE('ab', 2.7) AS v", "abab", ""},
        {"SELECT REPLICATE('ab', '2') AS v", "abab", ""},
        {"SELECT REPLICATE('ab', 'x') AS v", nullptr, kNotWhole},
        {"SELECT REPLICATE('ab', GETDATE()) AS v", nullptr,
         "REPLICATE of a datetime as argument 2 is not run by the embedded database engine."},
        {"SELECT LEN(REPLICATE('\xC3\xA0', 9000)) AS v", "8000", ""},
        {"SELECT LEN(REPLICATE(N'a', 5000)) AS v", "4000", ""},
        {"SELECT LEN(REPLICATE(N'ab', 2001)) AS v", "4000", ""},
        {"SELECT LEN(REPLICATE(CAST(N'a' AS NVARCHAR(MAX)), 5000)) AS v", "5000", ""},
        {"SELECT REPLICATE(c_articolo, 2) AS v" + kBase60, "BASE60BASE60", ""},
        {"SELECT REPLICATE('ab') AS v", nullptr, "The replicate function requires 2 argument(s)."},
        {"SELECT '|' + SPACE(3) + '|' AS v", "|   |", ""},
        {"SELECT '|' + SPACE(0) + '|' AS v", "||", ""},
        {"SELECT SPACE(NULL) AS v", "", ""},
        {"SELECT LEN(SPACE(2.9) + 'x') AS v", "3", ""},
        {"SELECT LEN(SPACE('2') + 'x') AS v", "3", ""},
        {"SELECT SPACE('x') AS v", nullptr, kNotInt},
        {"SELECT LEN(SPACE(1e1) + 'x') AS v", "11", ""},
        {"SELECT SPACE(2147483648) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT MAX(LEN(SPACE(n_ordinamento) + 'x')) AS v FROM distinte_basi WHERE n_ordinamento = 10", "11",
         ""},
        {"SELECT SPACE() AS v", nullptr, "The space function requires 1 argument(s)."},
        {"SELECT LEN(CHAR(0)) AS v", "1", ""},
        {"SELECT LEN(CHAR(32)) AS v", "0", ""},
        {"SELECT CHAR(233) AS v", "\xC3\xA9", ""},
        {"SELECT CHAR(255) AS v", "\xC3\xBF", ""},
        {"SELECT CHAR(-1) AS v", "", ""},
        {"SELECT CHAR(NULL) AS v", "", ""},
        {"SELECT CHAR(65.9) AS v", "A", ""},
        {"SELECT CHAR('66') AS v", "B", ""},
        {"SELECT CHAR('x') AS v", nullptr, kNotInt},
        {"SELECT CHAR(1e10) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT CHAR(CAST(1e1 AS FLOAT) * 7) AS v", "F", ""},
        {"SELECT CHAR(65, 66) AS v", nullptr, "The char function requires 1 argument(s)."},
    };
    RunCases(root_, cases);
}

// ISNULL gives its first argument's type (the NULL constant's: the second's), the second converted
// to it; COALESCE gives the type of highest precedence among its arguments, each converted to it
// when it is taken; NULLIF compares as SQL Server compares its arguments and gives its first, and a
// first that SQL Server would convert for the comparison is refused by name.
TEST_F(PassThroughByName, IsNullCoalesceAndNullIfTakeEachKindOfArgumentAsSqlServerDoes) {
    const char* dec31 = "20261231T00:00:00000";
    const std::string noDate = "Conversion failed when converting date and/or time from character string.";
    const std::string pens = " FROM art_generali WHERE c_articolo = 'PENS60'";
    const TableCase cases[] = {
        {"SELECT ISNULL(NULL, NULL) AS v", "", ""},
        {"SELECT ISNULL(NULL, 5) AS v", "5", ""},
        {"SELECT ISNULL(NULL, 'abc') AS v", "abc", ""},
        {"SELECT ISNULL('a', 1) AS v", "a", ""},
        {"SELECT ISNULL(CAST(NULL AS DATETIME), '2026-12-31') AS v", dec31, ""},
        {"SELECT ISNULL(CAST(NULL AS DATETIME), 'x') AS v", nullptr, noDate},
        {"SELECT ISNULL(CAST(NULL AS DECIMAL(5,1)), 2.25) AS v", "2.3", ""},
        {"SELECT ISNULL(CAST(NULL AS DECIMAL(3,1)), 1000) AS v", nullptr,
         "Arithmetic overflow error converting int to data type numeric."},
        {"SELECT ISNULL(CAST(NULL AS INT), 2147483648) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT ISNULL(CAST(NULL AS MONEY), 1.23456) AS v", "1.2346", ""},
        {"SELECT ISNULL(CAST(NULL AS FLOAT), '1e2') AS v", "100", ""},
        {"SELECT ISNULL(CAST(NULL AS BIT), 5) AS v", "1", ""},
        {"SELECT ISNULL(CAST(NULL AS VARCHAR(3)), 12345) AS v", "*", ""},
        {"SELECT ISNULL(CAST(NULL AS CHAR(4)), 'a') + '|' AS v", "a   |", ""},
        {"SELECT ISNULL(ds_aggiuntiva, 'nessuna') AS v" + pens, "nessuna", ""},
        {"SELECT ISNULL(1) AS v", nullptr, "The isnull function requires 2 argument(s)."},
        {"SELECT COALESCE(NULL, 1) AS v", "1", ""},
        {"SELECT COALESCE(NULL, 'a', 'b') AS v", "a", ""},
        {"SELECT COALESCE(CAST(NULL AS VARCHAR(2)), 'abcdef') AS v", "abcdef", ""},
        {"SELECT COALESCE(NULL, 2.5, 1) AS v", "2.5", ""},
        {"SELECT COALESCE(NULL, CAST(1.5 AS FLOAT), 2) AS v", "1.5", ""},
        {"SELECT COALESCE(NULL, 1.25, CAST(2 AS DECIMAL(10,3))) AS v", "1.25", ""},
        {"SELECT COALESCE(CAST(NULL AS TINYINT), 300) AS v", "300", ""},
        {"SELECT COALESCE(CAST(NULL AS INT), CAST(NULL AS INT)) AS v", "", ""},
        {"SELECT COALESCE('abc', 1) AS v", nullptr,
         "Conversion failed when converting the varchar value 'abc'"},
        {"SELECT COALESCE(CAST(NULL AS DATETIME), '2026-12-31') AS v", dec31, ""},
        {"SELECT COALESCE('2026-12-31', CAST('2027-01-01' AS DATETIME)) AS v", dec31, ""},
        {"SELECT COALESCE('x', CAST('2027-01-01' AS DATETIME)) AS v", nullptr, noDate},
        {"SELECT COALESCE(ds_aggiuntiva, c_articolo) AS v" + pens, "PENS60", ""},
        {"SELECT NULLIF(1, 1) AS v", "", ""},
        {"SELECT NULLIF(1, 2) AS v", "1", ""},
        {"SELECT NULLIF(1, NULL) AS v", "1", ""},
        {"SELECT NULLIF(CAST(NULL AS INT), 1) AS v", "", ""},
        {"SELECT NULLIF('a', 'A') AS v", "", ""},
        {"SELECT NULLIF('a', 'a  ') AS v", "", ""},
        {"SELECT NULLIF('', '') AS v", "", ""},
        {"SELECT NULLIF(1, 1.0) AS v", "", ""},
        {"SELECT NULLIF(2, 2.5) AS v", "2", ""},
        {"SELECT NULLIF(1, '1') AS v", "", ""},
        {"SELECT NULLIF(1, 'x') AS v", nullptr, kNotInt},
        {"SELECT NULLIF(CAST('2026-12-31' AS DATETIME), '2026-12-31') AS v", "", ""},
        {"SELECT NULLIF(CAST('2026-12-31' AS DATETIME), '2027-01-01') AS v", dec31, ""},
        {"SELECT NULLIF('1', 1) AS v", nullptr,
         "NULLIF of varchar and int is not run by the embedded database engine."},
        {"SELECT 10 / NULLIF(0, 0) AS v", "", ""},
        {"SELECT NULLIF(c_articolo, 'base60') AS v" + kBase60, "", ""},
        {"SELECT NULLIF(ds_aggiuntiva, 'x') AS v" + pens, "", ""},
        {"SELECT NULLIF(1) AS v", nullptr, "The nullif function requires 2 argument(s)."},
    };
    RunCases(root_, cases);
}

// A value of the types text and ntext (a column of the schema, a conversion) is read by SUBSTRING and
// PATINDEX and refused by the other text functions as SQL Server refuses it.
TEST_F(PassThroughByName, TextAndNtextAreTakenBySubstringAndPatIndexAlone) {
    const std::string invalid = "Argument data type ";
    const TableCase cases[] = {
        {"SELECT SUBSTRING(CAST('abc' AS TEXT), 2, 1) AS v", "b", ""},
        {"SELECT PATINDEX('%b%', CAST('ab' AS TEXT)) AS v", "2", ""},
        {"SELECT LEN(CAST('ab' AS TEXT)) AS v", nullptr,
         invalid + "text is invalid for argument 1 of len function."},
        {"SELECT MAX(LEN(commento)) AS v FROM art_generali", nullptr,
         invalid + "text is invalid for argument 1 of len function."},
        {"SELECT UPPER(CAST('ab' AS NTEXT)) AS v", nullptr,
         invalid + "ntext is invalid for argument 1 of upper function."},
        {"SELECT LEFT(CAST('ab' AS TEXT), 1) AS v", nullptr,
         invalid + "text is invalid for argument 1 of left function."},
        {"SELECT REPLACE('ab', CAST('a' AS TEXT), 'b') AS v", nullptr,
         invalid + "text is invalid for argument 2 of replace function."},
    };
    RunCases(root_, cases);
}

// A decimal where a text is taken (the text of LEFT, UPPER, REPLACE, LTRIM, LEN, CHARINDEX, LIKE, a
// CAST or CONVERT to a text) is written as SQL Server writes it, with the digits of its scale: of a
// literal, a conversion, a variable, a sum, an average or a quotient; too long for its text type it
// fails as a number does.
TEST_F(PassThroughByName, ADecimalWhereATextIsTakenHasTheDigitsOfItsScale) {
    const TableCase cases[] = {
        {"SELECT LEFT(2.00, 10) AS v", "2.00", ""},
        {"SELECT UPPER(1.50) AS v", "1.50", ""},
        {"SELECT REPLACE(1.50, '0', 'x') AS v", "1.5x", ""},
        {"SELECT LTRIM(1.50) AS v", "1.50", ""},
        {"SELECT LEN(CAST(-1.5 AS DECIMAL(10,3))) AS v", "6", ""},
        {"SELECT LEN(CAST(1234567890.12 AS DECIMAL(32,2))) AS v", "13", ""},
        {"SELECT LEFT(CAST(2 AS DECIMAL(10,0)), 10) AS v", "2", ""},
        {"SELECT LEFT(CAST(-0.001 AS DECIMAL(5,2)), 10) AS v", "0.00", ""},
        {"SELECT CHARINDEX('.', CAST(12 AS DECIMAL(5,1))) AS v", "3", ""},
        {"SELECT CASE WHEN CAST(2.5 AS DECIMAL(4,2)) LIKE '%.50' THEN 1 ELSE 0 END AS v", "1", ""},
        {"DECLARE @p DECIMAL(6,2) = 3; SELECT LEFT(@p, 10) AS v", "3.00", ""},
        {"SELECT CAST(CAST(0.5 AS DECIMAL(5,2)) AS VARCHAR) AS v", "0.50", ""},
        {"SELECT CONVERT(VARCHAR(10), CAST(2.5 AS DECIMAL(4,2))) AS v", "2.50", ""},
        {"SELECT 'x' + CAST(0.1 + 0.2 AS VARCHAR(10)) AS v", "x0.3", ""},
        {"SELECT 'x' + CAST(CAST(1 AS DECIMAL(3,1)) / 8 AS VARCHAR(20)) AS v", "x0.125000", ""},
        {"SELECT LEN(SUM(CAST(1.5 AS DECIMAL(5,2)))) AS v", "4", ""},
        {"SELECT CAST(AVG(CAST(2 AS DECIMAL(5,2))) AS VARCHAR(20)) AS v", "2.000000", ""},
        {"SELECT CAST(CAST(123.45 AS DECIMAL(5,2)) AS VARCHAR(3)) AS v", nullptr,
         "Arithmetic overflow error converting numeric to data type varchar."},
    };
    RunCases(root_, cases);
}

// DB_NAME() is the database's name and SCOPE_IDENTITY() the batch's last identity, in any expression;
// the forms SQL Server takes with arguments the engine does not compute (DB_NAME of a database id,
// LTRIM and RTRIM of the characters to trim) are refused by name, nothing of the text run.
TEST_F(PassThroughByName, DbNameAndScopeIdentityGiveSqlServersValuesAndTheirOtherFormsAreRefused) {
    const std::string ds = "SELECT ds_estesa AS v" + kBase60;
    const char* kept = "Base 1 anta L 60 P 58 H 72";
    const std::string write = "UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60'; ";
    const std::string notRun = " is not run by the embedded database engine.";
    const std::string made =
        "CREATE TABLE kl_si (id INT IDENTITY(10,5), n INT); CREATE TABLE kl_no (n INT); ";
    const TableCase cases[] = {
        {"SELECT CASE WHEN LEN(DB_NAME()) > 0 THEN 1 ELSE 0 END AS v", "1", ""},
        {write + "SELECT DB_NAME(1) AS v", nullptr, "DB_NAME of a database id" + notRun, ds, kept},
        {write + "SELECT LTRIM('xa', 'x') AS v", nullptr, "LTRIM of the characters to trim" + notRun, ds,
         kept},
        {write + "SELECT RTRIM('ax', 'x') AS v", nullptr, "RTRIM of the characters to trim" + notRun, ds,
         kept},
        {made + "INSERT INTO kl_si (n) VALUES (1), (2); SELECT SCOPE_IDENTITY() + 1 AS v", "16", ""},
        {"INSERT INTO kl_si (n) VALUES (3); INSERT INTO kl_no (n) VALUES (4); SELECT SCOPE_IDENTITY() AS v",
         "20", ""},
        {"INSERT INTO kl_si (n) VALUES (5); SELECT n AS v FROM kl_si WHERE id = SCOPE_IDENTITY()", "5", ""},
        {"INSERT INTO kl_si (n) VALUES (6); SELECT CAST(SCOPE_IDENTITY() AS VARCHAR(10)) + '|' AS v", "30|",
         ""},
        {"SELECT SCOPE_IDENTITY(1) AS v", nullptr, "The scope_identity function requires 0 argument(s)."},
    };
    RunCases(root_, cases,
             "UPDATE art_generali SET ds_estesa = '" + std::string(kept) + "' WHERE c_articolo = 'BASE60'");
}

} // namespace
