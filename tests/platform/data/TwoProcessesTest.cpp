// The two-process runner (tests/fixtures/TwoProcesses.h): it tells what each side raised, and
// always waits for the child, whatever either side raises.
#include "fixtures/TwoProcesses.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

TEST(TwoProcessesTest, TheOutcomeTellsWhatEachSideRaised) {
    const std::function<void()> nothing = [] {};
    const std::function<void()> error = [] { throw std::runtime_error("broken"); };
    const std::function<void()> unknown = [] { throw 7; };
    struct Case {
        const char* name;
        std::function<void()> other;
        std::function<void()> mine;
        bool otherSucceeded;
        std::string error;
    };
    const Case cases[] = {
        {"both succeed", nothing, nothing, true, ""},
        {"the child raises", error, nothing, false, ""},
        {"the child raises an unknown kind", unknown, nothing, false, ""},
        {"this process raises", nothing, error, true, "broken"},
        {"this process raises an unknown kind", nothing, unknown, true, "an exception of unknown kind"},
    };
    for (const Case& c : cases) {
        fixtures::TwoProcessesOutcome outcome;
        ASSERT_NO_THROW(outcome = fixtures::RunInTwoProcesses(c.other, c.mine)) << c.name;
        EXPECT_EQ(outcome.otherSucceeded, c.otherSucceeded) << c.name;
        EXPECT_EQ(outcome.error, c.error) << c.name;
    }
}

} // namespace
