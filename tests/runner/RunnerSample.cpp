// A program for the test of the test runner (tests/TestMain.cpp, run_isolated_test.sh): tests
// that pass, and tests that fail, crash, leak or skip themselves when the environment asks them to.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Where the leaking test drops its allocation (volatile: the allocation and the drop are kept).
int* volatile dropped = nullptr;

bool Asked(const char* name) {
    return std::getenv(name) != nullptr;
}

} // namespace

TEST(Campione, Passa) {
    EXPECT_TRUE(true);
}
TEST(Campione, Fallisce) {
    EXPECT_FALSE(Asked("RUNNER_FAIL"));
}
TEST(Campione, Termina) {
    if (Asked("RUNNER_CRASH")) std::abort();
}
TEST(Campione, Perde) {
    if (Asked("RUNNER_LEAK")) {
        dropped = new int[10];
        dropped = nullptr;
    }
}
TEST(Campione, Salta) {
    if (Asked("RUNNER_SKIP")) GTEST_SKIP() << "asked to skip\nby the environment";
    EXPECT_TRUE(true);
}
TEST(Campione, UltimoPassa) {
    EXPECT_TRUE(true);
}

// More tests than one child runs: the suite is split over several children.
class Molti : public testing::TestWithParam<int> {};
TEST_P(Molti, Passa) {
    EXPECT_GE(GetParam(), 0);
}
INSTANTIATE_TEST_SUITE_P(Dieci, Molti, testing::Range(0, 10));
