// The viewer on a 3840 x 2160 screen at 200 %: Xft.dpi 192 set with xrdb, as a
// desktop sets it, doubles every window, and a click lands where its target
// is shown.
#include <fstream>

#include "e2e/viewer_fixture.h"

namespace kelvo::test {
namespace {

class FourK : public ViewerE2eTest {
protected:
    FourK() {
        screenWidth_ = 3840;
        screenHeight_ = 2160;
    }

    struct Seen {
        Rect frame;
        Rect about;
        Picture aboutPels;
    };

    // Starts the viewer, measures the frame and the About dialog, closes the
    // About dialog with a click on its button (near its bottom, in the
    // middle) and ends the viewer with F3.
    Seen LaunchAndMeasure() {
        Seen seen;
        Launch();
        if (HasFatalFailure()) return seen;
        const std::string about = Dialog();
        seen.frame = Geometry(frame_);
        seen.about = Geometry(about);
        const auto screen = Screenshot();
        EXPECT_TRUE(screen.has_value());
        if (screen)
            seen.aboutPels = Crop(*screen, seen.about.left, seen.about.top, seen.about.width, seen.about.height);
        ClickAt(seen.about.left + seen.about.width / 2, seen.about.top + seen.about.height * 94 / 100);
        EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "a click on Ok left the About dialog up";
        PressIn(frame_, {"F3"});
        const auto status = viewer_->WaitExit();
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        viewer_.reset();
        return seen;
    }
};

TEST_F(FourK, AtXftDpi192TheFrameAndAboutAreTwiceTheSizeAndClicksLandOnWhatTheyShow) {
    const Seen one = LaunchAndMeasure();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(one.about.width, 0);

    const std::string resources = dir_.File("Xresources");
    std::ofstream(resources) << "Xft.dpi:\t192\n";
    ASSERT_EQ(RunX11Tool({"xrdb", "-nocpp", "-merge", resources}), 0);
    const Seen two = LaunchAndMeasure();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(two.frame.width, 2 * one.frame.width);
    EXPECT_EQ(two.frame.height, 2 * one.frame.height);
    EXPECT_EQ(two.about.width, 2 * one.about.width);
    EXPECT_EQ(two.about.height, 2 * one.about.height);
    // The dialog's border shows each pel as a 2 x 2 square (text, a little
    // wider at twice its size, reaches the pels just inside it).
    ASSERT_EQ(two.aboutPels.width, 2 * one.aboutPels.width);
    int wrong = 0;
    for (int y = 0; y < one.aboutPels.height; ++y) {
        for (int x = 0; x < one.aboutPels.width; ++x) {
            const bool border = x < 2 || y < 2 || x >= one.aboutPels.width - 2 || y >= one.aboutPels.height - 2;
            if (!border) continue;
            for (int d = 0; d < 4; ++d)
                if (two.aboutPels.At(2 * x + d % 2, 2 * y + d / 2) != one.aboutPels.At(x, y)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "native pels of the About dialog's border that are not their pel's square";
}

}  // namespace
}  // namespace kelvo::test
