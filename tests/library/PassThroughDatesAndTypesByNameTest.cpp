// The date functions and the types of the pass-through's table, entry by entry, pushed through
// GetSQLResult as a caller pushes them: each kind of argument (a number, a text, a date of each
// type, NULL, a column, an expression), the boundaries (month ends, leap years, the first and last
// day of each type), overflow and the wrong number of arguments give SQL Server's value or SQL
// Server's error.
#include "PassThroughProva.h"

#include <gtest/gtest.h>

namespace {

using passthroughtest::PassThroughByName;
using passthroughtest::TableCase;

// GETDATE takes no argument; YEAR and MONTH take a date of each type, a text of
// each form SQL Server reads, a number of days from 1900-01-01 (a datetime's, so from 1753 on) and
// NULL, and count a datetime's time rounded to its three-hundredths of a second.
TEST_F(PassThroughByName, YearAndMonthTakeEachKindOfDate) {
    const std::string overflow = "Arithmetic overflow error converting expression to data type datetime.";
    const std::string noDate = "Conversion failed when converting date and/or time from character string.";
    const TableCase cases[] = {
        {"SELECT GETDATE(1) AS v", nullptr, "The getdate function requires 0 argument(s)."},
        {"SELECT YEAR(0) AS v", "1900", ""},
        {"SELECT MONTH(0) AS v", "1", ""},
        {"SELECT YEAR(-1) AS v", "1899", ""},
        {"SELECT YEAR(-53690) AS v", "1753", ""}, // 1753-01-01, a datetime's first day
        {"SELECT YEAR(-53691) AS v", nullptr, overflow},
        {"SELECT MONTH(-53691) AS v", nullptr, overflow},
        {"SELECT DATEPART(year, -53691) AS v", nullptr, overflow},
        {"SELECT DATEDIFF(day, -53691, 0) AS v", nullptr, overflow},
        {"SELECT YEAR(2958463) AS v", "9999", ""},
        {"SELECT YEAR(2958464) AS v", nullptr, overflow},
        {"SELECT YEAR(1.5) AS v", "1900", ""},
        {"SELECT MONTH(46035.99) AS v", "1", ""},
        {"SELECT YEAR(NULL) AS v", "", ""},
        {"SELECT MONTH(CAST(NULL AS DATETIME)) AS v", "", ""},
        {"SELECT YEAR('') AS v", "1900", ""},
        {"SELECT MONTH(' ') AS v", "1", ""},
        {"SELECT MONTH('abc') AS v", nullptr, noDate},
        {"SELECT MONTH('2026-02-29') AS v", nullptr, noDate},
        {"SELECT MONTH('2024-02-29') AS v", "2", ""},
        {"SELECT MONTH('12/31/2026') AS v", "12", ""},
        {"SELECT MONTH('20261231') AS v", "12", ""},
        {"SELECT YEAR(CAST(2026 AS VARCHAR(4))) AS v", "2026", ""}, // 'yyyy': its first day
        {"SELECT YEAR(CAST('0001-01-01' AS DATE)) AS v", "1", ""},
        {"SELECT YEAR(CAST('2026-12-31 23:59:59.999' AS DATETIME)) AS v", "2027", ""},
        {"SELECT MONTH(CAST('2026-12-31 23:59:59.999' AS DATETIME)) AS v", "1", ""},
        {"SELECT MONTH(CAST('2026-03-15' AS SMALLDATETIME)) AS v", "3", ""},
        {"SELECT MONTH() AS v", nullptr, "The month function requires 1 argument(s)."},
        {"SELECT YEAR('2026', 1) AS v", nullptr, "The year function requires 1 argument(s)."},
        {"SELECT YEAR(g) AS v FROM giorni_prova", "1700", ""},
        {"SELECT MONTH(d) AS v FROM giorni_prova", "1", ""}, // 23:59:59.999 is stored as the next day
    };
    ASSERT_EQ(Sql(root_, "CREATE TABLE giorni_prova (d DATETIME, g DATE); INSERT INTO giorni_prova VALUES "
                         "('2026-12-31 23:59:59.999', '1700-01-01')")
                  .hr,
              S_OK);
    RunCases(root_, cases);
}

// DATEADD by each part name and abbreviation: months, quarters and years clamped to the month's
// last day (leap years too), days, weeks and times across month and year ends, negative numbers;
// its number an int as SQL Server converts it (a fraction cut, a text a whole number or an error,
// past an int an overflow); its result in its date's type, a datetime's for a text or a number,
// held as each type holds it (a datetime's three-hundredths of a second, a smalldatetime's minutes,
// a date's days) and within its range (SQL Server's overflow past it, 1753 for a datetime).
TEST_F(PassThroughByName, DateAddMovesADateWithinItsType) {
    const std::string overflow = "Adding a value to a 'datetime' column caused an overflow.";
    const TableCase cases[] = {
        {"SELECT DATEADD(month, 1, '2026-01-31') AS v", "20260228T00:00:00000", ""},
        {"SELECT DATEADD(month, 1, '2024-01-31') AS v", "20240229T00:00:00000", ""},
        {"SELECT DATEADD(year, 1, '2024-02-29') AS v", "20250228T00:00:00000", ""},
        {"SELECT DATEADD(yy, -4, '2024-02-29') AS v", "20200229T00:00:00000", ""},
        {"SELECT DATEADD(yyyy, 1, '2026-06-15') AS v", "20270615T00:00:00000", ""},
        {"SELECT DATEADD(month, -1, '2026-03-31') AS v", "20260228T00:00:00000", ""},
        {"SELECT DATEADD(mm, 13, '2026-01-31') AS v", "20270228T00:00:00000", ""},
        {"SELECT DATEADD(m, 1, '2026-12-31') AS v", "20270131T00:00:00000", ""},
        {"SELECT DATEADD(MONTH, 1, '2026-01-31') AS v", "20260228T00:00:00000", ""},
        {"SELECT DATEADD(quarter, 1, '2026-11-30') AS v", "20270228T00:00:00000", ""},
        {"SELECT DATEADD(qq, -1, '2026-05-31') AS v", "20260228T00:00:00000", ""},
        {"SELECT DATEADD(q, 2, '2026-08-31') AS v", "20270228T00:00:00000", ""},
        {"SELECT DATEADD(dayofyear, 1, '2026-12-31') AS v", "20270101T00:00:00000", ""},
        {"SELECT DATEADD(dy, 1, '2026-02-28') AS v", "20260301T00:00:00000", ""},
        {"SELECT DATEADD(y, 1, '2024-02-28') AS v", "20240229T00:00:00000", ""},
        {"SELECT DATEADD(day, -1, '2026-03-01') AS v", "20260228T00:00:00000", ""},
        {"SELECT DATEADD(dd, 1, '2026-12-31 23:00') AS v", "20270101T23:00:00000", ""},
        {"SELECT DATEADD(d, 365, '2026-01-01') AS v", "20270101T00:00:00000", ""},
        {"SELECT DATEADD(weekday, 1, '2026-01-03') AS v", "20260104T00:00:00000", ""},
        {"SELECT DATEADD(dw, 1, '2026-01-03') AS v", "20260104T00:00:00000", ""},
        {"SELECT DATEADD(week, 1, '2026-12-28') AS v", "20270104T00:00:00000", ""},
        {"SELECT DATEADD(wk, -1, '2026-01-03') AS v", "20251227T00:00:00000", ""},
        {"SELECT DATEADD(ww, 52, '2026-01-01') AS v", "20261231T00:00:00000", ""},
        {"SELECT DATEADD(hh, 25, '2026-12-31') AS v", "20270101T01:00:00000", ""},
        {"SELECT DATEADD(mi, -1, '2026-01-01') AS v", "20251231T23:59:00000", ""},
        {"SELECT DATEADD(n, 90, '2026-01-01 23:00') AS v", "20260102T00:30:00000", ""},
        {"SELECT DATEADD(ss, 1, '2026-12-31 23:59:59') AS v", "20270101T00:00:00000", ""},
        {"SELECT DATEADD(s, -1, '2026-01-01') AS v", "20251231T23:59:59000", ""},
        {"SELECT DATEADD(second, 86400, '2026-01-01') AS v", "20260102T00:00:00000", ""},
        // A datetime holds three-hundredths of a second: a millisecond added may leave it as it was.
        {"SELECT DATEADD(millisecond, 1, '2026-01-01') AS v", "20260101T00:00:00000", ""},
        {"SELECT DATEADD(ms, 2, '2026-01-01') AS v", "20260101T00:00:00003", ""},
        {"SELECT DATEADD(ms, 5, '2026-01-01') AS v", "20260101T00:00:00007", ""},
        {"SELECT DATEADD(ms, -1, '2026-01-01') AS v", "20260101T00:00:00000", ""},
        {"SELECT DATEADD(ms, -3, '2026-01-01') AS v", "20251231T23:59:59997", ""},
        {"SELECT DATEADD(ms, 999, '2026-12-31 23:59:59') AS v", "20270101T00:00:00000", ""},
        {"SELECT DATEADD(microsecond, 1, '2026-01-01') AS v", nullptr,
         "The datepart microsecond is not supported by date function dateadd for data type datetime."},
        {"SELECT DATEADD(nanosecond, 1, GETDATE()) AS v", nullptr,
         "The datepart nanosecond is not supported by date function dateadd for data type datetime."},
        {"SELECT DATEADD(fortnight, 1, '2026-01-01') AS v", nullptr,
         "'fortnight' is not a recognized dateadd option."},
        {"SELECT DATEADD(day, 1) AS v", nullptr, "The dateadd function requires 3 argument(s)."},
        // The number: an int.
        {"SELECT DATEADD(day, 1.9, '2026-01-01') AS v", "20260102T00:00:00000", ""},
        {"SELECT DATEADD(day, -1.9, '2026-01-01') AS v", "20251231T00:00:00000", ""},
        {"SELECT DATEADD(day, 2.5e0, '2026-01-01') AS v", "20260103T00:00:00000", ""},
        {"SELECT DATEADD(day, '2', '2026-01-01') AS v", "20260103T00:00:00000", ""},
        {"SELECT DATEADD(day, '', '2026-01-01') AS v", "20260101T00:00:00000", ""},
        {"SELECT DATEADD(day, 'x', '2026-01-01') AS v", nullptr,
         "Conversion failed when converting the varchar value 'x' to data type int."},
        {"SELECT DATEADD(day, '1.5', '2026-01-01') AS v", nullptr,
         "Conversion failed when converting the varchar value '1.5' to data type int."},
        {"SELECT DATEADD(day, CAST(1 AS BIGINT), '2026-01-01') AS v", "20260102T00:00:00000", ""},
        {"SELECT DATEADD(day, 2147483648, '2026-01-01') AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT DATEADD(day, 2147483647, '2026-01-01') AS v", nullptr, overflow},
        {"SELECT DATEADD(day, -2147483648, '2026-01-01') AS v", nullptr, overflow},
        {"SELECT DATEADD(ms, 2147483647, '2026-01-01') AS v", "20260125T20:31:23647", ""},
        {"SELECT DATEADD(day, NULL, '2026-01-01') AS v", "", ""},
        {"SELECT DATEADD(day, 1, NULL) AS v", "", ""},
        // The date: a text, a number, an expression, each type's.
        {"SELECT DATEADD(day, 1, '') AS v", "19000102T00:00:00000", ""},
        {"SELECT DATEADD(day, 1, 'abc') AS v", nullptr,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT DATEADD(day, 1, 46035) AS v", "20260116T00:00:00000", ""},
        {"SELECT DATEADD(day, 1, 1.5) AS v", "19000103T12:00:00000", ""},
        {"SELECT DATEADD(dd, DATEDIFF(dd, 0, '2026-12-17 15:30'), 0) AS v", "20261217T00:00:00000", ""},
        {"SELECT DATEADD(month, DATEDIFF(month, 0, '2026-12-17'), 0) AS v", "20261201T00:00:00000", ""},
        {"SELECT DATEADD(month, DATEDIFF(month, -1, '2026-02-10'), -1) AS v", "20260228T00:00:00000", ""},
        {"SELECT DATEADD(year, 1, '9999-01-01') AS v", nullptr, overflow},
        {"SELECT DATEADD(day, 1, '9999-12-31') AS v", nullptr, overflow},
        {"SELECT DATEADD(day, -1, '1753-01-01') AS v", nullptr, overflow},
        {"SELECT DATEADD(day, -1, CAST('1753-01-01' AS DATETIME)) AS v", nullptr, overflow},
        {"SELECT DATEADD(year, -300, CAST('2026-01-01' AS DATETIME)) AS v", nullptr, overflow},
        {"SELECT DATEADD(day, 1, CAST('1700-01-01' AS DATE)) AS v", "17000102T00:00:00000", ""},
        {"SELECT DATEADD(month, 1, CAST('2026-01-31' AS DATE)) AS v", "20260228T00:00:00000", ""},
        {"SELECT CAST(DATEADD(month, 1, CAST('2026-01-31' AS DATE)) AS VARCHAR(20)) AS v", "2026-02-28", ""},
        {"SELECT DATEADD(day, -1, CAST('0001-01-01' AS DATE)) AS v", nullptr,
         "Adding a value to a 'date' column caused an overflow."},
        {"SELECT DATEADD(day, 1, CAST('9999-12-31' AS DATE)) AS v", nullptr,
         "Adding a value to a 'date' column caused an overflow."},
        {"SELECT DATEADD(hour, 1, CAST('2026-01-01' AS DATE)) AS v", nullptr,
         "The datepart hour is not supported by date function dateadd for data type date."},
        {"SELECT DATEADD(minute, 1, CAST('2026-01-01 10:00:29' AS SMALLDATETIME)) AS v",
         "20260101T10:01:00000", ""},
        {"SELECT DATEADD(second, 30, CAST('2026-01-01 10:00' AS SMALLDATETIME)) AS v", "20260101T10:01:00000",
         ""},
        {"SELECT DATEADD(second, 29, CAST('2026-01-01 10:00' AS SMALLDATETIME)) AS v", "20260101T10:00:00000",
         ""},
        {"SELECT DATEADD(day, 1, CAST('2079-06-06' AS SMALLDATETIME)) AS v", nullptr,
         "Adding a value to a 'smalldatetime' column caused an overflow."},
        {"SELECT DATEADD(minute, -1, CAST('1900-01-01' AS SMALLDATETIME)) AS v", nullptr,
         "Adding a value to a 'smalldatetime' column caused an overflow."},
        {"SELECT DATEADD(day, -1, CAST('0001-01-02' AS DATETIME2)) AS v", "00010101T00:00:00000", ""},
        {"SELECT DATEADD(ms, 1, CAST('2026-01-01' AS DATETIME2)) AS v", "20260101T00:00:00001", ""},
        {"SELECT DATEADD(microsecond, 1, CAST('2026-01-01' AS DATETIME2)) AS v", nullptr,
         "DATEADD of a microsecond to a datetime2 is not run by the embedded database engine."},
        {"DECLARE @d DATETIME2 = '0001-01-02'; SELECT DATEADD(day, -1, @d) AS v", "00010101T00:00:00000", ""},
        {"DECLARE @d DATE = '2026-01-31'; SELECT DATEADD(month, 1, @d) AS v", "20260228T00:00:00000", ""},
        // Columns of each type.
        {"SELECT DATEADD(month, 1, d) AS v FROM giorni_prova", "20260228T10:00:00000", ""},
        {"SELECT DATEADD(ms, -1, d) AS v FROM giorni_prova", "20260131T10:00:00000", ""},
        {"SELECT DATEADD(month, 1, g) AS v FROM giorni_prova", "20260228T00:00:00000", ""},
        {"SELECT DATEADD(hour, 1, g) AS v FROM giorni_prova", nullptr,
         "The datepart hour is not supported by date function dateadd for data type date."},
        {"SELECT DATEADD(day, 1, s) AS v FROM giorni_prova", nullptr,
         "Adding a value to a 'smalldatetime' column caused an overflow."},
        {"SELECT DATEADD(day, n, d) AS v FROM giorni_prova", "20260201T10:00:00000", ""},
    };
    ASSERT_EQ(Sql(root_,
                  "CREATE TABLE giorni_prova (d DATETIME, g DATE, s SMALLDATETIME, n INT); INSERT INTO "
                  "giorni_prova VALUES ('2026-01-31 10:00', '2026-01-31', '2079-06-06', 1)")
                  .hr,
              S_OK);
    RunCases(root_, cases);
}

// DATEDIFF counts the boundaries of its part crossed between two dates, by each part name and
// abbreviation, negative backwards; past an int it overflows. A DATE is at its midnight.
TEST_F(PassThroughByName, DateDiffCountsTheBoundariesOfItsPartCrossed) {
    const std::string overflow = "The datediff function resulted in an overflow.";
    const TableCase cases[] = {
        {"SELECT DATEDIFF(year, '2026-12-31', '2027-01-01') AS v", "1", ""},
        {"SELECT DATEDIFF(yy, '2027-01-01', '2026-12-31') AS v", "-1", ""},
        {"SELECT DATEDIFF(yyyy, '2026-01-01', '2026-12-31') AS v", "0", ""},
        {"SELECT DATEDIFF(quarter, '2026-03-31', '2026-04-01') AS v", "1", ""},
        {"SELECT DATEDIFF(qq, '2026-01-01', '2026-12-31') AS v", "3", ""},
        {"SELECT DATEDIFF(q, '2026-04-01', '2026-03-31') AS v", "-1", ""},
        {"SELECT DATEDIFF(mm, '2026-01-31', '2026-03-01') AS v", "2", ""},
        {"SELECT DATEDIFF(m, '2026-12-01', '2026-12-31') AS v", "0", ""},
        {"SELECT DATEDIFF(dayofyear, '2026-01-01', '2026-12-31') AS v", "364", ""},
        {"SELECT DATEDIFF(dy, '2024-02-28', '2024-03-01') AS v", "2", ""},
        {"SELECT DATEDIFF(y, '2026-02-28', '2026-03-01') AS v", "1", ""},
        {"SELECT DATEDIFF(dd, '2026-01-01 23:59', '2026-01-02 00:01') AS v", "1", ""},
        {"SELECT DATEDIFF(d, '2026-01-02', '2026-01-01 23:59') AS v", "-1", ""},
        {"SELECT DATEDIFF(DAY, '2026-01-01', '2026-01-02') AS v", "1", ""},
        {"SELECT DATEDIFF(weekday, '2026-01-01', '2026-01-08') AS v", "7", ""},
        {"SELECT DATEDIFF(dw, '2026-01-08', '2026-01-01') AS v", "-7", ""},
        {"SELECT DATEDIFF(wk, '2026-01-03', '2026-01-04') AS v", "1", ""},
        {"SELECT DATEDIFF(ww, '2026-01-01', '2026-12-31') AS v", "52", ""},
        {"SELECT DATEDIFF(hh, '2026-01-01 23:59', '2026-01-02 00:01') AS v", "1", ""},
        {"SELECT DATEDIFF(mi, '2026-01-01 10:00:59', '2026-01-01 10:01:00') AS v", "1", ""},
        {"SELECT DATEDIFF(n, '2026-01-01', '2026-01-02') AS v", "1440", ""},
        {"SELECT DATEDIFF(ss, '2026-01-01', '2026-01-02') AS v", "86400", ""},
        {"SELECT DATEDIFF(s, '2026-01-02', '2026-01-01') AS v", "-86400", ""},
        {"SELECT DATEDIFF(ms, '2026-01-01', '2026-01-20') AS v", "1641600000", ""},
        {"SELECT DATEDIFF(microsecond, '2026-01-01', '2026-01-01 00:00:01') AS v", "1000000", ""},
        {"SELECT DATEDIFF(mcs, '2026-01-01 00:00:01', '2026-01-01') AS v", "-1000000", ""},
        {"SELECT DATEDIFF(nanosecond, '2026-01-01', '2026-01-01 00:00:02') AS v", "2000000000", ""},
        {"SELECT DATEDIFF(ns, '2026-01-01', '2026-01-01 00:00:03') AS v", nullptr, overflow},
        {"SELECT DATEDIFF(ms, '2026-01-01', '2026-02-01') AS v", nullptr, overflow},
        {"SELECT DATEDIFF(second, '1900-01-01', '2026-01-01') AS v", nullptr, overflow},
        {"SELECT DATEDIFF(minute, '1900-01-01', '2026-01-01') AS v", "66270240", ""},
        {"SELECT DATEDIFF(day, 0, '2026-01-15') AS v", "46035", ""},
        {"SELECT DATEDIFF(day, '2026-01-15', 0) AS v", "-46035", ""},
        {"SELECT DATEDIFF(day, '', '1900-01-02') AS v", "1", ""},
        {"SELECT DATEDIFF(day, NULL, '2026-01-01') AS v", "", ""},
        {"SELECT DATEDIFF(day, '2026-01-01', NULL) AS v", "", ""},
        {"SELECT DATEDIFF(hour, CAST('2026-01-01' AS DATE), CAST('2026-01-02' AS DATE)) AS v", "24", ""},
        {"SELECT DATEDIFF(day, CAST('1700-01-01' AS DATE), CAST('1700-03-01' AS DATE)) AS v", "59", ""},
        {"SELECT DATEDIFF(ms, CAST('2026-01-01 00:00:00.001' AS DATETIME), CAST('2026-01-01 00:00:00.002' AS "
         "DATETIME)) AS v",
         "3", ""},
        {"SELECT DATEDIFF(day, 'abc', '2026-01-01') AS v", nullptr,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT DATEDIFF(day, '2026-01-01') AS v", nullptr, "The datediff function requires 3 argument(s)."},
        {"SELECT DATEDIFF(fortnight, '2026-01-01', '2026-01-02') AS v", nullptr,
         "'fortnight' is not a recognized datediff option."},
    };
    RunCases(root_, cases);
}

// DATEPART by each part name and abbreviation not proved elsewhere, of a text, a number, a date of
// each type and NULL; a part of the time of day of a DATE fails as on SQL Server, where a text
// without a time gives its midnight.
TEST_F(PassThroughByName, DatePartGivesEachPartByEachOfItsNames) {
    const TableCase cases[] = {
        {"SELECT DATEPART(year, '2026-06-15') AS v", "2026", ""},
        {"SELECT DATEPART(yy, '2026-06-15') AS v", "2026", ""},
        {"SELECT DATEPART(Year, '2026-06-15') AS v", "2026", ""},
        {"SELECT DATEPART(q, '2026-06-30') AS v", "2", ""},
        {"SELECT DATEPART(mm, '2026-06-15') AS v", "6", ""},
        {"SELECT DATEPART(m, '2026-12-15') AS v", "12", ""},
        {"SELECT DATEPART(y, '2024-12-31') AS v", "366", ""},
        {"SELECT DATEPART(dayofyear, CAST('2024-12-31' AS DATE)) AS v", "366", ""},
        {"SELECT DATEPART(day, '2024-02-29') AS v", "29", ""},
        {"SELECT DATEPART(dd, '2026-01-31') AS v", "31", ""},
        {"SELECT DATEPART(day, '2026-02-29') AS v", nullptr,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT DATEPART(week, '2026-12-27') AS v", "53", ""},
        {"SELECT DATEPART(weekday, 0) AS v", "2", ""}, // 1900-01-01, a Monday
        {"SELECT DATEPART(hh, '2026-01-15 23:59') AS v", "23", ""},
        {"SELECT DATEPART(minute, '2026-01-15 23:59') AS v", "59", ""},
        {"SELECT DATEPART(n, '2026-01-15 00:07') AS v", "7", ""},
        {"SELECT DATEPART(second, '2026-01-15 00:07:08') AS v", "8", ""},
        {"SELECT DATEPART(s, '2026-01-15 00:07:08') AS v", "8", ""},
        {"SELECT DATEPART(ms, CAST('2026-01-15 00:00:00.001' AS DATETIME)) AS v", "0", ""},
        {"SELECT DATEPART(ms, CAST('2026-01-15 00:00:00.005' AS DATETIME)) AS v", "7", ""},
        {"SELECT DATEPART(year, 0) AS v", "1900", ""},
        {"SELECT DATEPART(year, '12:10:30.123') AS v", "1900", ""},
        {"SELECT DATEPART(hour, '2026-01-01') AS v", "0", ""},
        {"SELECT DATEPART(hour, CAST('2026-01-01 10:00' AS SMALLDATETIME)) AS v", "10", ""},
        {"SELECT DATEPART(dw, NULL) AS v", "", ""},
        {"SELECT DATEPART(hour, CAST('2026-01-01' AS DATE)) AS v", nullptr,
         "The datepart hour is not supported by date function datepart for data type date."},
        {"DECLARE @d DATE = '2026-01-01'; SELECT DATEPART(minute, @d) AS v", nullptr,
         "The datepart minute is not supported by date function datepart for data type date."},
        {"SELECT DATEPART(year) AS v", nullptr, "The datepart function requires 2 argument(s)."},
    };
    RunCases(root_, cases);
}

// CAST and CONVERT to the whole-number types and BIT: each family of value, the type's bounds and
// one past them (a whole number past a tinyint or a smallint named with its value, as SQL Server
// names it), a fraction cut towards zero, a text that is no whole number, NULL; a tinyint's and a
// smallint's sums stay of their type.
TEST_F(PassThroughByName, ConversionsToWholeNumbersAndBitAreSqlServers) {
    const TableCase cases[] = {
        {"SELECT CAST(2 AS BIT) AS v", "1", ""},
        {"SELECT CAST(-1 AS BIT) AS v", "1", ""},
        {"SELECT CAST(0.5 AS BIT) AS v", "1", ""},
        {"SELECT CAST(1e0 AS BIT) AS v", "1", ""},
        {"SELECT CAST(0 AS BIT) AS v", "0", ""},
        {"SELECT CAST('1' AS BIT) AS v", "1", ""},
        {"SELECT CAST('true' AS BIT) AS v", "1", ""},
        {"SELECT CAST('FALSE' AS BIT) AS v", "0", ""},
        {"SELECT CAST('abc' AS BIT) AS v", nullptr,
         "Conversion failed when converting the varchar value 'abc' to data type bit."},
        {"SELECT CONVERT(BIT, 'yes') AS v", nullptr,
         "Conversion failed when converting the varchar value 'yes' to data type bit."},
        {"SELECT CAST(NULL AS BIT) AS v", "", ""},
        {"SELECT CAST(1 AS BIT) + 1 AS v", "2", ""},
        {"SELECT CAST(255 AS TINYINT) AS v", "255", ""},
        {"SELECT CAST(255.9 AS TINYINT) AS v", "255", ""},
        {"SELECT CAST(256 AS TINYINT) AS v", nullptr,
         "Arithmetic overflow error for data type tinyint, value = 256."},
        {"SELECT CAST(-1 AS TINYINT) AS v", nullptr,
         "Arithmetic overflow error for data type tinyint, value = -1."},
        {"SELECT CONVERT(TINYINT, 256) AS v", nullptr,
         "Arithmetic overflow error for data type tinyint, value = 256."},
        {"SELECT CAST(200 AS TINYINT) + CAST(100 AS TINYINT) AS v", nullptr,
         "Arithmetic overflow error for data type tinyint, value = 300."},
        {"DECLARE @t TINYINT = 4000; SELECT @t AS v", nullptr,
         "Arithmetic overflow error for data type tinyint, value = 4000."},
        {"SELECT CAST(32767 AS SMALLINT) AS v", "32767", ""},
        {"SELECT CAST(-32768 AS SMALLINT) AS v", "-32768", ""},
        {"SELECT CAST(32768 AS SMALLINT) AS v", nullptr,
         "Arithmetic overflow error for data type smallint, value = 32768."},
        {"SELECT CAST(-32769 AS SMALLINT) AS v", nullptr,
         "Arithmetic overflow error for data type smallint, value = -32769."},
        {"SELECT CAST(CAST(32767 AS SMALLINT) + CAST(1 AS SMALLINT) AS INT) AS v", nullptr,
         "Arithmetic overflow error for data type smallint, value = 32768."},
        {"SELECT CAST(2147483647 AS INT) AS v", "2147483647", ""},
        {"SELECT CAST(-2147483648 AS INT) AS v", "-2147483648", ""},
        {"SELECT CAST(-2147483649 AS INT) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT CAST('2147483648' AS INT) AS v", nullptr,
         "The conversion of the varchar value '2147483648' overflowed an int column."},
        {"SELECT CAST('-2147483648' AS INT) AS v", "-2147483648", ""},
        {"SELECT CAST(2.5 AS INT) AS v", "2", ""},
        {"SELECT CAST(-2.5 AS INT) AS v", "-2", ""},
        {"SELECT CAST(2.999 AS INT) AS v", "2", ""},
        {"SELECT CAST(2.5e0 AS INT) AS v", "2", ""},
        {"SELECT CAST('1.5' AS INT) AS v", nullptr,
         "Conversion failed when converting the varchar value '1.5' to data type int."},
        {"SELECT CAST('' AS INT) AS v", "0", ""},
        {"SELECT CAST(' ' AS INT) AS v", "0", ""},
        {"SELECT CAST('+5' AS INT) AS v", "5", ""},
        {"SELECT CAST(NULL AS INT) AS v", "", ""},
        {"SELECT CAST(7 AS INTEGER) AS v", "7", ""},
        {"SELECT CAST('12a' AS INTEGER) AS v", nullptr,
         "Conversion failed when converting the varchar value '12a' to data type int."},
        {"SELECT CAST(9223372036854775807 AS BIGINT) AS v", "9223372036854775807", ""},
        {"SELECT CAST(-9223372036854775808 AS BIGINT) AS v", "-9223372036854775808", ""},
        {"SELECT CAST(9223372036854775808 AS BIGINT) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT CAST(2.7 AS BIGINT) AS v", "2", ""},
        {"SELECT CAST(CAST('2026-01-01' AS DATE) AS INT) AS v", nullptr,
         "Explicit conversion from data type date to int is not allowed."},
    };
    RunCases(root_, cases);
}

// CAST and CONVERT to DECIMAL, NUMERIC, MONEY, SMALLMONEY, FLOAT and REAL: rounding half away from
// zero at the scale, the bounds and one past them, texts of numbers and of none, NULL; a FLOAT of 24
// bits or less is a REAL; a money's text takes a currency sign and commas between its digits.
TEST_F(PassThroughByName, ConversionsToDecimalsMoneyAndFloatsAreSqlServers) {
    const std::string numeric = "Arithmetic overflow error converting numeric to data type numeric.";
    const std::string noMoney = "Cannot convert a char value to money. The char value has incorrect syntax.";
    const TableCase cases[] = {
        {"SELECT CAST(1.005 AS DECIMAL(5,2)) AS v", "1.01", ""},
        {"SELECT CAST(-1.005 AS DECIMAL(5,2)) AS v", "-1.01", ""},
        {"SELECT CAST(999.995 AS DECIMAL(6,2)) AS v", "1000", ""},
        {"SELECT CAST(1000 AS DECIMAL(5,2)) AS v", nullptr,
         "Arithmetic overflow error converting int to data type numeric."},
        {"SELECT CAST('1000' AS DECIMAL(5,2)) AS v", nullptr,
         "Arithmetic overflow error converting varchar to data type numeric."},
        {"SELECT CAST('abc' AS DECIMAL(5,2)) AS v", nullptr,
         "Error converting data type varchar to numeric."},
        {"SELECT CAST('' AS DECIMAL(5,2)) AS v", nullptr, "Error converting data type varchar to numeric."},
        {"SELECT CAST(NULL AS DECIMAL(5,2)) AS v", "", ""},
        {"SELECT CAST(0.5 AS DECIMAL(1,0)) AS v", "1", ""},
        {"SELECT CAST(9.5 AS DECIMAL(1,0)) AS v", nullptr, numeric},
        {"SELECT CAST(12.345 AS NUMERIC(4,1)) AS v", "12.3", ""},
        {"SELECT CAST(' 12.35 ' AS NUMERIC(4,1)) AS v", "12.4", ""},
        {"SELECT CAST('abc' AS MONEY) AS v", nullptr, noMoney},
        {"SELECT CAST('$12.50' AS MONEY) AS v", "12.5", ""},
        {"SELECT CAST('1,234.56' AS MONEY) AS v", "1234.56", ""},
        {"SELECT CAST(1.999 AS SMALLMONEY) AS v", "1.999", ""},
        {"SELECT CAST(1.00005 AS SMALLMONEY) AS v", "1.0001", ""},
        {"SELECT CAST(214748.3647 AS SMALLMONEY) AS v", "214748.3647", ""},
        {"SELECT CAST(-214748.3648 AS SMALLMONEY) AS v", "-214748.3648", ""},
        {"SELECT CAST(214748.3648 AS SMALLMONEY) AS v", nullptr, "to data type smallmoney."},
        {"SELECT CAST(-214748.3649 AS SMALLMONEY) AS v", nullptr, "to data type smallmoney."},
        {"DECLARE @m SMALLMONEY = 1.99999; SELECT @m AS v", "2", ""},
        {"SELECT CAST('1.5' AS FLOAT) AS v", "1.5", ""},
        {"SELECT CAST('1e308' AS FLOAT) AS v", "1e+308", ""},
        {"SELECT CAST('1e309' AS FLOAT) AS v", nullptr, "Error converting data type varchar to float."},
        {"SELECT CAST('abc' AS FLOAT) AS v", nullptr, "Error converting data type varchar to float."},
        {"SELECT CAST('' AS FLOAT) AS v", "0", ""},
        {"SELECT CAST(NULL AS FLOAT) AS v", "", ""},
        {"SELECT CAST(0.1 AS FLOAT(53)) AS v", "0.1", ""},
        {"SELECT CAST(0.1 AS FLOAT(25)) AS v", "0.1", ""},
        {"SELECT CAST(0.1 AS FLOAT(24)) AS v", "0.100000001490116", ""},
        {"SELECT CONVERT(FLOAT(1), 0.1) AS v", "0.100000001490116", ""},
        {"DECLARE @f FLOAT(24) = 0.1; SELECT @f AS v", "0.100000001490116", ""},
        {"SELECT CAST(0.1 AS REAL) AS v", "0.100000001490116", ""},
        {"SELECT CAST(1e39 AS REAL) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type real."},
        {"SELECT CAST(CAST('2026-01-01' AS DATE) AS FLOAT) AS v", nullptr,
         "Explicit conversion from data type date to float is not allowed."},
    };
    RunCases(root_, cases);
}

// CAST and CONVERT to the character types: a length within SQL Server's (8,000 bytes, 4,000
// characters of a national type), a text cut to it, a fixed length padded, a number too long for it,
// a date in SQL Server's default style, NULL; SYSNAME is an NVARCHAR(128); TEXT and NTEXT take texts.
TEST_F(PassThroughByName, ConversionsToTextsAreSqlServers) {
    const TableCase cases[] = {
        {"SELECT CAST(123 AS CHAR(2)) AS v", "*", ""},
        {"SELECT CAST('abcdef' AS CHAR(3)) AS v", "abc", ""},
        {"SELECT CAST(NULL AS CHAR(3)) AS v", "", ""},
        {"SELECT CAST(CAST('2026-01-15' AS DATETIME) AS CHAR(11)) AS v", "Jan 15 2026", ""},
        {"SELECT CAST(1.5 AS VARCHAR(2)) AS v", nullptr,
         "Arithmetic overflow error converting numeric to data type varchar."},
        {"SELECT CAST(12 AS VARCHAR(1)) AS v", "*", ""},
        {"SELECT '|' + CAST('' AS VARCHAR(5)) + '|' AS v", "||", ""},
        {"SELECT LEN(CAST('  ' AS VARCHAR(5))) AS v", "0", ""},
        {"SELECT CAST('abc' AS VARCHAR(8000)) AS v", "abc", ""},
        {"SELECT CAST('abc' AS VARCHAR(8001)) AS v", nullptr,
         "The size (8001) given to the type 'varchar' exceeds the maximum allowed for any data type (8000)."},
        {"SELECT CAST('abc' AS CHAR(8001)) AS v", nullptr,
         "The size (8001) given to the type 'char' exceeds the maximum allowed for any data type (8000)."},
        {"SELECT CAST('abc' AS VARCHAR(0)) AS v", nullptr, "A length or precision of 0 is invalid."},
        {"DECLARE @v VARCHAR(8001) = 'a'; SELECT @v AS v", nullptr,
         "The size (8001) given to the type 'varchar' exceeds the maximum allowed for any data type (8000)."},
        {"SELECT CAST(123 AS NCHAR(2)) AS v", nullptr,
         "Arithmetic overflow error converting expression to data type nvarchar."},
        {"SELECT CAST('ab' AS NCHAR(4)) + '|' AS v", "ab  |", ""},
        {"SELECT CAST(N'\xC3\xA0\xC3\xA8\xC3\xAC' AS NVARCHAR(2)) AS v", "\xC3\xA0\xC3\xA8", ""},
        {"SELECT CAST(12.5 AS NVARCHAR(10)) AS v", "12.5", ""},
        {"SELECT CAST('abc' AS NVARCHAR(4000)) AS v", "abc", ""},
        {"SELECT CAST('abc' AS NVARCHAR(4001)) AS v", nullptr,
         "The size (4001) given to the type 'nvarchar' exceeds the maximum allowed for any data type "
         "(4000)."},
        {"SELECT CAST('abc' AS NCHAR(4001)) AS v", nullptr,
         "The size (4001) given to the type 'nchar' exceeds the maximum allowed for any data type (4000)."},
        {"SELECT LEN(CAST(REPLICATE('a', 200) AS SYSNAME)) AS v", "128", ""},
        {"SELECT CAST(5 AS SYSNAME) AS v", "5", ""},
        {"SELECT CAST('abc' AS TEXT) AS v", "abc", ""},
        {"SELECT CAST(5 AS TEXT) AS v", nullptr,
         "Explicit conversion from data type int to text is not allowed."},
        {"SELECT CAST(CAST('abc' AS TEXT) AS VARCHAR(2)) AS v", "ab", ""},
        {"SELECT CAST('abc' AS NTEXT) AS v", "abc", ""},
        {"DECLARE @c CHAR(3) = 'a'; SELECT @c + '|' AS v", "a  |", ""},
        {"DECLARE @c NCHAR(3) = 'a'; SELECT @c + '|' AS v", "a  |", ""},
        {"DECLARE @s SYSNAME = 'abc'; SELECT @s AS v", "abc", ""},
    };
    RunCases(root_, cases);
}

// CAST and CONVERT to DATETIME, DATETIME2, SMALLDATETIME and DATE: each type's first and last day
// and one past them, a number of days (none to a DATE or a DATETIME2), a text of no date, an empty
// text, leap days, a datetime's three-hundredths of a second, a smalldatetime's minutes, a
// DATETIME2's digits of a second's fraction; variables of each type.
TEST_F(PassThroughByName, ConversionsToDatesAreSqlServers) {
    const std::string noDate = "Conversion failed when converting date and/or time from character string.";
    const std::string datetimeRange =
        "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.";
    const std::string smallRange = "The conversion of a varchar data type to a smalldatetime data type "
                                   "resulted in an out-of-range value.";
    const std::string overflow = "Arithmetic overflow error converting expression to data type datetime.";
    const TableCase cases[] = {
        {"SELECT CAST('2026-12-31 23:59:59.999' AS DATETIME) AS v", "20270101T00:00:00000", ""},
        {"SELECT CAST('2026-12-31 23:59:59.998' AS DATETIME) AS v", "20261231T23:59:59997", ""},
        {"SELECT CONVERT(DATETIME, '2026-12-31 23:59:59.999') AS v", "20270101T00:00:00000", ""},
        {"SELECT CAST('1753-01-01' AS DATETIME) AS v", "17530101T00:00:00000", ""},
        {"SELECT CAST('1752-12-31' AS DATETIME) AS v", nullptr, datetimeRange},
        {"SELECT CAST('9999-12-31 23:59:59.997' AS DATETIME) AS v", "99991231T23:59:59997", ""},
        {"SELECT CAST('9999-12-31 23:59:59.999' AS DATETIME) AS v", nullptr, datetimeRange},
        {"SELECT CAST(0 AS DATETIME) AS v", "19000101T00:00:00000", ""},
        {"SELECT CAST(-53690 AS DATETIME) AS v", "17530101T00:00:00000", ""},
        {"SELECT CAST(-53691 AS DATETIME) AS v", nullptr, overflow},
        {"SELECT CAST(2958463 AS DATETIME) AS v", "99991231T00:00:00000", ""},
        {"SELECT CAST(2958464 AS DATETIME) AS v", nullptr, overflow},
        {"SELECT CAST(1.5 AS DATETIME) AS v", "19000102T12:00:00000", ""},
        {"SELECT CAST('' AS DATETIME) AS v", "19000101T00:00:00000", ""},
        {"SELECT CAST('abc' AS DATETIME) AS v", nullptr, noDate},
        {"SELECT CAST(NULL AS DATETIME) AS v", "", ""},
        {"SELECT CAST('2026-02-29' AS DATETIME) AS v", nullptr, noDate},
        {"SELECT CAST('2024-02-29' AS DATETIME) AS v", "20240229T00:00:00000", ""},
        {"SELECT CAST('2026-01-01 24:00' AS DATETIME) AS v", nullptr, noDate},
        {"SELECT CAST('2026-01-01 10:00:00.1234' AS DATETIME) AS v", nullptr, noDate},
        {"DECLARE @d DATETIME = '2026-12-31 23:59:59.999'; SELECT @d AS v", "20270101T00:00:00000", ""},
        {"SELECT CAST('0001-01-01' AS DATETIME2) AS v", "00010101T00:00:00000", ""},
        {"SELECT CAST('2026-12-31 23:59:59.999' AS DATETIME2) AS v", "20261231T23:59:59999", ""},
        {"SELECT CAST('2026-01-01 10:00:00.5' AS DATETIME2(0)) AS v", "20260101T10:00:01000", ""},
        {"SELECT CAST('2026-12-31 23:59:59.96' AS DATETIME2(1)) AS v", "20270101T00:00:00000", ""},
        {"SELECT CAST('2026-01-01 10:00:00.125' AS DATETIME2(2)) AS v", "20260101T10:00:00130", ""},
        {"SELECT CAST(0 AS DATETIME2) AS v", nullptr,
         "Explicit conversion from data type int to datetime2 is not allowed."},
        {"SELECT CAST(1.5 AS DATETIME2) AS v", nullptr,
         "Explicit conversion from data type numeric to datetime2 is not allowed."},
        {"SELECT CAST('2026-01-01 10:00:00.1234567' AS DATETIME2) AS v", nullptr,
         "is not run by the embedded database engine"},
        {"DECLARE @d DATETIME2 = '2026-12-31 23:59:59.999'; SELECT @d AS v", "20261231T23:59:59999", ""},
        {"DECLARE @d DATETIME2(0) = '2026-12-31 23:59:59.5'; SELECT @d AS v", "20270101T00:00:00000", ""},
        {"DECLARE @d DATETIME2; SET @d = '0001-01-01'; SELECT @d AS v", "00010101T00:00:00000", ""},
        {"SELECT CAST('2026-01-01 10:00:29.999' AS SMALLDATETIME) AS v", "20260101T10:01:00000", ""},
        {"SELECT CAST('2026-01-01 10:00:29.998' AS SMALLDATETIME) AS v", "20260101T10:00:00000", ""},
        {"SELECT CAST('1899-12-31' AS SMALLDATETIME) AS v", nullptr, smallRange},
        {"SELECT CAST('2079-06-06 23:59' AS SMALLDATETIME) AS v", "20790606T23:59:00000", ""},
        {"SELECT CAST('2079-06-06 23:59:30' AS SMALLDATETIME) AS v", nullptr, smallRange},
        {"SELECT CAST(1.5 AS SMALLDATETIME) AS v", "19000102T12:00:00000", ""},
        {"SELECT CAST(NULL AS SMALLDATETIME) AS v", "", ""},
        {"DECLARE @d SMALLDATETIME = '2026-12-31 23:59:30'; SELECT @d AS v", "20270101T00:00:00000", ""},
        {"SELECT CAST('0001-01-01' AS DATE) AS v", "00010101T00:00:00000", ""},
        {"SELECT CAST('10000-01-01' AS DATE) AS v", nullptr, noDate},
        {"SELECT CAST(1 AS DATE) AS v", nullptr,
         "Explicit conversion from data type int to date is not allowed."},
        {"SELECT CAST(1.5 AS DATE) AS v", nullptr,
         "Explicit conversion from data type numeric to date is not allowed."},
        {"SELECT CAST('' AS DATE) AS v", "19000101T00:00:00000", ""},
        {"SELECT CAST(NULL AS DATE) AS v", "", ""},
        {"SELECT CAST(CAST('2026-01-01' AS DATE) AS DATETIME) AS v", "20260101T00:00:00000", ""},
        {"DECLARE @d DATE = '2026-12-31 23:59'; SELECT @d AS v", "20261231T00:00:00000", ""},
    };
    RunCases(root_, cases);
}

// A column of each type of a table the caller makes stores a value at its bounds and refuses one past
// them, naming the column, with nothing written; what it stores is read back.
TEST_F(PassThroughByName, ColumnsOfEachTypeStoreTheirBoundsAndRefuseWhatIsPastThem) {
    ASSERT_EQ(Sql(root_,
                  "CREATE TABLE bordi (k INT, b BIT, t TINYINT, s SMALLINT, g BIGINT, d DECIMAL(5,2), m "
                  "SMALLMONEY, f FLOAT(24), c CHAR(3), n NVARCHAR(2), sd SMALLDATETIME, dd DATE)")
                  .hr,
              S_OK);
    const auto read = [](const char* column, int k) {
        return std::string("SELECT ") + column + " AS v FROM bordi WHERE k = " + std::to_string(k);
    };
    const std::string none = "SELECT COUNT(*) AS v FROM bordi WHERE k = 0";
    const TableCase cases[] = {
        {"CREATE TABLE lunghe (c VARCHAR(8001))", nullptr,
         "The size (8001) given to the column 'c' exceeds the maximum allowed for any data type (8000)."},
        {"CREATE TABLE lunghe (c NCHAR(0))", nullptr, "A length or precision of 0 is invalid."},
        {"INSERT INTO bordi (k, b) VALUES (1, 2)", nullptr, "", read("b", 1), "TRUE"},
        {"INSERT INTO bordi (k, b) VALUES (0, 'abc')", nullptr,
         "Conversion failed when converting the varchar value 'abc' to data type bit", none, "0"},
        {"INSERT INTO bordi (k, t) VALUES (2, 255)", nullptr, "", read("t", 2), "255"},
        {"INSERT INTO bordi (k, t) VALUES (0, 256)", nullptr,
         "Arithmetic overflow error for data type tinyint, value = 256 for column 't'", none, "0"},
        {"INSERT INTO bordi (k, s) VALUES (3, -32768)", nullptr, "", read("s", 3), "-32768"},
        {"UPDATE bordi SET s = s - 1 WHERE k = 3", nullptr,
         "Arithmetic overflow error for data type smallint, value = -32769", read("s", 3), "-32768"},
        {"INSERT INTO bordi (k, g) VALUES (4, -9223372036854775808)", nullptr, "", read("g", 4),
         "-9223372036854775808"},
        {"INSERT INTO bordi (k, d) VALUES (5, 999.994)", nullptr, "", read("d", 5), "999.99"},
        {"INSERT INTO bordi (k, d) VALUES (0, 999.995)", nullptr,
         "Arithmetic overflow error converting numeric to data type numeric", none, "0"},
        {"INSERT INTO bordi (k, m) VALUES (6, '$1,999.99999')", nullptr, "", read("m", 6), "2000"},
        {"INSERT INTO bordi (k, m) VALUES (0, 214748.3648)", nullptr, "to data type smallmoney", none, "0"},
        {"INSERT INTO bordi (k, f) VALUES (7, 0.1)", nullptr, "", read("f", 7), "0.100000001490116"},
        {"INSERT INTO bordi (k, c) VALUES (8, 'a')", nullptr, "", read("c + '|'", 8), "a  |"},
        {"INSERT INTO bordi (k, n) VALUES (9, N'\xC3\xA0\xC3\xA8')", nullptr, "", read("n", 9),
         "\xC3\xA0\xC3\xA8"},
        {"INSERT INTO bordi (k, sd) VALUES (10, '2079-06-06 23:59:29')", nullptr, "", read("sd", 10),
         "20790606T23:59:00000"},
        {"INSERT INTO bordi (k, sd) VALUES (0, '2079-06-06 23:59:30')", nullptr, "smalldatetime", none, "0"},
        {"INSERT INTO bordi (k, dd) VALUES (11, '0001-01-01')", nullptr, "", read("dd", 11),
         "00010101T00:00:00000"},
        {"INSERT INTO bordi (k, dd) SELECT 12, DATEADD(month, 1, CAST('2024-01-31' AS DATE))", nullptr, "",
         read("dd", 12), "20240229T00:00:00000"},
    };
    RunCases(root_, cases);
}

} // namespace
