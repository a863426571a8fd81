// The viewer on a real desktop: openbox on the Xvfb. The frame maximised and
// restored through the window manager; dialogs, message boxes and pull-downs
// as the window manager sees them; clicks and close requests through it.
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "viewer_fixture.h"

namespace kelvo::test {
namespace {

// A property of a window as xprop prints it, after the " = " or ": ".
std::string Property(const std::string& window, const std::string& name) {
    std::string out;
    RunX11Tool({"xprop", "-id", window, name}, &out);
    const size_t at = out.find(" = ");
    if (at != std::string::npos) return out.substr(at + 3);
    const size_t colon = out.find(": ");
    return colon == std::string::npos ? out : out.substr(colon + 2);
}

std::string RootProperty(const std::string& name) {
    std::string out;
    RunX11Tool({"xprop", "-root", name}, &out);
    return out;
}

std::string Hex(const std::string& decimal) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::stoul(decimal));
    return text;
}

// The window manager stacks `upper` above `lower` (its list runs bottom up).
bool StackedAbove(const std::string& upper, const std::string& lower) {
    const std::string list = RootProperty("_NET_CLIENT_LIST_STACKING");
    const size_t u = list.find(Hex(upper)), l = list.find(Hex(lower));
    return u != std::string::npos && l != std::string::npos && u > l;
}

std::string FocusWindow() {
    std::string out;
    RunX11Tool({"xdotool", "getwindowfocus"}, &out);
    return out;
}

// The client of a frame whose content is `now`, from where it lay in the
// frame's content `before`: the menu bar and the scroll bars keep their size.
Rect ClientIn(const Rect& now, const Rect& before, const Rect& client) {
    return {now.left + client.left - before.left, now.top + client.top - before.top,
            now.width - (before.width - client.width), now.height - (before.height - client.height)};
}

class Maximising : public WithWindowManager {
protected:
    // Waits until the frame's geometry meets `wanted` and stays the same over
    // a tenth of a second (a window manager may size and move in two steps).
    bool Settles(const std::function<bool(const Rect&)>& wanted, Rect* settled) const {
        return WaitUntil([&] {
            const Rect first = Geometry(frame_);
            if (!wanted(first)) return false;
            std::this_thread::sleep_for(100ms);
            *settled = Geometry(frame_);
            return settled->left == first.left && settled->top == first.top && settled->width == first.width &&
                   settled->height == first.height;
        });
    }
};

// The 1200 x 900 picture fills the frame's client at first. Maximised, the
// client is larger: the picture is centred and neither bar scrolls; restored,
// the view is back at the top-left corner, and each slider dragged to its end
// shows the picture's far edge, so both ranges fit the client again.
TEST_F(Maximising, MaximiseAndRestoreLayTheFrameOutAtEachSize) {
    ShowLargePicture();
    ASSERT_FALSE(HasFatalFailure());
    const Rect normal = Geometry(frame_);
    const Rect client = client_;

    ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-r", frame_, "-b", "add,maximized_vert,maximized_horz"}), 0);
    Rect big;
    ASSERT_TRUE(Settles([&](const Rect& r) { return r.width > normal.width + 200; }, &big)) << "not maximised";
    client_ = ClientIn(big, normal, client);
    ASSERT_GT(client_.width, 1200);
    ASSERT_GT(client_.height, 900);
    const int left = (client_.width - 1200) / 2, top = (client_.height - 900) / 2;
    EXPECT_TRUE(ShowsPicture(left, top, 1200, 900, 0, 0)) << "not centred in the maximised client";
    PressIn(frame_, {"Down", "Right"});
    EXPECT_TRUE(ShowsPicture(left, top, 1200, 900, 0, 0)) << "the arrows scrolled a picture that fits";

    ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-r", frame_, "-b", "remove,maximized_vert,maximized_horz"}), 0);
    Rect restored;
    ASSERT_TRUE(Settles(
        [&](const Rect& r) { return r.width == normal.width && r.height == normal.height; }, &restored))
        << "not restored";
    client_ = ClientIn(restored, normal, client);
    const int w = client_.width, h = client_.height;
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 0, 0)) << "the restored view is not at the top-left corner";
    // Each slider starts right after its bar's first arrow; it is dragged to
    // the far end of its bar and let go there, inside the frame.
    DragOnScreen(client_.left + 24, client_.top + h + 8, client_.left + w - 1, client_.top + h + 8);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 1200 - w, 0)) << "the horizontal range does not end at the right edge";
    DragOnScreen(client_.left + w + 8, client_.top + 24, client_.left + w + 8, client_.top + h - 1);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 1200 - w, 900 - h)) << "the vertical range does not end at the bottom";
}

