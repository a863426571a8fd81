// What the X server refuses the viewer, or takes away from it, ends nothing
// but a lost connection: a window destroyed behind its back, a frame that is
// mapped but not viewable when it is given the focus (as under fluxbox, which
// shows a new window's frame after the window itself), and the server going.
#include <sys/wait.h>

#include <string>
#include <thread>

#include "viewer_fixture.h"

namespace kelvo::test {
namespace {

// How many lines of the log hold `text`.
int LinesWith(const std::string& log, const std::string& text) {
    int count = 0;
    for (const auto& line : NonEmptyLines(log))
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

class FluxboxStarts : public ViewerE2eTest {
protected:
    FluxboxStarts() : ViewerE2eTest(Manager::Fluxbox) {}
};

// Each start shows the frame with About in front and runs on.
TEST_F(FluxboxStarts, TheViewerStartsTwentyTimesOfTwenty) {
    int started = 0;
    for (int i = 0; i < 20; ++i) {
        viewer_ = Viewer::Start(dir_.path(), dir_.File("kelvo.log"));
        ASSERT_NE(viewer_, nullptr);
        const bool shown = WaitUntil([&] {
            return (!FindWindow("^KELVO - ").empty() && Shown().size() == 2) || viewer_->WaitExit(0ms).has_value();
        });
        std::this_thread::sleep_for(100ms);
        if (shown && !viewer_->WaitExit(0ms).has_value()) ++started;
        else ADD_FAILURE() << "start " << i + 1 << " failed; log:\n" << Log();
        viewer_.reset();
        ASSERT_TRUE(WaitUntil([&] { return Shown().empty(); })) << "the killed viewer's windows stay";
    }
    EXPECT_EQ(started, 20);
}

// The open pull-down's window destroyed by another client: closing the menu
// destroys a window that is no longer there (BadWindow), which is written to
// the log once; the menu opens again and F3 ends the viewer with 0.
TEST_F(ViewerE2eTest, AWindowDestroyedBehindItsBackIsLoggedAndTheViewerGoesOn) {
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    PressIn(frame_, {"F10", "f"});
    std::string pullDown;
    ASSERT_TRUE(WaitUntil([&] { return !(pullDown = Dialog()).empty(); })) << "no pull-down";
    ASSERT_TRUE(Outside().Destroy(pullDown));
    PressIn(frame_, {"Escape", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return LinesWith(Log(), "BadWindow") > 0; })) << "no BadWindow in the log:\n" << Log();
    PressIn(frame_, {"F10", "f"});
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 2; })) << "no pull-down after the lost one";
    PressIn(frame_, {"Escape", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the pull-down stays after Esc";
    PressIn(frame_, {"F3"});
    const auto status = viewer_->WaitExit();
    ASSERT_TRUE(status.has_value()) << "F3 did not end the viewer";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();
    const std::string log = Log();
    for (const auto& line : NonEmptyLines(log))
        EXPECT_EQ(LinesWith(log, line), 1) << "written more than once: " << line;
}

// The frame put inside another client's window that is never shown: it stays
// mapped but is not viewable when About ends and the frame is activated (a
// focus set on it would fail with BadMatch). Back on the root, it takes the
// focus, so F3 typed without choosing a window ends the viewer.
TEST_F(ViewerE2eTest, AFrameNotViewableWhenActivatedTakesTheFocusOnceItIs) {
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    const std::string about = Dialog();
    const Rect f = Geometry(frame_);
    ASSERT_TRUE(Outside().HideInUnmappedParent(frame_));
    PressIn(about, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().empty(); })) << "About stays";
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(viewer_->WaitExit(0ms).has_value()) << "the viewer ended; log:\n" << Log();
    ASSERT_TRUE(Outside().ToRoot(frame_, f.left, f.top));
    std::string focus;
    EXPECT_TRUE(WaitUntil([&] {
        RunX11Tool({"xdotool", "getwindowfocus"}, &focus);
        return focus == frame_;
    })) << "the focus is on " << focus;
    ASSERT_EQ(RunX11Tool({"xdotool", "key", "F3"}), 0);
    const auto status = viewer_->WaitExit();
    ASSERT_TRUE(status.has_value()) << "F3 did not end the viewer";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();
}

TEST_F(ViewerE2eTest, ALostConnectionEndsTheViewerWithAMessageAndStatusOne) {
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    const std::string display = xvfb_->Display();
    xvfb_.reset();
    const auto status = viewer_->WaitExit();
    ASSERT_TRUE(status.has_value()) << "the viewer runs on without its server";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(Log(), "kelvo: the connection to the X server " + display + " was lost\n");
}

}  // namespace
}  // namespace kelvo::test
