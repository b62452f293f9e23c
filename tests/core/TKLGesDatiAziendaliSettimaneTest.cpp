// Week numbers in the three modes of "PRIMA SETTIMANA ANNO" with the first day
// of the week of "PRIMO GIORNO SETTIMANA" (1 Sunday .. 7 Saturday).
#include <gtest/gtest.h>

#include "core/TKLGesDatiAziendali.h"
#include "platform/rtl/DateTime.h"

namespace {

using rtl::EncodeDate;
using G = TKLGesDatiAziendali;

struct Caso {
    int g, mode;
    int y, m, d;
    int settimana, anno;
};

// 1 January 2025 is a Wednesday; 2020 is an ISO year of 53 weeks.
const Caso Casi[] = {
    // mode 0, weeks start on Monday: 1 January belongs to the last week of 2024 (started 1 January 2024, a
    // Monday).
    {2, 0, 2025, 1, 1, 53, 2024},
    {2, 0, 2025, 1, 5, 53, 2024},
    {2, 0, 2025, 1, 6, 1, 2025},
    {2, 0, 2025, 1, 12, 1, 2025},
    {2, 0, 2025, 1, 13, 2, 2025},
    // mode 0, weeks start on Sunday: the first Sunday is 5 January (in 2024, 7 January).
    {1, 0, 2025, 1, 4, 52, 2024},
    {1, 0, 2025, 1, 5, 1, 2025},
    // mode 1: 1 January always starts week 1; the first Monday starts week 2.
    {2, 1, 2025, 1, 1, 1, 2025},
    {2, 1, 2025, 1, 5, 1, 2025},
    {2, 1, 2025, 1, 6, 2, 2025},
    {2, 1, 2025, 1, 13, 3, 2025},
    {2, 1, 2024, 1, 1, 1, 2024}, // year starting on the first day: no short week
    {2, 1, 2024, 1, 8, 2, 2024},
    // mode 2: ISO 8601 weeks.
    {2, 2, 2024, 12, 29, 52, 2024},
    {2, 2, 2024, 12, 30, 1, 2025},
    {2, 2, 2025, 1, 1, 1, 2025},
    {2, 2, 2020, 12, 31, 53, 2020},
    {2, 2, 2021, 1, 1, 53, 2020},
    {2, 2, 2021, 1, 4, 1, 2021},
};

TEST(SettimaneAziendali, WeekAndYearOfDate) {
    for (const auto& c : Casi) {
        const auto data = EncodeDate(c.y, c.m, c.d);
        EXPECT_EQ(G::WeekNumber(data, c.g, c.mode), c.settimana)
            << c.y << "-" << c.m << "-" << c.d << " mode " << c.mode;
        EXPECT_EQ(G::YearWeekNumber(data, c.g, c.mode), c.anno)
            << c.y << "-" << c.m << "-" << c.d << " mode " << c.mode;
    }
}

TEST(SettimaneAziendali, FirstDayOfFirstWeek) {
    EXPECT_EQ(G::FirstDayFirstWeek(2025, 2, 0), EncodeDate(2025, 1, 6));
    EXPECT_EQ(G::FirstDayFirstWeek(2025, 1, 1), EncodeDate(2025, 1, 5));
    EXPECT_EQ(G::FirstDayFirstWeek(2025, 4, 0), EncodeDate(2025, 1, 1)); // Wednesday itself
    EXPECT_EQ(G::FirstDayFirstWeek(2025, 2, 2), EncodeDate(2024, 12, 30));
    EXPECT_EQ(G::FirstDayFirstWeek(2021, 2, 2), EncodeDate(2021, 1, 4));
    EXPECT_EQ(G::FirstDayFirstWeek(2023, 2, 2), EncodeDate(2023, 1, 2)); // 1 January a Sunday
}

TEST(SettimaneAziendali, StartOfWeek) {
    EXPECT_EQ(G::DtIni(2025, 1, 2, 0), EncodeDate(2025, 1, 6));
    EXPECT_EQ(G::DtIni(2025, 2, 2, 0), EncodeDate(2025, 1, 13));
    EXPECT_EQ(G::DtIni(2025, 1, 2, 1), EncodeDate(2025, 1, 1));
    EXPECT_EQ(G::DtIni(2025, 2, 2, 1), EncodeDate(2025, 1, 6));
    EXPECT_EQ(G::DtIni(2024, 2, 2, 1), EncodeDate(2024, 1, 8));
    EXPECT_EQ(G::DtIni(2025, 1, 2, 2), EncodeDate(2024, 12, 30));
    EXPECT_EQ(G::DtIni(2020, 53, 2, 2), EncodeDate(2020, 12, 28));
    // 25 December 2023 is a Monday: week 53 of 2023 is week 1 of 2024.
    EXPECT_EQ(G::DtIni(2023, 53, 2, 2), EncodeDate(2024, 1, 1));
    EXPECT_EQ(G::DtIni(0, 5, 2, 0), 0);
    EXPECT_EQ(G::DtIni(2025, 0, 2, 0), 0);
}

// Every day lies in the week that starts on the date its year and week number give.
TEST(SettimaneAziendali, EveryDayLiesInTheWeekItIsNumbered) {
    for (int mode = 0; mode <= 2; ++mode) {
        for (int g = 1; g <= 7; ++g) {
            if (mode == 2 && g != 2) continue; // ISO weeks ignore the first day
            for (auto d = EncodeDate(2018, 12, 1); d < EncodeDate(2028, 2, 1); d += 1) {
                const int w = G::WeekNumber(d, g, mode);
                const int y = G::YearWeekNumber(d, g, mode);
                const auto inizio = G::DtIni(y, w, g, mode);
                ASSERT_LE(inizio, d) << rtl::DateToIso(d) << " g " << g << " mode " << mode;
                ASSERT_LT(d, inizio + 7) << rtl::DateToIso(d) << " g " << g << " mode " << mode;
                ASSERT_GE(w, 1);
                ASSERT_LE(w, 54);
            }
        }
    }
}

} // namespace
