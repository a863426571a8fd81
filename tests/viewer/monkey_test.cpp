// A short monkey run with a fixed seed: random input through the viewer's
// own main, every rule checked after each step (tests/viewer/monkey.h).
// Longer runs with other seeds: scripts/monkey SEED SECONDS.
#include <gtest/gtest.h>

#include "platform/host/display.h"
#include "support/temp_dir.h"
#include "tests/viewer/monkey.h"

namespace kelvo::test {
namespace {

TEST(Monkey, AFixedStreamOfRandomInputBreaksNoRule) {
    TempDir dir;
    const MonkeyOutcome outcome = RunMonkey({.seed = 13, .maxSteps = 300}, dir.path().string());
    EXPECT_EQ(outcome.failure, "") << "after step " << outcome.steps;
    EXPECT_GT(outcome.steps, 100u);
}

// The same stream on a screen of scale 2, where every drawing call is also
// shown on native pels of twice the size and every input is divided back.
TEST(Monkey, TheSameStreamAtScaleTwoBreaksNoRule) {
    ASSERT_TRUE(platform::host::SetHeadlessScale(2));
    TempDir dir;
    const MonkeyOutcome outcome = RunMonkey({.seed = 13, .maxSteps = 300}, dir.path().string());
    EXPECT_EQ(outcome.failure, "") << "after step " << outcome.steps;
    EXPECT_GT(outcome.steps, 100u);
}

}  // namespace
}  // namespace kelvo::test