// What a dialog (template flags 0) and a message box (caption, OK) show the
// window manager: a dialog has no decorations of the manager's; a box has its
// title bar without minimise and maximise; both are modal dialogs transient
// for the frame and stacked above it. A box minimised anyway comes back.
class DialogLooks : public WithWindowManager {
protected:
    void ExpectModalAboveTheFrame(const std::string& window, const char* what) {
        EXPECT_EQ(Property(window, "WM_TRANSIENT_FOR"), "window id # " + Hex(frame_)) << what;
        EXPECT_NE(Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos) << what;
        EXPECT_EQ(Property(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG") << what;
        EXPECT_TRUE(WaitUntil([&] { return StackedAbove(window, frame_); })) << what << " is not above the frame";
    }
};

TEST_F(DialogLooks, DialogsAreUndecoratedAndMessageBoxesHaveOnlyATitle) {
    Write("NOTGIF.GIF", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'});
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    const std::string about = Dialog();
    EXPECT_TRUE(WaitUntil([&] { return Property(about, "_NET_FRAME_EXTENTS") == "0, 0, 0, 0"; }))
        << "About: " << Property(about, "_NET_FRAME_EXTENTS");
    ExpectModalAboveTheFrame(about, "About");
    PressIn(about, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the About dialog stays";

    PressIn(frame_, {"F10", "f"});
    std::string pullDown;
    ASSERT_TRUE(WaitUntil([&] { return !(pullDown = Dialog()).empty(); })) << "no pull-down";
    EXPECT_EQ(Property(pullDown, "WM_TRANSIENT_FOR"), "window id # " + Hex(frame_));
    PressIn(frame_, {"o"});
    std::string open;
    ASSERT_TRUE(WaitUntil([&] { return !(open = Dialog()).empty() && open != pullDown; })) << "no Open dialog";
    EXPECT_TRUE(WaitUntil([&] { return Property(open, "_NET_FRAME_EXTENTS") == "0, 0, 0, 0"; }))
        << "Open: " << Property(open, "_NET_FRAME_EXTENTS");
    ExpectModalAboveTheFrame(open, "Open");

    PressIn(open, {"Tab", "n", "Return"});
    std::string box;
    ASSERT_TRUE(WaitUntil([&] { return !(box = FindWindow("^File Error$")).empty(); })) << "no report box";
    ExpectModalAboveTheFrame(box, "the message box");
    EXPECT_TRUE(WaitUntil([&] {
        const std::string extents = Property(box, "_NET_FRAME_EXTENTS");
        return extents.size() > 6 && extents != "0, 0, 0, 0";
    })) << "the message box has no title bar";
    // Functions move and close; decorations border, title and menu.
    EXPECT_EQ(Property(box, "_MOTIF_WM_HINTS"), "0x3, 0x24, 0x1a, 0x0, 0x0");
    EXPECT_EQ(Property(box, "_NET_WM_ALLOWED_ACTIONS").find("MAXIMIZE"), std::string::npos);
    ASSERT_EQ(RunX11Tool({"xdotool", "windowminimize", box}), 0);
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 2 && FocusWindow() == box; }))
        << "the minimised message box did not come back with the focus";
    ASSERT_EQ(RunX11Tool({"xdotool", "key", "Return"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the report box stays";
}

// A click on the frame under the About dialog: the dialog stays on top with
// the focus, the frame does not become the active window, and a key typed
// then reaches the dialog.
TEST_F(WithWindowManager, AClickOnTheDisabledFrameLeavesTheFocusInTheDialog) {
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    const std::string about = Dialog();
    ASSERT_TRUE(WaitUntil([&] { return FocusWindow() == about; })) << "the About dialog has not the focus";
    const Rect f = Geometry(frame_);
    ClickAt(f.left + f.width / 2, f.top + f.height / 3);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(FocusWindow(), about);
    EXPECT_EQ(RootProperty("_NET_ACTIVE_WINDOW"), "_NET_ACTIVE_WINDOW(WINDOW): window id # " + Hex(about));
    EXPECT_TRUE(StackedAbove(about, frame_));
    ASSERT_EQ(RunX11Tool({"xdotool", "key", "Return"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "Enter did not reach the About dialog";
}

// Close requests from the window manager are WM_CLOSE: ignored by the frame
// under a dialog, nothing on About (it ends only with its button), Cancel on
// the Open dialog; the frame's close button then ends the viewer with 0.
TEST_F(WithWindowManager, CloseRequestsAreWmCloseAndTheFramesCloseButtonEndsWithZero) {
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    const std::string about = Dialog();
    ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-c", frame_}), 0);
    ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-c", about}), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(viewer_->WaitExit(0ms).has_value()) << "closing the disabled frame ended the viewer";
    EXPECT_EQ(Shown().size(), 2u) << "About went on a close request";
    PressIn(about, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the About dialog stays";

    const std::string open = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(open.empty());
    ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-c", open}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays after a close request";

    // openbox puts the close button at the right end of the title bar.
    const Rect f = Geometry(frame_);
    ClickAt(f.left + f.width - 9, f.top - 10);
    const auto status = viewer_->WaitExit();
    ASSERT_TRUE(status.has_value()) << "the close button did not end the viewer";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace kelvo::test
