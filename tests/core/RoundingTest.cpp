// Dimensions in ten-thousandths: half to even at the fifth decimal, and no value for what is
// not a finite dimension. The powers of ten the rounding routines take from their table.
#include "core/Rounding.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The rounding routines take their powers of ten from a table instead of calling pow: each is the
// very double pow gives (bit for bit), for every exponent of the table and beyond it.
TEST(PowerOfTen, TheDoublePowGivesForEveryExponent) {
    for (int n = -400; n <= 400; ++n) {
        volatile int esponente = n; // pow at run time, as the routines called it, not folded
        const double attesa = std::pow(10.0, esponente);
        EXPECT_EQ(std::bit_cast<uint64_t>(PowerOfTen(n)), std::bit_cast<uint64_t>(attesa))
            << "10^" << n << ": " << PowerOfTen(n) << " instead of " << attesa;
    }
}

TEST(DimensionTenThousandths, TimesTenThousandRoundedHalfToEven) {
    const struct {
        double dimensione;
        int64_t attesa;
    } casi[] = {
        // Products that are exact halves in binary go to the even neighbour.
        {0.00005, 0},
        {0.00025, 2},
        {0.00035, 4},
        {-0.00025, -2},
        {0.12345, 1234},
        {0.12355, 1236},
        {600.00005, 6000000},
        {600.00015, 6000002},
        {12.34575, 123458},
        // Otherwise the nearest.
        {0, 0},
        {600, 6000000},
        {12.34567, 123457},
        {12.34565, 123456}, // the product lies just below the half
    };
    for (const auto& c : casi)
        EXPECT_EQ(DimensionTenThousandths(c.dimensione), c.attesa) << c.dimensione;
}

TEST(DimensionTenThousandths, NotANumberOrOutOfRangeIsAnError) {
    for (double cattivo : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_THROW(DimensionTenThousandths(cattivo), rtl::EConvertError) << cattivo;
}

TEST(SameDimension, OneDimensionInTenThousandths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Caso {
        double a, b;
        bool uguali;
    };
    const Caso casi[] = {
        {720, 720.00001, true}, {720, 719.99996, true}, {720, 720.0001, false},
        {0, 0.00004, true},     {0, 0.00006, false},    {1e300, 1e300, true},
        {1e300, 2e300, false},  {nan, nan, false},      {nan, 0, false},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(SameDimension(c.a, c.b), c.uguali) << c.a << " " << c.b;
        EXPECT_EQ(SameDimension(c.b, c.a), c.uguali) << c.b << " " << c.a;
    }
}

} // namespace
