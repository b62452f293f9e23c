#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace rtl;

TEST(Clock, SystemClockIsLocalTimeNow) {
    ResetClock();
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const double expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                            EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
    // Within a minute of the C library's own local time (the test may straddle a second).
    EXPECT_LT(std::fabs(Now() - expected), 60.0 / 86400.0);
    EXPECT_EQ(Today(), std::trunc(Now()));
}

TEST(Clock, ScopedClockFixesNowAndRestoresThePreviousClock) {
    SetClock([] { return 100.5; });
    {
        ScopedClock fixed(EncodeDate(2024, 2, 29) + 0.75);
        EXPECT_EQ(Now(), EncodeDate(2024, 2, 29) + 0.75);
        EXPECT_EQ(Today(), EncodeDate(2024, 2, 29));
        fixed.Set(-1.25);
        EXPECT_EQ(Now(), -1.25);
        EXPECT_EQ(Today(), -1.0);
    }
    EXPECT_EQ(Now(), 100.5);
    ResetClock();
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}
