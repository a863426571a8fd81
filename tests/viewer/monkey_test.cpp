// A short monkey run with a fixed seed: random input through the viewer's
// own main, every rule checked after each step (tests/viewer/monkey.h).
// Longer runs with other seeds: scripts/monkey SEED SECONDS.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvo::test
