// Keys on a bare X server, where a pull-down that opens takes the X focus for
// a moment and hands it back: Alt with a letter opens its pull-down every time.
#include <string>

#include "viewer_fixture.h"

namespace kelvo::test {
namespace {

class AltWithALetter : public ViewerE2eTest, public ::testing::WithParamInterface<const char*> {};

// The pull-down must open and still be open once Alt is up; Esc twice then
// closes it and leaves the action bar.
TEST_P(AltWithALetter, OpensItsPullDownTwentyTimesOfTwenty) {
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    const std::string chord = std::string("alt+") + GetParam();
    int opened = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(RunX11Tool({"xdotool", "windowfocus", "--sync", frame_}), 0);
        ASSERT_EQ(RunX11Tool({"xdotool", "key", chord}), 0);
        if (WaitUntil([&] { return Shown().size() == 2; })) {
            std::this_thread::sleep_for(150ms);
            if (Shown().size() == 2) ++opened;
        }
        PressIn(frame_, {"Escape", "Escape"});
        ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the pull-down stays after Esc";
    }
    EXPECT_EQ(opened, 20) << chord << " opened its pull-down " << opened << " times of 20";
}

INSTANTIATE_TEST_SUITE_P(FileImageExit, AltWithALetter, ::testing::Values("f", "i", "x"),
                         [](const ::testing::TestParamInfo<const char*>& letter) { return std::string(letter.param); });

}  // namespace
}  // namespace kelvo::test
