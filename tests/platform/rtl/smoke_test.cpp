#include <gtest/gtest.h>
TEST(Build, CompilesWithExactFloatingPoint) {
    volatile double a = 0.1, b = 0.2, c = 0.3;
    EXPECT_NE(a + b, c);
}
