// The table of displays in a program that does not link the SDL2 display:
// only the headless row is there, so the real display cannot open, with a
// reason, and the headless one still can.
#include <string>

#include <gtest/gtest.h>

#include "display/display.h"
#include "platform/host/display.h"

namespace kelvo::test {
namespace {

TEST(DisplaySelection, WithoutTheSdlLibraryOnlyTheHeadlessDisplayOpens) {
    std::string error;
    EXPECT_EQ(platform::display::Open(&error), nullptr);
    EXPECT_EQ(error, "this program is built without the SDL display");
    EXPECT_EQ(platform::display::Current(), nullptr);

    ASSERT_TRUE(platform::host::SelectDisplay(platform::host::DisplayKind::Headless));
    platform::display::Display* display = platform::display::Open(&error);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->Kind(), platform::display::DisplayKind::Headless);
}

}  // namespace
}  // namespace kelvo::test
