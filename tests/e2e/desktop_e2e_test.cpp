// The viewer on a real desktop: openbox on the Xvfb, the frame maximised and
// restored through the window manager.
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace kelvo::test {
namespace {

// The client of a frame whose content is `now`, from where it lay in the
// frame's content `before`: the menu bar and the scroll bars keep their size.
Rect ClientIn(const Rect& now, const Rect& before, const Rect& client) {
    return {now.left + client.left - before.left, now.top + client.top - before.top,
            now.width - (before.width - client.width), now.height - (before.height - client.height)};
}

// The 1200 x 900 picture fills the frame's client at first. Maximised, the
// client is larger: the picture is centred and neither bar scrolls; restored,
// the view is back at the top-left corner, and each slider dragged to its end
// shows the picture's far edge, so both ranges fit the client again.
TEST_F(WithWindowManager, MaximiseAndRestoreLayTheFrameOutAtEachSize) {
    ShowLargePicture();
    ASSERT_FALSE(HasFatalFailure());
    const Rect normal = Geometry(frame_);
    const Rect client = client_;

    ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-r", frame_, "-b", "add,maximized_vert,maximized_horz"}), 0);
    Rect big;
    ASSERT_TRUE(WaitUntil([&] { return (big = Geometry(frame_)).width > normal.width + 200; })) << "not maximised";
    client_ = ClientIn(big, normal, client);
    ASSERT_GT(client_.width, 1200);
    ASSERT_GT(client_.height, 900);
    const int left = (client_.width - 1200) / 2, top = (client_.height - 900) / 2;
    EXPECT_TRUE(ShowsPicture(left, top, 1200, 900, 0, 0)) << "not centred in the maximised client";
    PressIn(frame_, {"Down", "Right"});
    EXPECT_TRUE(ShowsPicture(left, top, 1200, 900, 0, 0)) << "the arrows scrolled a picture that fits";

    ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-r", frame_, "-b", "remove,maximized_vert,maximized_horz"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Geometry(frame_).width == normal.width; })) << "not restored";
    client_ = ClientIn(Geometry(frame_), normal, client);
    const int w = client_.width, h = client_.height;
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 0, 0)) << "the restored view is not at the top-left corner";
    // Each slider starts right after its bar's first arrow.
    DragOnScreen(client_.left + 24, client_.top + h + 8, client_.left + w + 100, client_.top + h + 8);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 1200 - w, 0)) << "the horizontal range does not end at the right edge";
    DragOnScreen(client_.left + w + 8, client_.top + 24, client_.left + w + 8, client_.top + h + 100);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 1200 - w, 900 - h)) << "the vertical range does not end at the bottom";
}

}  // namespace
}  // namespace kelvo::test
