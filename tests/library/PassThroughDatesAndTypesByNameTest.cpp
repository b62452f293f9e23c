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
        {"SELECT YEAR(CAST(46035 AS BIGINT)) AS v", "2026", ""},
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
    ASSERT_EQ(Sql(root_, "CREATE TABLE giorni_prova (d DATETIME, g DATE, s SMALLDATETIME, n INT); INSERT INTO "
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

} // namespace
