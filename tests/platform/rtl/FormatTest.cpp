/*
 * Pins the exact text that numbers and dates become and the values that text reads back as,
 * through tables of input and expected result. Refused input is checked twice over: by the type of
 * the exception and, for one integer and one format, by its message. RoundFixed is held to a
 * second route, the number printed by FloatToStrFixed and parsed by StrToFloat, so the fast result
 * and the text must agree down to the sign of zero. Two tests change the process-wide Settings()
 * and put the saved copy back at their end, because the other expectations count on the default
 * separators and patterns.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RegionalSettings.h"

using namespace rtl;

// Rounding to 15 digits comes before the choice between plain and exponent form. 999999999999999
// has 15 digits and stays plain, while 999999999999999.9 rounds up to sixteen and turns into 1E15.
// At the small end 0.0001 is still plain and 1e-5 goes to an exponent. Negative zero loses its
// sign.
TEST(FloatToStr, FifteenSignificantDigitsGeneralForm) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {2.0, "2"},
        {100.0, "100"},
        {-1.5, "-1.5"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-2.0 / 3.0, "-0.666666666666667"},
        {1e14, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},
        {-1.5e20, "-1.5E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-5, "1E-5"},
        {-1e-7, "-1E-7"},
        {1.25e-10, "1.25E-10"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}

// The half is judged on the exact binary value, not on the literal as typed. 0.125 is exact in
// binary, so it is a true half and moves away from zero to 0.13. 9.995 is stored slightly below
// itself and gives 9.99, while 9.9951 carries through both nines to 10.00.
TEST(FloatToStr, FixedRoundsHalvesAwayFromZeroOnTheDecimalExpansion) {
    EXPECT_EQ(FloatToStrFixed(0.125, 2), "0.13");
    EXPECT_EQ(FloatToStrFixed(-0.125, 2), "-0.13");
    EXPECT_EQ(FloatToStrFixed(2.5, 0), "3");
    EXPECT_EQ(FloatToStrFixed(2.675, 2), "2.67"); // binary value is just below the half
    EXPECT_EQ(FloatToStrFixed(9.995, 2), "9.99");
    EXPECT_EQ(FloatToStrFixed(9.9951, 2), "10.00");
    // A negative number that rounds to nothing drops its sign, so no "-0.00" appears.
    EXPECT_EQ(FloatToStrFixed(-0.004, 2), "0.00");
    EXPECT_EQ(FloatToStrFixed(0.006, 2), "0.01");
    EXPECT_EQ(FloatToStrFixed(123.0, 0), "123");
}

// Blanks are accepted before the number but not after it, unlike StrToFloat, which takes them at
// both ends.
TEST(IntConversions, StrToIntAcceptsLeadingBlanksOnly) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Hexadecimal text fills the 32 bits as a pattern, so $FFFFFFFF reads as -1 although
    // 4294967295 would not fit as a decimal. $100000000 needs a 33rd bit and is among the refused
    // ones below. A leading zero does not mean octal.
    const Case valid[] = {
        {"12", 12},
        {" 12", 12},
        {"+7", 7},
        {"-0", 0},
        {"$FF", 255},
        {"0x1A", 26},
        {"$FFFFFFFF", -1},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"007", 7},
    };
    for (const Case& c : valid)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    for (const char* bad : {"12a", "", " ", "12 ", "1.5", "--1", "+", "$", "0x", "2147483648", "-2147483649",
                            "$100000000", "1 2"}) {
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
        // The Try form reports failure by its result and must leave the caller's variable alone,
        // so a default set beforehand survives.
        int32_t untouched = 99;
        EXPECT_FALSE(TryStrToInt(bad, untouched)) << bad;
        EXPECT_EQ(untouched, 99);
    }
    // EXPECT_THROW sees just the type, so the message needs its own try block. FAIL() is reached
    // when nothing was thrown, and it leaves the test.
    try {
        StrToInt("12a");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
    }
}

TEST(IntConversions, Int64Range) {
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    // 3000000000 is beyond the 32-bit range, so this would fail if the parse went through
    // StrToInt.
    EXPECT_EQ(StrToInt64(" 3000000000"), 3000000000LL);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The second argument is a minimum width: 255 is padded to 00FF, but -1 keeps its 16 digits of
    // 64 bits instead of being cut to two.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");
}

TEST(FloatConversions, StrToFloatAllowsBlanksAtBothEnds) {
    struct Case {
        const char* text;
        double value;
    };
    // The comparison below is exact, with no tolerance, so parsing has to give the nearest double:
    // 0.30000000000000004 must be the very sum 0.1 + 0.2. A number too small for a double, 1e-400,
    // becomes zero, whereas one too large, 1e400, is refused.
    const Case valid[] = {
        {"1.5", 1.5},    {" 1.5 ", 1.5}, {"-2e3", -2000.0}, {"1E-2", 0.01},
        {".5", 0.5},     {"5.", 5.0},    {"+0.1", 0.1},     {"0.30000000000000004", 0.1 + 0.2},
        {"1e-400", 0.0}, {"007", 7.0},
    };
    for (const Case& c : valid)
        EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
    for (const char* bad : {"12a", "", " ", "1,5", "1.5.2", "e5", "1e", "- 1", ".", "1e400", "1 000"}) {
        EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
    }
}

// The value a number's fixed text reads back as: the reference RoundFixed must give.
double ValueOfFixedText(double value, int decimals) {
    return StrToFloat(FloatToStrFixed(value, decimals));
}

// Plain equality takes 0.0 and -0.0 as the same, hence the separate look at the sign. A NaN equals
// nothing, itself included, so it gives false here.
bool SameDouble(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(FloatConversions, RoundFixedIsTheValueOfTheFixedTextAtTheRoundingBoundaries) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // Serves both as the upward direction for nextafter and as a value that RoundFixed must
    // refuse.
    const double up = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // Halves exact in binary go away from zero.
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {0.5, 0, 1},
        {1.5, 0, 2},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        // Their neighbours go to the nearer side.
        {std::nextafter(0.125, up), 2, 0.13},
        {std::nextafter(0.125, 0.0), 2, 0.12},
        {std::nextafter(2.5, 0.0), 0, 2},
        {0.49999999999999994, 0, 0},
        // Decimal halves whose binary value lies just below them go down.
        {2.675, 2, 2.67},
        {1.005, 2, 1},
        {9.995, 2, 9.99},
        {0.285, 2, 0.28},
        // Just past such a half, and carries into a new digit.
        {9.9951, 2, 10},
        {99.5, 0, 100},
        {0.006, 2, 0.01},
        // What rounds to zero is +0, whatever its sign.
        {-0.004, 2, 0},
        {-0.0, 2, 0},
        {0.0, 0, 0},
        // Times as the cycles compute them.
        {2.0 * 3 / 7, 2, 0.86},
        {60 * 0.1234, 3, 7.404},
        {1.0 / 3, 6, 0.333333},
        {2.0 / 3, 0, 1},
        {-2.0 / 3, 4, -0.6667},
        // Many decimals: the 18 digits of the text decide.
        {0.1, 18, 0.1},
        {123456.789, 12, 123456.789},
        {1.0 / 3, 18, 0.333333333333333315},
    };
    for (const Case& c : cases) {
        const double rounded = RoundFixed(c.value, c.decimals);
        // The first check compares with the text route and the second with a written value, so an
        // error common to both routes still shows.
        EXPECT_TRUE(SameDouble(rounded, ValueOfFixedText(c.value, c.decimals)))
            << c.value << " at " << c.decimals << ": " << rounded;
        EXPECT_TRUE(SameDouble(rounded, c.expected)) << c.value << " at " << c.decimals << ": " << rounded;
    }
    // Scaled to 2^44 and beyond the number cannot tell: the text decides, as before.
    for (const double value : {0x1p44 / 100, std::nextafter(0x1p44 / 100, 0.0), 0x1p44 / 100 + 0.005,
                               1e15 + 0.5, 1e300, -1e300, 5e-324})
        for (const int decimals : {0, 2, 4, 18})
            EXPECT_TRUE(SameDouble(RoundFixed(value, decimals), ValueOfFixedText(value, decimals)))
                << value << " at " << decimals;
    // What has no text of digits raises as its text does.
    for (const double value : {std::nan(""), up, -up}) {
        EXPECT_THROW(RoundFixed(value, 2), EConvertError) << value;
        // The reference must raise too; otherwise the two routes would disagree on what counts as
        // a number.
        EXPECT_THROW(ValueOfFixedText(value, 2), EConvertError) << value;
    }
}

TEST(FloatConversions, RoundFixedMatchesTheTextAcrossHalvesIntegersAndTheirNeighbours) {
    // From 0 to 6 decimals, around every k and k + 1/2 of the last decimal: the values themselves,
    // their neighbours a few ulps away, the values just outside the margin the number keeps from
    // a half (1/64 of the last decimal), the quarters, their negatives and the same in minutes
    // (times 60). The number gives what the text gives.
    const double up = std::numeric_limits<double>::infinity();
    for (int decimals = 0; decimals <= 6; ++decimals) {
        // Steps of the last decimal: with 2 decimals the unit is 100, and k = 12 gives the pair
        // 0.12 and 0.125.
        const double unit = std::pow(10.0, decimals);
        for (int k = 0; k < 1000; ++k) {
            std::vector<double> values;
            for (const double exact : {k / unit, (k + 0.5) / unit}) {
                double below = exact;
                double above = exact;
                values.push_back(exact);
                // Three steps to either side give 7 values around each point. For k = 0 the lower
                // neighbour of zero stays zero, since nextafter is aimed at 0.0.
                for (int step = 0; step < 3; ++step) {
                    below = std::nextafter(below, 0.0);
                    above = std::nextafter(above, up);
                    values.push_back(below);
                    values.push_back(above);
                }
            }
            // 1/64 is 0.015625, so an offset of 0.0157 falls barely outside the margin on both
            // sides of the half.
            for (const double fraction : {0.25, 0.5 - 0.0157, 0.5 + 0.0157, 0.75})
                values.push_back((k + fraction) / unit);
            // The count is fixed before the loop because the loop appends to the same vector;
            // without it the growing list would be multiplied by 60 without end. Indexes are used
            // since growth can move the elements.
            const size_t count = values.size();
            for (size_t i = 0; i < count; ++i)
                values.push_back(60 * values[i]);
            // With 36 values in both signs for each k, this makes about half a million
            // comparisons. ASSERT stops at the first mismatch instead of printing thousands.
            for (const double value : values)
                for (const double signedValue : {value, -value})
                    ASSERT_TRUE(SameDouble(RoundFixed(signedValue, decimals),
                                           ValueOfFixedText(signedValue, decimals)))
                        << signedValue << " at " << decimals;
        }
    }
}

TEST(RegionalSettings, DecimalSeparatorDrivesTextAndParsing) {
    RegionalSettings& s = Settings();
    EXPECT_EQ(s.DecimalSeparator, '.');
    // A full copy, not a reference, so that the changes below do not reach it.
    const RegionalSettings saved = s;
    s.DecimalSeparator = ',';
    s.ThousandSeparator = '.';
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(StrToFloat("1,25"), 1.25);
    // The point is now the thousand separator, yet parsing still refuses it: grouping is written
    // by %n but not read.
    EXPECT_THROW(StrToFloat("1.25"), EConvertError);
    EXPECT_EQ(Format("%n", {1234.5}), "1.234,50");
    // An explicit separator ignores the settings.
    EXPECT_EQ(FloatToStr(1234.5, '.'), "1234.5");
    EXPECT_EQ(StrToFloat("1.25", '.'), 1.25);
    EXPECT_THROW(StrToFloat("1,25", '.'), EConvertError);
    // Restores the shared settings; the check after it shows that the change is taken up at once.
    s = saved;
    EXPECT_EQ(FloatToStr(1.5), "1.5");
}

TEST(Format, Cases) {
    struct Case {
        const char* format;
        std::initializer_list<Variant> args;
        const char* text;
    };
    // Precision means different things by letter: least digits for %d and %x, decimals for %f,
    // significant digits for %e (-0.000123456 at 3 gives -1.23E-004), longest length for %s. Width
    // counts characters, so the two-byte letter gets two blanks to fill three. An index moves the
    // position for what follows: after %0:s a plain %s takes argument 1. A star takes its number
    // from the arguments. Currency holds ten-thousandths, so 12345 is 1.2345 and prints 1.23.
    const Case cases[] = {
        {"%s-%d", {"a", 5}, "a-5"},
        {"%d", {int64_t{-9000000000}}, "-9000000000"},
        {"%-.8d", {42}, "00000042"},
        {"%.8d", {-42}, "-00000042"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.4f", {3.14159265}, "3.1416"},
        {"%f", {2.0}, "2.00"},
        {"%f", {0.125}, "0.13"},
        {"%f", {1}, "1.00"},
        {"%f", {Variant::FromCurrency(12345)}, "1.23"},
        {"%8.2f|", {-3.14159}, "   -3.14|"},
        {"%-8.2f|", {3.14159}, "3.14    |"},
        {"%.0f", {2.5}, "3"},
        {"%.1f", {-0.04}, "0.0"},
        {"%5s|", {"ab"}, "   ab|"},
        {"%-5s|", {"ab"}, "ab   |"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%3s|", {"\xC3\xA8"}, "  \xC3\xA8|"},
        {"%s", {0.1 + 0.2}, "0.3"},
        {"%s", {Variant()}, ""},
        {"%s/%s", {true, 7}, "True/7"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.000123456}, "-1.23E-004"},
        {"%g", {0.1 + 0.2}, "0.3"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-999.5}, "-1,000"},
        {"%m", {1234.5}, "$1,234.50"},
        {"%m", {-1234.5}, "-$1,234.50"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d|", {5, 42}, "   42|"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%.*f", {3, 1.0}, "1.000"},
        {"%S %D", {"x", 1}, "x 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.text) << c.format;
}

TEST(Format, MismatchesRaise) {
    struct Case {
        const char* format;
        std::initializer_list<Variant> args;
    };
    // Arguments are not converted to suit the letter: text "12" is no integer for %d, 2.5 is not
    // truncated, and a boolean is no number for %x. An integer given to %f is the exception,
    // accepted in the table above. Too few arguments, an index past the end, an unknown letter and
    // a lone final % raise as well.
    const Case cases[] = {
        {"%d", {2.5}}, {"%d", {"12"}}, {"%f", {"1.5"}}, {"%d", {}},     {"%s %s", {"a"}},
        {"%q", {1}},   {"abc%", {}},   {"%2:s", {"a"}}, {"%x", {true}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Format(c.format, c.args), EConvertError) << c.format;
    try {
        Format("%d", {"x"});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
    }
}

TEST(FormatDateTime, PatternsOfThePlatformsKind) {
    // 2024-03-01 08:05:09.007
    const TDateTime value = ComposeDateTime(EncodeDate(2024, 3, 1), EncodeTime(8, 5, 9, 7));
    struct Case {
        const char* format;
        const char* text;
    };
    // The letters mm stand for the month unless an hour came before them, so 03 in the date
    // patterns turns into 05 after h. Letter case does not matter, and single quotes protect text
    // as double ones do.
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-03-01"},
        {"dd/mm/yyyy", "01-03-2024"}, // "/" is the settings' date separator
        {"d.m.yy", "1.3.24"},
        {"hh:nn:ss.zzz", "08:05:09.007"},
        {"h:mm", "8:05"},           // minutes right after an hour
        {"hh \"h\" mm", "08 h 05"}, // quoted text is copied and does not end the hour
        {"'dd' dd", "dd 01"},
        {"DD-MM-YYYY", "01-03-2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, value), c.text) << c.format;
}

TEST(FormatDateTime, ShortDateAndLongTimeComeFromTheSettings) {
    RegionalSettings& s = Settings();
    const RegionalSettings saved = s;
    const TDateTime day = EncodeDate(2024, 4, 25);
    EXPECT_EQ(DateToStr(day), "2024-04-25");
    // A time of exactly midnight is left out, so a whole day gives the date alone.
    EXPECT_EQ(DateTimeToStr(day), "2024-04-25");
    EXPECT_EQ(DateTimeToStr(day + EncodeTime(13, 30, 0, 0)), "2024-04-25 13:30:00");
    s.ShortDateFormat = "dd/mm/yyyy";
    s.DateSeparator = '/';
    EXPECT_EQ(DateToStr(day), "25/04/2024");
    // The fraction 0.75 is 18:00 of the same day; it must be dropped, not rounded up to the 26th.
    EXPECT_EQ(DateToStr(day + 0.75), "25/04/2024");
    s = saved;
}
