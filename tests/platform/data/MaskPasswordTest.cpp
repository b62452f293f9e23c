#include "platform/data/Connection.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* input;
    const char* expected;
};

class MaskPasswordTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskPasswordTest, HidesEveryPasswordValue) {
    EXPECT_EQ(data::MaskPassword(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ConnectStrings, MaskPasswordTest,
    ::testing::Values(MaskCase{"Server=h;UID=sa;PWD=secret;Database=d", "Server=h;UID=sa;PWD=***;Database=d"},
                      MaskCase{"Password=secret", "Password=***"},
                      MaskCase{"pwd = secret;APP=x", "pwd =***;APP=x"},
                      // A braced value may hold ';' and a doubled '}': none of it may show.
                      MaskCase{"UID=u;PWD={a;b}};c};Database=d", "UID=u;PWD=***;Database=d"},
                      MaskCase{"PWD={x;y}", "PWD=***"}, MaskCase{"PWD={ab}}cd};UID=sa", "PWD=***;UID=sa"},
                      MaskCase{"Password={a;b}c};UID=sa", "Password=***;UID=sa"},
                      // Quoted values follow the same rule as braced ones.
                      MaskCase{"Password=\"a\"\";b\";UID=sa", "Password=***;UID=sa"},
                      MaskCase{"PWD='a'';b';UID=sa", "PWD=***;UID=sa"},
                      // A value never closed is hidden to the end.
                      MaskCase{"UID=u;PWD={a;b;Database=d", "UID=u;PWD=***"},
                      MaskCase{"Driver={My }} Driver;x};PWD=s", "Driver={My }} Driver;x};PWD=***"},
                      MaskCase{"Driver={FreeTDS};Server=h", "Driver={FreeTDS};Server=h"}, MaskCase{"", ""},
                      MaskCase{"no attributes here", "no attributes here"}));

} // namespace
