// The number functions, the aggregates and the window functions of the pass-through's table, each
// through GetSQLResult on the embedded demo database with each kind of argument a caller can give
// it (whole numbers, decimals, floats, money, bits, texts, NULL, a column, an expression), at the
// bounds of its type and past them, with a wrong number of arguments: SQL Server's value (a whole
// number's type shows in what dividing it by 2 gives), SQL Server's error, or a refusal naming what
// the engine does not compute.
#include "PassThroughProva.h"

#include <gtest/gtest.h>

namespace {

using passthroughtest::PassThroughByName;
using passthroughtest::TableCase;

const char* const kFloatConversion = "Error converting data type varchar to float.";
const char* const kIntOverflow = "Arithmetic overflow error converting expression to data type int.";
const char* const kBigintOverflow = "Arithmetic overflow error converting expression to data type bigint.";
const char* const kNumericOverflow = "Arithmetic overflow error converting expression to data type numeric.";
const char* const kInvalidFloat = "An invalid floating point operation occurred.";

// ABS, CEILING and FLOOR keep a whole number whole (a smallint's an int, past it the bigint's
// overflow), a decimal, a money or a float in its type with no negative zero, and give a float of
// a bit or of a text, which is converted as a float is (a text that is no number fails); a date is
// refused by name.
TEST_F(PassThroughByName, AbsCeilingAndFloorGiveSqlServersValueOfEachKindOfArgument) {
    const TableCase cases[] = {
        {"SELECT ABS(-5) AS v", "5", ""},
        {"SELECT ABS(CAST(-9223372036854775807 AS BIGINT)) AS v", "9223372036854775807", ""},
        {"SELECT ABS(CAST(-9223372036854775808 AS BIGINT)) AS v", nullptr, kBigintOverflow},
        {"SELECT ABS(CAST(-32768 AS SMALLINT)) AS v", "32768", ""},
        {"SELECT ABS(-1.50) AS v", "1.5", ""},
        {"SELECT ABS(-0.0) AS v", "0", ""},
        {"SELECT ABS(CAST(-1.5 AS FLOAT)) AS v", "1.5", ""},
        {"SELECT ABS(CAST(-1.5 AS MONEY)) AS v", "1.5", ""},
        {"SELECT ABS('-3.5') AS v", "3.5", ""},
        {"SELECT ABS('abc') AS v", nullptr, kFloatConversion},
        {"SELECT ABS(NULL) AS v", "", ""},
        {"SELECT ABS(CAST(1 AS BIT)) / 2 AS v", "0.5", ""},
        {"SELECT ABS(GETDATE()) AS v", nullptr,
         "ABS of a datetime is not run by the embedded database engine."},
        {"SELECT MAX(ABS(10 - n_ordinamento)) AS v FROM distinte_basi", "70", ""},
        {"SELECT ABS(1, 2) AS v", nullptr, "The abs function requires 1 argument(s)."},
        {"SELECT CEILING(1.5) AS v", "2", ""},
        {"SELECT CEILING(-1.5) AS v", "-1", ""},
        {"SELECT CEILING(-0.5) AS v", "0", ""},
        {"SELECT CEILING(5) / 2 AS v", "2", ""},
        {"SELECT CEILING(CAST(9223372036854775807 AS BIGINT)) AS v", "9223372036854775807", ""},
        {"SELECT CEILING(CAST(99.95 AS DECIMAL(4,2))) AS v", "100", ""},
        {"SELECT CEILING(CAST(1.5 AS FLOAT)) AS v", "2", ""},
        {"SELECT CEILING(CAST(123.45 AS MONEY)) AS v", "124", ""},
        {"SELECT CEILING(CAST(-123.45 AS MONEY)) AS v", "-123", ""},
        {"SELECT CEILING('1.5') AS v", "2", ""},
        {"SELECT CEILING('abc') AS v", nullptr, kFloatConversion},
        {"SELECT CEILING(NULL) AS v", "", ""},
        {"SELECT CEILING(CAST(1 AS BIT)) / 2 AS v", "0.5", ""},
        {"SELECT CEILING(CAST('2026-12-31' AS DATE)) AS v", nullptr,
         "CEILING of a date is not run by the embedded database engine."},
        {"SELECT CEILING() AS v", nullptr, "The ceiling function requires 1 argument(s)."},
        {"SELECT FLOOR(1.5) AS v", "1", ""},
        {"SELECT FLOOR(-1.5) AS v", "-2", ""},
        {"SELECT FLOOR(7) / 2 AS v", "3", ""},
        {"SELECT FLOOR(CAST(1.75 AS DECIMAL(5,2))) AS v", "1", ""},
        {"SELECT FLOOR(CAST(-1.5 AS FLOAT)) AS v", "-2", ""},
        {"SELECT FLOOR(CAST(-123.45 AS MONEY)) AS v", "-124", ""},
        {"SELECT FLOOR('-1.5') AS v", "-2", ""},
        {"SELECT FLOOR('abc') AS v", nullptr, kFloatConversion},
        {"SELECT FLOOR(NULL) AS v", "", ""},
        {"SELECT FLOOR(CAST(1 AS BIT)) / 2 AS v", "0.5", ""},
        {"SELECT MAX(FLOOR(n_ordinamento / 7.0)) AS v FROM distinte_basi", "11", ""},
        {"SELECT FLOOR(1, 2) AS v", nullptr, "The floor function requires 1 argument(s)."},
    };
    RunCases(root_, cases);
}

// ROUND keeps its argument's type: a decimal's whole digits bound the rounded value (999.5 of a
// DECIMAL(4,1) overflows, however written), a whole number's rounded value fails past its type and
// stays whole; half rounds away from zero, a third argument not 0 truncates; a text is a float, a
// length written as a text an int; a date is refused by name.
TEST_F(PassThroughByName, RoundGivesSqlServersValueInTheTypeOfItsArgument) {
    const TableCase cases[] = {
        {"SELECT ROUND(2.5, 0) AS v", "3", ""},
        {"SELECT ROUND(-2.5, 0) AS v", "-3", ""},
        {"SELECT ROUND(1234.5, -2) AS v", "1200", ""},
        {"SELECT ROUND(1.45, 1) AS v", "1.5", ""},
        {"SELECT ROUND(0.285, 2) AS v", "0.29", ""},
        {"SELECT ROUND(123.4545, 2) AS v", "123.45", ""},
        {"SELECT ROUND(748.58, -4) AS v", "0", ""},
        {"SELECT ROUND(150.75, 0, 1) AS v", "150", ""},
        {"SELECT ROUND(-2.5, 0, 1) AS v", "-2", ""},
        {"SELECT ROUND(999.5, 0) AS v", nullptr, kNumericOverflow},
        {"SELECT ROUND(9.5, 0) AS v", nullptr, kNumericOverflow},
        {"SELECT ROUND(CAST(999.5 AS DECIMAL(4,1)), 0) AS v", nullptr, kNumericOverflow},
        {"SELECT ROUND(CAST(999.4 AS DECIMAL(4,1)), 0) AS v", "999", ""},
        {"SELECT ROUND(CAST(999.5 AS DECIMAL(5,1)), 0) AS v", "1000", ""},
        {"SELECT ROUND(CAST(-999.5 AS DECIMAL(4,1)), 0, 1) AS v", "-999", ""},
        {"SELECT ROUND(2147483647, -1) AS v", nullptr, kIntOverflow},
        {"SELECT ROUND(CAST(9223372036854775807 AS BIGINT), -1) AS v", nullptr, kBigintOverflow},
        {"SELECT ROUND(5, 2) / 2 AS v", "2", ""},
        {"SELECT ROUND(CAST(-5 AS SMALLINT), -1) AS v", "-10", ""},
        {"SELECT ROUND(CAST(1.2345 AS MONEY), 2) AS v", "1.23", ""},
        {"SELECT ROUND(CAST(2.5 AS FLOAT), 0) AS v", "3", ""},
        {"SELECT ROUND('2.5', 0) AS v", "3", ""},
        {"SELECT ROUND(NULL, 0) AS v", "", ""},
        {"SELECT ROUND(1.5, NULL) AS v", "", ""},
        {"SELECT ROUND(1.55, '1') AS v", "1.6", ""},
        {"SELECT ROUND(1.5, 'a') AS v", nullptr,
         "Conversion failed when converting the varchar value 'a' to data type int."},
        {"SELECT ROUND(CAST('2026-12-31' AS DATETIME), 0) AS v", nullptr,
         "ROUND of a datetime is not run by the embedded database engine."},
        {"SELECT MAX(ROUND(n_ordinamento / 3.0, 1)) AS v FROM distinte_basi", "26.7", ""},
        {"CREATE TABLE kl_arrotondati (p DECIMAL(4,1)); INSERT INTO kl_arrotondati VALUES (999.5)", nullptr,
         ""},
        {"SELECT ROUND(p, 0) AS v FROM kl_arrotondati", nullptr, kNumericOverflow},
        {"SELECT ROUND(p, 0, 1) AS v FROM kl_arrotondati", "999", ""},
        {"SELECT ROUND(1.5, 0, 1, 2) AS v", nullptr, "The round function requires 2 to 3 arguments."},
    };
    RunCases(root_, cases);
}

// POWER in its first argument's type (a decimal's of 38 digits at its scale, money, a bit's or a
// text's float) and past it SQL Server's overflow; the functions of floats with each kind of
// argument, NULL, a column, outside their domain; DEGREES and RADIANS in their argument's type, a
// float nearer 0 than float holds 0; a date refused by name.
TEST_F(PassThroughByName, PowerAndTheFunctionsOfFloatsGiveSqlServersValues) {
    const TableCase cases[] = {
        {"SELECT POWER(10, 10) AS v", nullptr, kIntOverflow},
        {"SELECT POWER(2, 30) AS v", "1073741824", ""},
        {"SELECT POWER(-2, 31) AS v", "-2147483648", ""},
        {"SELECT POWER(CAST(3 AS SMALLINT), 20) AS v", nullptr, kIntOverflow},
        {"SELECT POWER(2, -100.0) AS v", "0", ""},
        {"SELECT POWER(2.0, -100.0) AS v", "0", ""},
        {"SELECT POWER(CAST(2.0 AS DECIMAL(5,2)), -100.0) AS v", "0", ""},
        {"SELECT POWER(CAST(2.0 AS FLOAT), -100.0) AS v", "7.88860905221012e-31", ""},
        {"SELECT POWER(CAST(2.5 AS FLOAT), 3) AS v", "15.625", ""},
        {"SELECT POWER(10.0, 40) AS v", nullptr, "Arithmetic overflow error converting"},
        {"SELECT POWER(CAST(10 AS MONEY), 15) AS v", nullptr, "Arithmetic overflow error converting"},
        {"SELECT POWER(CAST(1 AS BIT), 2) / 2 AS v", "0.5", ""},
        {"SELECT POWER('2', 3) AS v", "8", ""},
        {"SELECT POWER(NULL, 2) AS v", "", ""},
        {"SELECT POWER(2, NULL) AS v", "", ""},
        {"SELECT MAX(POWER(n_ordinamento, 2)) AS v FROM distinte_basi", "6400", ""},
        {"SELECT POWER(GETDATE(), 2) AS v", nullptr,
         "POWER of a datetime is not run by the embedded database engine."},
        {"SELECT POWER(2) AS v", nullptr, "The power function requires 2 argument(s)."},
        {"SELECT SQRT(2) AS v", "1.4142135623731", ""},
        {"SELECT SQRT(0) AS v", "0", ""},
        {"SELECT SQRT(CAST(2.25 AS DECIMAL(5,2))) AS v", "1.5", ""},
        {"SELECT SQRT(CAST(9 AS BIGINT)) AS v", "3", ""},
        {"SELECT SQRT(CAST(6.25 AS MONEY)) AS v", "2.5", ""},
        {"SELECT SQRT('') AS v", "0", ""},
        {"SELECT SQRT(NULL) AS v", "", ""},
        {"SELECT MAX(SQRT(n_ordinamento)) AS v FROM distinte_basi", "8.94427190999916", ""},
        {"SELECT SQRT(GETDATE()) AS v", nullptr,
         "SQRT of a datetime is not run by the embedded database engine."},
        {"SELECT SQRT(1, 2) AS v", nullptr, "The sqrt function requires 1 argument(s)."},
        {"SELECT EXP(0) AS v", "1", ""},
        {"SELECT EXP(1) AS v", "2.71828182845905", ""},
        {"SELECT EXP('1') AS v", "2.71828182845905", ""},
        {"SELECT EXP(CAST(1.5 AS DECIMAL(3,1))) AS v", "4.48168907033806", ""},
        {"SELECT EXP(NULL) AS v", "", ""},
        {"SELECT EXP() AS v", nullptr, "The exp function requires 1 argument(s)."},
        {"SELECT LOG(1) AS v", "0", ""},
        {"SELECT LOG(10) AS v", "2.30258509299405", ""},
        {"SELECT LOG(8, 2) AS v", "3", ""},
        {"SELECT LOG('100', '10') AS v", "2", ""},
        {"SELECT LOG(-1) AS v", nullptr, kInvalidFloat},
        {"SELECT LOG(NULL) AS v", "", ""},
        {"SELECT LOG(8, NULL) AS v", "", ""},
        {"SELECT LOG(1, 2, 3) AS v", nullptr, "The log function requires 1 to 2 arguments."},
        {"SELECT LOG10(100) AS v", "2", ""},
        {"SELECT LOG10(0.001) AS v", "-3", ""},
        {"SELECT LOG10('1000') AS v", "3", ""},
        {"SELECT LOG10(0) AS v", nullptr, kInvalidFloat},
        {"SELECT LOG10(NULL) AS v", "", ""},
        {"SELECT LOG10(1, 2) AS v", nullptr, "The log10 function requires 1 argument(s)."},
        {"SELECT SIN(1) AS v", "0.841470984807897", ""},
        {"SELECT SIN('1') AS v", "0.841470984807897", ""},
        {"SELECT SIN(NULL) AS v", "", ""},
        {"SELECT COS(1) AS v", "0.54030230586814", ""},
        {"SELECT COS(NULL) AS v", "", ""},
        {"SELECT TAN(1) AS v", "1.5574077246549", ""},
        {"SELECT TAN(NULL) AS v", "", ""},
        {"SELECT ASIN(1) AS v", "1.5707963267949", ""},
        {"SELECT ASIN(-1) AS v", "-1.5707963267949", ""},
        {"SELECT ASIN(-1.0001) AS v", nullptr, kInvalidFloat},
        {"SELECT ASIN(NULL) AS v", "", ""},
        {"SELECT ACOS(-1) AS v", "3.14159265358979", ""},
        {"SELECT ACOS(2) AS v", nullptr, kInvalidFloat},
        {"SELECT ACOS(NULL) AS v", "", ""},
        {"SELECT ATAN(1) AS v", "0.785398163397448", ""},
        {"SELECT ATAN('x') AS v", nullptr, kFloatConversion},
        {"SELECT ATAN(NULL) AS v", "", ""},
        {"SELECT DEGREES(CAST(0.5 AS DECIMAL(3,1))) AS v", "28.6", ""},
        {"SELECT DEGREES(CAST(3 AS MONEY)) AS v", "171.8873", ""},
        {"SELECT DEGREES(CAST(1 AS FLOAT)) AS v", "57.2957795130823", ""},
        {"SELECT DEGREES(CAST(1 AS BIT)) AS v", "57.2957795130823", ""},
        {"SELECT DEGREES(-1) AS v", "-57", ""},
        {"SELECT DEGREES(2147483647) AS v", nullptr, kIntOverflow},
        {"SELECT DEGREES(NULL) AS v", "", ""},
        {"SELECT RADIANS(180.0) AS v", "3.1", ""},
        {"SELECT RADIANS(1.0) AS v", "0", ""},
        {"SELECT RADIANS(1e-307) AS v", "0", ""},
        {"SELECT RADIANS(CAST(180 AS FLOAT)) AS v", "3.14159265358979", ""},
        {"SELECT RADIANS('180') AS v", "3.14159265358979", ""},
        {"SELECT RADIANS(-180) AS v", "-3", ""},
        {"SELECT RADIANS(NULL) AS v", "", ""},
    };
    RunCases(root_, cases);
}

// COUNT, SUM, AVG, MIN and MAX with DISTINCT, over no rows and over NULLs, of each type: a whole
// number's SUM and AVG in int (past it SQL Server's overflow, however small the average), a
// bigint's in bigint, AVG of whole numbers cut, a decimal's at its scale and money's at four places;
// MIN and MAX of texts as the database compares them and of dates; SUM, AVG, MIN and MAX of a bit,
// and SUM and AVG of a text or a date, fail as on SQL Server.
TEST_F(PassThroughByName, AggregatesGiveSqlServersValueOfEachType) {
    const std::string two = "SELECT 2147483647 AS x UNION ALL SELECT 2147483647";
    const std::string bigTwo = "SELECT CAST(9223372036854775807 AS BIGINT) AS x UNION ALL SELECT "
                               "CAST(9223372036854775807 AS BIGINT)";
    const std::string texts = "(SELECT 'b' AS x UNION ALL SELECT 'A' UNION ALL SELECT NULL) t";
    const std::string tenths =
        "SELECT CAST(0.1 AS DECIMAL(5,2)) AS x UNION ALL SELECT CAST(0.1 AS DECIMAL(5,2)) "
        "UNION ALL SELECT CAST(0.2 AS DECIMAL(5,2))";
    const TableCase cases[] = {
        {"SELECT COUNT(x) AS v FROM (SELECT 1 AS x UNION ALL SELECT NULL) t", "1", ""},
        {"SELECT COUNT(DISTINCT x) AS v FROM (SELECT 1 AS x UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL "
         "SELECT NULL) t",
         "2", ""},
        {"SELECT COUNT(DISTINCT x) AS v FROM (SELECT 'a' AS x UNION ALL SELECT 'A' UNION ALL SELECT 'a ') t",
         "1", ""},
        {"SELECT COUNT(ALL x) AS v FROM (SELECT 1 AS x UNION ALL SELECT 1) t", "2", ""},
        {"SELECT COUNT(CAST(1 AS BIT)) AS v", "1", ""},
        {"SELECT COUNT(DISTINCT n_ordinamento) AS v FROM distinte_basi", "9", ""},
        {"SELECT COUNT(*) AS v FROM distinte_basi WHERE n_ordinamento > 1000", "0", ""},
        {"SELECT COUNT(DISTINCT *) AS v FROM art_generali", nullptr, "Incorrect syntax near '*'."},
        {"SELECT COUNT(1, 2) AS v", nullptr, "The count function requires 1 argument(s)."},
        {"SELECT SUM(x) AS v FROM (SELECT 1 AS x UNION ALL SELECT NULL) t", "1", ""},
        {"SELECT SUM(n_ordinamento) AS v FROM distinte_basi WHERE 1 = 0", "", ""},
        {"SELECT SUM(DISTINCT x) AS v FROM (SELECT 1 AS x UNION ALL SELECT 1 UNION ALL SELECT 2) t", "3", ""},
        {"SELECT SUM(x) AS v FROM (SELECT CAST(30000 AS SMALLINT) AS x UNION ALL SELECT CAST(30000 AS "
         "SMALLINT)) t",
         "60000", ""},
        {"SELECT SUM(CAST(x AS BIGINT)) AS v FROM (" + two + ") t", "4294967294", ""},
        {"SELECT SUM(x) AS v FROM (" + bigTwo + ") t", nullptr, kBigintOverflow},
        {"SELECT SUM(x) AS v FROM (SELECT CAST(1.5 AS MONEY) AS x UNION ALL SELECT CAST(2.25 AS MONEY)) t",
         "3.75", ""},
        {"SELECT SUM(x) AS v FROM (SELECT CAST(1.5 AS FLOAT) AS x UNION ALL SELECT 2) t", "3.5", ""},
        {"SELECT SUM(n_ordinamento) AS v FROM distinte_basi", "461", ""},
        {"SELECT SUM(CAST(1 AS BIT)) AS v", nullptr, "Operand data type bit is invalid for sum operator."},
        {"SELECT SUM(c_articolo) AS v FROM art_generali", nullptr,
         "Operand data type varchar is invalid for sum operator."},
        {"SELECT SUM(dt_calendario) AS v FROM calendari", nullptr,
         "Operand data type datetime is invalid for sum operator."},
        {"SELECT SUM(1, 2) AS v", nullptr, "The sum function requires 1 argument(s)."},
        {"SELECT AVG(x) AS v FROM (SELECT 1 AS x UNION ALL SELECT NULL UNION ALL SELECT 2 UNION ALL SELECT "
         "2) t",
         "1", ""},
        {"SELECT AVG(DISTINCT x) AS v FROM (SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 2) t", "1", ""},
        {"SELECT AVG(x) AS v FROM (" + two + ") t", nullptr, kIntOverflow},
        {"SELECT AVG(CAST(x AS BIGINT)) AS v FROM (" + two + ") t", "2147483647", ""},
        {"SELECT AVG(x) AS v FROM (" + bigTwo + ") t", nullptr, kBigintOverflow},
        {"SELECT AVG(x) AS v FROM (SELECT CAST(200 AS TINYINT) AS x UNION ALL SELECT CAST(255 AS TINYINT)) t",
         "227", ""},
        {"SELECT AVG(x) AS v FROM (SELECT CAST(1 AS DECIMAL(5,2)) AS x UNION ALL SELECT CAST(1 AS "
         "DECIMAL(5,2)) UNION ALL SELECT CAST(2 AS DECIMAL(5,2))) t",
         "1.333333", ""},
        {"SELECT AVG(x) AS v FROM (SELECT CAST(1 AS MONEY) AS x UNION ALL SELECT CAST(1 AS MONEY) UNION ALL "
         "SELECT CAST(2 AS MONEY)) t",
         "1.3333", ""},
        {"SELECT AVG(n_ordinamento) AS v FROM distinte_basi", "41", ""},
        {"SELECT SUM(DISTINCT x) AS v FROM (" + tenths + ") t", "0.3", ""},
        {"SELECT AVG(DISTINCT x) AS v FROM (" + tenths + ") t", "0.15", ""},
        {"SELECT AVG(CAST(1 AS BIT)) AS v", nullptr, "Operand data type bit is invalid for avg operator."},
        {"SELECT AVG(c_articolo) AS v FROM art_generali", nullptr,
         "Operand data type varchar is invalid for avg operator."},
        {"SELECT AVG(1, 2) AS v", nullptr, "The avg function requires 1 argument(s)."},
        {"SELECT MIN(x) AS v FROM " + texts, "A", ""},
        {"SELECT MAX(x) AS v FROM " + texts, "b", ""},
        {"SELECT MAX(x) AS v FROM (SELECT '10' AS x UNION ALL SELECT '9') t", "9", ""},
        {"SELECT MIN(n_ordinamento) AS v FROM distinte_basi WHERE 1 = 0", "", ""},
        {"SELECT MAX(DISTINCT x) AS v FROM (SELECT 1 AS x UNION ALL SELECT 2) t", "2", ""},
        {"SELECT MIN(x) AS v FROM (SELECT 1.5 AS x UNION ALL SELECT 2) t", "1.5", ""},
        {"SELECT MAX(x) + 1 AS v FROM (SELECT 2147483647 AS x) t", nullptr, kIntOverflow},
        {"SELECT MAX(x) AS v FROM (SELECT CAST('2026-01-31' AS DATETIME) AS x UNION ALL SELECT "
         "CAST('2026-02-01' AS DATETIME)) t",
         "20260201T00:00:00000", ""},
        {"SELECT MIN(x) AS v FROM (SELECT CAST('2026-01-31' AS DATE) AS x UNION ALL SELECT CAST('2025-12-31' "
         "AS DATE)) t",
         "20251231T00:00:00000", ""},
        {"SELECT MIN(dt_calendario) AS v FROM calendari", "20261019T00:00:00000", ""},
        {"SELECT MIN(c_articolo) AS v FROM art_generali", "ANTA", ""},
        {"SELECT MAX(v) AS v FROM (SELECT MIN(x) AS v FROM (SELECT 'B' AS x UNION ALL SELECT 'a') t GROUP BY "
         "x) u",
         "B", ""},
        {"SELECT MAX(CAST(1 AS BIT)) AS v", nullptr, "Operand data type bit is invalid for max operator."},
        {"CREATE TABLE kl_bit (b BIT); INSERT INTO kl_bit VALUES (1), (0)", nullptr, ""},
        {"SELECT SUM(b) AS v FROM kl_bit", nullptr, "Operand data type bit is invalid for sum operator."},
        {"SELECT COUNT(b) AS v FROM kl_bit", "2", ""},
        {"SELECT MIN(CAST(1 AS BIT)) AS v", nullptr, "Operand data type bit is invalid for min operator."},
        {"SELECT MAX(1, 2) AS v", nullptr, "The max function requires 1 argument(s)."},
    };
    RunCases(root_, cases);
}

// ROW_NUMBER, RANK, DENSE_RANK, NTILE, LAG and LEAD over partitions and orders (texts ordered as
// the database compares them, ties, NULLs), NTILE with more tiles than rows, LAG and LEAD with a
// default (converted to their value's type) and an offset of 0, aggregates with OVER; a ranking
// function without ORDER BY, NTILE of no positive count and DISTINCT with OVER fail as on SQL Server.
TEST_F(PassThroughByName, WindowFunctionsGiveSqlServersValues) {
    const std::string pairs = "(SELECT 1 AS g, 1 AS x UNION ALL SELECT 1, 2 UNION ALL SELECT 2, 5) t";
    const std::string ties = "(SELECT 1 AS x UNION ALL SELECT 1 UNION ALL SELECT 2) t";
    const std::string five =
        "(SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL "
        "SELECT 5) t";
    const std::string oneTwo = "(SELECT 1 AS x UNION ALL SELECT 2) t";
    const std::string mustOrder = " must have an OVER clause with ORDER BY.";
    const char* tiles = "The function 'ntile' takes only a positive int or bigint expression as its input.";
    const TableCase cases[] = {
        {"SELECT r AS v FROM (SELECT x, ROW_NUMBER() OVER (ORDER BY x DESC) AS r FROM (SELECT 'a' AS x UNION "
         "ALL SELECT 'B' UNION ALL SELECT 'c') t) u WHERE x = 'a'",
         "3", ""},
        {"SELECT r AS v FROM (SELECT x, ROW_NUMBER() OVER (PARTITION BY g ORDER BY x) AS r FROM " + pairs +
             ") u WHERE x = 5",
         "1", ""},
        {"SELECT ROW_NUMBER() OVER () AS v", nullptr, "The function 'ROW_NUMBER'" + mustOrder},
        {"SELECT ROW_NUMBER(1) OVER (ORDER BY x) AS v FROM " + oneTwo, nullptr,
         "The row_number function requires 0 argument(s)."},
        {"SELECT SUM(r) AS v FROM (SELECT RANK() OVER (ORDER BY x) AS r FROM " + ties + ") u", "5", ""},
        {"SELECT SUM(r) AS v FROM (SELECT RANK() OVER (ORDER BY x) AS r FROM (SELECT 'a' AS x UNION ALL "
         "SELECT 'A' UNION ALL SELECT 'b') t) u",
         "5", ""},
        {"SELECT RANK() OVER (PARTITION BY x) AS v FROM " + oneTwo, nullptr,
         "The function 'RANK'" + mustOrder},
        {"SELECT SUM(r) AS v FROM (SELECT DENSE_RANK() OVER (ORDER BY x) AS r FROM " + ties + ") u", "4", ""},
        {"SELECT MAX(r) AS v FROM (SELECT DENSE_RANK() OVER (ORDER BY x) AS r FROM (SELECT NULL AS x UNION "
         "ALL SELECT NULL UNION ALL SELECT 2) t) u",
         "2", ""},
        {"SELECT SUM(n) AS v FROM (SELECT NTILE(3) OVER (ORDER BY x) AS n FROM " + oneTwo + ") u", "3", ""},
        {"SELECT SUM(n) AS v FROM (SELECT NTILE(2) OVER (ORDER BY x) AS n FROM " + five + ") u", "7", ""},
        {"SELECT NTILE(0) OVER (ORDER BY x) AS v FROM " + oneTwo, nullptr, tiles},
        {"SELECT NTILE(-1) OVER (ORDER BY x) AS v FROM " + oneTwo, nullptr, tiles},
        {"SELECT NTILE(NULL) OVER (ORDER BY x) AS v FROM " + oneTwo, nullptr, tiles},
        {"DECLARE @n INT = 0; SELECT NTILE(@n) OVER (ORDER BY x) AS v FROM " + oneTwo, nullptr, tiles},
        {"SELECT NTILE(2) OVER () AS v", nullptr, "The function 'NTILE'" + mustOrder},
        {"SELECT v FROM (SELECT x, LAG(x) OVER (ORDER BY x) AS v FROM " + oneTwo + ") u WHERE x = 1", "", ""},
        {"SELECT v FROM (SELECT x, LAG(x, 1, 0) OVER (ORDER BY x) AS v FROM " + oneTwo + ") u WHERE x = 1",
         "0", ""},
        {"SELECT v FROM (SELECT x, LAG(x, 0) OVER (ORDER BY x) AS v FROM " + oneTwo + ") u WHERE x = 2", "2",
         ""},
        {"SELECT v FROM (SELECT x, LAG(x, 2, -1) OVER (ORDER BY x) AS v FROM " + oneTwo + ") u WHERE x = 2",
         "-1", ""},
        {"SELECT v FROM (SELECT x, LEAD(x) OVER (ORDER BY x) AS v FROM " + oneTwo + ") u WHERE x = 1", "2",
         ""},
        {"SELECT v FROM (SELECT x, LEAD(x, 1, '7') OVER (ORDER BY x) AS v FROM " + oneTwo + ") u WHERE x = 2",
         "7", ""},
        {"SELECT v FROM (SELECT x, LEAD(x, 1, 'z') OVER (ORDER BY x) AS v FROM (SELECT 'a' AS x UNION ALL "
         "SELECT 'b') t) u WHERE x = 'b'",
         "z", ""},
        {"SELECT LEAD(x, 1, 'z') OVER (ORDER BY x) AS v FROM " + oneTwo, nullptr,
         "Conversion failed when converting the varchar value 'z' to data type int."},
        {"SELECT v FROM (SELECT x, LEAD(x) OVER (PARTITION BY g ORDER BY x) AS v FROM " + pairs +
             ") u WHERE x = 2",
         "", ""},
        {"SELECT MAX(v) AS v FROM (SELECT LAG(x, 1, 'a') OVER (ORDER BY x) AS v FROM (SELECT 'B' AS x UNION "
         "ALL "
         "SELECT 'c') t) u",
         "B", ""},
        {"SELECT LAG(x) OVER () AS v FROM " + oneTwo, nullptr, "The function 'LAG'" + mustOrder},
        {"SELECT LAG(x, 1, 0, 1) OVER (ORDER BY x) AS v FROM " + oneTwo, nullptr,
         "The lag function requires 1 to 3 arguments."},
        {"SELECT v FROM (SELECT x, SUM(x) OVER (PARTITION BY g) AS v FROM " + pairs + ") u WHERE x = 1", "3",
         ""},
        {"SELECT v FROM (SELECT x, SUM(x) OVER (ORDER BY x) AS v FROM " + oneTwo + ") u WHERE x = 2", "3",
         ""},
        {"SELECT MIN(v) AS v FROM (SELECT SUM(x) OVER (ORDER BY x) AS v FROM (SELECT 1 AS x UNION ALL SELECT "
         "1) t) u",
         "2", ""},
        {"SELECT MAX(v) AS v FROM (SELECT COUNT(*) OVER () AS v FROM " + oneTwo + ") u", "2", ""},
        {"SELECT MAX(v) AS v FROM (SELECT AVG(x) OVER (PARTITION BY g) AS v FROM " + pairs +
             ") u WHERE v < 5",
         "1", ""},
        {"SELECT AVG(x) OVER () AS v FROM (SELECT 2147483647 AS x UNION ALL SELECT 2147483647) t", nullptr,
         kIntOverflow},
        {"SELECT SUM(x) OVER (PARTITION BY g) AS v FROM (SELECT 1 AS g, 2147483647 AS x UNION ALL SELECT 1, "
         "1) t",
         nullptr, kIntOverflow},
        {"SELECT MAX(v) AS v FROM (SELECT MIN(x) OVER (ORDER BY x DESC) AS v FROM (SELECT 'B' AS x UNION ALL "
         "SELECT 'a') t) u",
         "B", ""},
        {"SELECT SUM(DISTINCT x) OVER () AS v FROM " + oneTwo, nullptr,
         "Use of DISTINCT is not allowed with the OVER clause."},
    };
    RunCases(root_, cases);
}

// An aggregate or a windowed function where SQL Server takes none (an aggregate in WHERE, a windowed
// function in WHERE, GROUP BY or HAVING, either within an aggregate's argument, a subquery within
// one) fails as SQL Server fails it before anything of the text runs; a windowed aggregate of an
// aggregate and a window ordered by one run.
TEST_F(PassThroughByName, AggregatesAndWindowedFunctionsStandWhereSqlServerTakesThem) {
    const std::string ds = "SELECT ds_estesa AS v FROM art_generali WHERE c_articolo = 'BASE60'";
    const char* kept = "Base 1 anta L 60 P 58 H 72";
    const std::string write = "UPDATE art_generali SET ds_estesa = 'x' WHERE c_articolo = 'BASE60'; ";
    const std::string nested =
        "Cannot perform an aggregate function on an expression containing an aggregate or a subquery.";
    const std::string windowed = "Windowed functions can only appear in the SELECT or ORDER BY clauses.";
    const TableCase cases[] = {
        {write + "SELECT SUM(MAX(n_ordinamento)) AS v FROM distinte_basi", nullptr, nested, ds, kept},
        {write + "SELECT SUM((SELECT 1)) AS v", nullptr, nested, ds, kept},
        {write + "SELECT COUNT(*) AS v FROM distinte_basi WHERE SUM(n_ordinamento) > 1", nullptr,
         "An aggregate may not appear in the WHERE clause", ds, kept},
        {write +
             "SELECT COUNT(*) AS v FROM distinte_basi WHERE ROW_NUMBER() OVER (ORDER BY n_ordinamento) = 1",
         nullptr, windowed, ds, kept},
        {write + "SELECT SUM(n_ordinamento) AS v FROM distinte_basi GROUP BY RANK() OVER (ORDER BY "
                 "n_ordinamento)",
         nullptr, windowed, ds, kept},
        {write + "SELECT MAX(LAG(n_ordinamento) OVER (ORDER BY n_ordinamento)) AS v FROM distinte_basi",
         nullptr,
         "Windowed functions cannot be used in the context of another windowed function or aggregate.", ds,
         kept},
        {"SELECT SUM(SUM(n_ordinamento)) OVER () AS v FROM distinte_basi", "461", ""},
        {"SELECT ROW_NUMBER() OVER (ORDER BY SUM(n_ordinamento)) AS v FROM distinte_basi", "1", ""},
    };
    RunCases(root_, cases);
}

} // namespace
