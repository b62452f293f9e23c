#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "platform/rtl/Exception.h"

using namespace rtl;

namespace {

// Encoded while the program's statics are initialised, in whatever order the linker chose.
const rtl::TDateTime DataStatica = rtl::EncodeDate(2024, 2, 29);

TEST(DateTime, EncodeDateIsRightWhileStaticsAreInitialised) {
    EXPECT_EQ(DataStatica, 45351.0);
}

struct DayCase {
    int y, m, d;
    double dayNumber;
    int isoWeekday;
};
const DayCase kDays[] = {
    {1, 1, 1, -693593, 1},  {1600, 2, 29, -109512, 2}, {1800, 1, 1, -36522, 3},    {1899, 12, 29, -1, 5},
    {1899, 12, 30, 0, 6},   {1900, 1, 1, 2, 1},        {1900, 3, 1, 61, 4},        {2000, 1, 1, 36526, 6},
    {2024, 1, 1, 45292, 1}, {2024, 2, 29, 45351, 4},   {9999, 12, 31, 2958465, 5},
};
} // namespace

TEST(DateTime, EncodeDecodeAndWeekdaysAcrossTheEpoch) {
    for (const DayCase& c : kDays) {
        SCOPED_TRACE(::testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.dayNumber);
        int y = 0, m = 0, d = 0;
        DecodeDate(c.dayNumber, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(DayOfTheWeek(c.dayNumber), c.isoWeekday);
        EXPECT_EQ(DayOfWeek(c.dayNumber), c.isoWeekday % 7 + 1);
        // The time of day does not change the weekday, also before the epoch.
        EXPECT_EQ(DayOfTheWeek(ComposeDateTime(c.dayNumber, 0.75)), c.isoWeekday);
    }
}

TEST(DateTime, BeforeTheEpochTheFractionCountsForwardFromMidnight) {
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, mi, s, ms);
    EXPECT_EQ((std::array{y, m, d, h, mi, s, ms}), (std::array{1899, 12, 29, 6, 0, 0, 0}));
    EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
    EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 31), EncodeTime(18, 0, 0, 0)), 1.75);
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    EXPECT_EQ(DateTimeToIso(-1.25), "1899-12-29 06:00:00.000");
    EXPECT_EQ(DateTimeToIso(-36522.5), "1800-01-01 12:00:00.000");
}

TEST(DateTime, EncodeTimeAndMillisecondRounding) {
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    int h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(EncodeDate(2024, 5, 6) + EncodeTime(23, 59, 59, 999), h, mi, s, ms);
    EXPECT_EQ((std::array{h, mi, s, ms}), (std::array{23, 59, 59, 999}));
    // A fraction that rounds to 24:00 belongs to the next day.
    const double almostMidnight = EncodeDate(2024, 2, 28) + 0.9999999999;
    EXPECT_EQ(DateTimeToIso(almostMidnight), "2024-02-29 00:00:00.000");
    EXPECT_EQ(DateTimeToIso(-1.9999999999), "1899-12-30 00:00:00.000");
}

TEST(DateTime, InvalidValuesRaiseOrDecodeAsZero) {
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 0, 0, 1000), EConvertError);
    int y = 1, m = 1, d = 1;
    DecodeDate(1e12, y, m, d);
    EXPECT_EQ((std::array{y, m, d}), (std::array{0, 0, 0}));
    DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d);
    EXPECT_EQ((std::array{y, m, d}), (std::array{0, 0, 0}));
}

// A value is a date when it decodes to one of years 1..9999; any other fails as a text that is no
// date does, naming the number.
TEST(DateTime, ValidDateTimeTakesTheDatesThatDecode) {
    const double firstDay = EncodeDate(1, 1, 1);
    const double lastDay = EncodeDate(9999, 12, 31);
    for (const double date : {0.0, -1.25, firstDay, lastDay, lastDay + 0.5})
        EXPECT_EQ(ValidDateTime(date), date) << date;
    const struct {
        double value;
        const char* message;
    } refused[] = {
        {-1e300, "'-1e+300' is not a valid date and time"},
        {lastDay + 1, "'2958466' is not a valid date and time"},
        {firstDay - 1, "'-693594' is not a valid date and time"},
        {std::numeric_limits<double>::infinity(), "'inf' is not a valid date and time"},
        {std::numeric_limits<double>::quiet_NaN(), "'nan' is not a valid date and time"},
    };
    for (const auto& r : refused) {
        try {
            ValidDateTime(r.value);
            ADD_FAILURE() << r.value << " taken";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

TEST(DateTime, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
}

TEST(DateTime, IncMonthClampsTheDayAndKeepsTheTime) {
    struct Case {
        double from;
        int months;
        double expected;
    };
    const Case cases[] = {
        {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2023, 1, 31), 1, EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 11, 15) + 0.5, 3, EncodeDate(2025, 2, 15) + 0.5},
        {EncodeDate(2024, 1, 15), -13, EncodeDate(2022, 12, 15)},
        {-1.25, 1, EncodeDate(1900, 1, 29) + 0.25},
        {EncodeDate(1900, 1, 10) + 0.25, -1, ComposeDateTime(EncodeDate(1899, 12, 10), 0.25)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncMonth(c.from, c.months), c.expected) << DateTimeToIso(c.from);
}

TEST(DateTime, IsoTexts) {
    EXPECT_EQ(DateToIso(EncodeDate(2024, 3, 9) + 0.7), "2024-03-09");
    EXPECT_EQ(DateTimeToIso(EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 10)), "2024-03-09 07:08:09.010");
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"2024-03-09", EncodeDate(2024, 3, 9)},
        {"2024-03-09 07:08:09", EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 0)},
        {"2024-03-09 07:08:09.010", EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 10)},
        {"2024-03-09 07:08:09.5", EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 500)},
        {"2024-03-09T07:08:09", EncodeDate(2024, 3, 9) + EncodeTime(7, 8, 9, 0)},
        {"1899-12-29 06:00:00", -1.25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsoToDateTime(c.text), c.expected) << c.text;
    for (const char* bad : {"", "2024-3-9", "2024-02-30", "2024-03-09 7:08:09", "2024-03-09 07:08",
                            "2024-03-09 07:08:09.1234", "2024-03-09x", "09/03/2024", "2024-03-09 24:00:00"}) {
        EXPECT_THROW(IsoToDateTime(bad), EConvertError) << bad;
    }
}
