// What a real-display test does when its X server, window manager or tools
// are missing: a developer running it by hand sees it skipped, saying why;
// under the test command (KELVO_REQUIRE_DISPLAY_TOOLS=1) it fails.
#pragma once

#include <gtest/gtest.h>

#include "support-x11/xvfb.h"

// In a test or a fixture's SetUp; one statement, as GTEST_SKIP is.
#define KELVO_NO_REAL_DISPLAY(why)                                                                  \
    return ::testing::internal::AssertHelper(::kelvo::test::DisplayToolsRequired()                 \
                                                 ? ::testing::TestPartResult::kFatalFailure         \
                                                 : ::testing::TestPartResult::kSkip,                \
                                             __FILE__, __LINE__, "a real display is missing") =    \
        ::testing::Message() << why
