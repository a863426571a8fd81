// The viewer on every desktop: a bare server, openbox, fluxbox and i3
// (tiling). Start-up and a picture opened; the frame maximised (tiled under
// i3) and back at its own size; dialogs, message boxes and pull-downs as the
// server and the window manager see them; close requests. Then what only a
// stacking window manager has: clicks on its frame and its close button.
#include <sys/wait.h>

#include <algorithm>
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

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST_P(EveryDesktop, StartsWithAboutOverAnUntitledFrameAndF3EndsWithStatusZero) {
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Title(), "KELVO - NONE");
    const Rect about = Geometry(Dialog());
    EXPECT_GT(about.width, 0);
    PressIn(Dialog(), {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown() == std::vector<std::string>{frame_}; })) << "the About dialog stays";
    PressIn(frame_, {"F3"});
    const auto status = viewer_->WaitExit();
    ASSERT_TRUE(status.has_value()) << "F3 did not end the viewer";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "; log:\n" << Log();
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// [-C-], [..], [SUB]: the first Down selects the drive, the third the
// subfolder; in there the file list's first Down picks its only file.
TEST_P(EveryDesktop, OpenDialogWalksIntoASubfolderAndThePictureIsShownCentred) {
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    const std::string dialog = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(dialog.empty());
    PressIn(dialog, {"Down", "Down", "Down", "Return"});
    PressIn(dialog, {"Tab", "Down", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return Title() == "KELVO - " + dir_.PathUnderC("SUB/INNER.GIF"); })) << Title();
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
    // The odd leftover goes right and bottom.
    const int left = (client_.width - 65) / 2, top = (client_.height - 41) / 2;
    EXPECT_TRUE(ShowsPicture(left, top, 65, 41, 0, 0));
    const auto pels = Client();
    ASSERT_TRUE(pels.has_value());
    const uint32_t background = BackgroundPel();
    EXPECT_EQ(pels->At(left - 1, top), background);
    EXPECT_EQ(pels->At(left + 65, top + 40), background);
    EXPECT_EQ(pels->At(left, top - 1), background);
    EXPECT_EQ(pels->At(left + 64, top + 41), background);
    EXPECT_EQ(pels->At(0, 0), background);
}

// The frame at the whole screen's size and back at its own: maximised and
// restored by a stacking window manager, tiled and floated by i3, sized by
// the X server itself on a bare one.
class Maximising : public EveryDesktop {
protected:
    // Waits until the frame's geometry meets `wanted` and stays the same over
    // a tenth of a second (a window manager may size and move in two steps).
    bool Settles(const std::function<bool(const Rect&)>& wanted, Rect* settled) const {
        return WaitUntil([&] {
            const Rect first = Geometry(frame_);
            if (!wanted(first)) return false;
            std::this_thread::sleep_for(100ms);
            *settled = Geometry(frame_);
            return SameRect(first, *settled);
        });
    }
    void Maximise() {
        if (Tiling()) {
            ASSERT_EQ(RunX11Tool({"i3-msg", "-q", "[id=" + frame_ + "] floating disable"}), 0);
        } else if (managed_) {
            ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-r", frame_, "-b", "add,maximized_vert,maximized_horz"}), 0);
        } else {
            ASSERT_EQ(RunX11Tool({"xdotool", "windowmove", frame_, "0", "0", "windowsize", frame_, "1280", "1024"}), 0);
        }
    }
    void Restore(const Rect& own) {
        if (Tiling()) {
            ASSERT_EQ(RunX11Tool({"i3-msg", "-q", "[id=" + frame_ + "] floating enable"}), 0);
        } else if (managed_) {
            ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-r", frame_, "-b", "remove,maximized_vert,maximized_horz"}), 0);
        } else {
            ASSERT_EQ(RunX11Tool({"xdotool", "windowmove", frame_, std::to_string(own.left), std::to_string(own.top),
                                  "windowsize", frame_, std::to_string(own.width), std::to_string(own.height)}),
                      0);
        }
    }
    // The client, larger than the 1200 x 900 picture, shows it centred, and
    // the arrows scroll nothing.
    void ExpectCentred() {
        ASSERT_GT(client_.width, 1200);
        ASSERT_GT(client_.height, 900);
        const int left = (client_.width - 1200) / 2, top = (client_.height - 900) / 2;
        EXPECT_TRUE(ShowsPicture(left, top, 1200, 900, 0, 0)) << "not centred in the large client";
        PressIn(frame_, {"Down", "Right"});
        EXPECT_TRUE(ShowsPicture(left, top, 1200, 900, 0, 0)) << "the arrows scrolled a picture that fits";
    }
    // The client, smaller than the picture, shows its top-left corner; each
    // slider dragged to its end shows the picture's far edge, so both ranges
    // fit the client. Each slider starts right after its bar's first arrow;
    // it is dragged to the far end of its bar and let go there, inside the
    // frame.
    void ExpectScrollsToTheFarEdges() {
        const int w = client_.width, h = client_.height;
        ASSERT_LT(w, 1200);
        ASSERT_LT(h, 900);
        EXPECT_TRUE(ShowsPicture(0, 0, w, h, 0, 0)) << "the view is not at the top-left corner";
        DragOnScreen(client_.left + 24, client_.top + h + 8, client_.left + w - 1, client_.top + h + 8);
        EXPECT_TRUE(ShowsPicture(0, 0, w, h, 1200 - w, 0)) << "the horizontal range does not end at the right edge";
        DragOnScreen(client_.left + w + 8, client_.top + 24, client_.left + w + 8, client_.top + h - 1);
        EXPECT_TRUE(ShowsPicture(0, 0, w, h, 1200 - w, 900 - h)) << "the vertical range does not end at the bottom";
    }
};

// Under a stacking window manager or none the frame starts at its own size,
// then is maximised and restored; under i3 it starts tiled over the whole
// screen, then floats at its own size.
TEST_P(Maximising, TheFrameIsLaidOutAtTheScreensSizeAndAtItsOwn) {
    dir_.Write("BIG.GIF", PictureFile(1200, 900));
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    const Rect first = Geometry(frame_);
    const Rect blank = client_;
    OpenThroughTheDialog("BIG.GIF", "b");
    ASSERT_FALSE(HasFatalFailure());

    Rect now;
    if (Tiling()) {
        EXPECT_GE(first.width, 1270) << "the frame is not tiled over the screen";
        ExpectCentred();
        Restore(first);
        ASSERT_TRUE(Settles([&](const Rect& r) { return r.width < first.width - 200; }, &now)) << "not floating";
        client_ = ClientIn(now, first, blank);
        ExpectScrollsToTheFarEdges();
        return;
    }
    ExpectScrollsToTheFarEdges();
    Maximise();
    ASSERT_TRUE(Settles([&](const Rect& r) { return r.width > first.width + 200; }, &now)) << "not maximised";
    client_ = ClientIn(now, first, blank);
    ExpectCentred();
    Restore(first);
    ASSERT_TRUE(Settles([&](const Rect& r) { return r.width == first.width && r.height == first.height; }, &now))
        << "not restored";
    client_ = ClientIn(now, first, blank);
    // Scrolled to the far corner before maximising, the view starts at the
    // top-left corner again.
    ExpectScrollsToTheFarEdges();
}

// What a dialog (template flags 0) and a message box (caption, OK) show the
// window manager: both are modal dialogs transient for the frame and stacked
// above it, and so is an open pull-down. Where a window manager runs, a
// dialog has no decorations of its own; a box has its title bar without
// minimise and maximise, and a box minimised anyway comes back. Where none
// runs, the box shows its caption in a band of its own. Under i3
// each of them floats: the frame keeps its tile over the whole screen.
class DialogLooks : public EveryDesktop {
protected:
    void ExpectModalAboveTheFrame(const std::string& window, const char* what) {
        EXPECT_EQ(Property(window, "WM_TRANSIENT_FOR"), "window id # " + Hex(frame_)) << what;
        EXPECT_NE(Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos) << what;
        EXPECT_EQ(Property(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG") << what;
        ExpectAboveTheFrame(window, what);
    }
    void ExpectAboveTheFrame(const std::string& window, const char* what) {
        EXPECT_TRUE(WaitUntil([&] { return Outside().StackedAbove(window, frame_); }))
            << what << " is not above the frame";
        if (Tiling()) {
            EXPECT_TRUE(SameRect(Geometry(frame_), tile_)) << what << " took a tile of the frame's";
            EXPECT_LT(Geometry(window).width, tile_.width / 2) << what << " is tiled";
        }
    }
    // A rule of text colour across the box's inside, below the first rows,
    // with the caption's dark pels above it.
    bool HasCaptionBand(const std::string& box) const {
        const Rect r = Geometry(box);
        const auto screen = Screenshot();
        if (!screen || r.width < 10) return false;
        const Picture pels = Crop(*screen, r.left, r.top, r.width, r.height);
        for (int y = 4; y < std::min(r.height, 40); ++y) {
            bool rule = true;
            for (int x = 3; x < r.width - 3 && rule; ++x) rule = pels.At(x, y) == 0;
            if (!rule) continue;
            for (int above = 3; above < y; ++above)
                for (int x = 3; x < r.width - 3; ++x)
                    if (pels.At(x, above) == 0) return true;
            return false;
        }
        return false;
    }
    void ExpectUndecorated(const std::string& window, const char* what) {
        if (!managed_) return;
        EXPECT_TRUE(WaitUntil([&] { return Outside().FrameExtents(window) == "0, 0, 0, 0"; }))
            << what << ": " << Outside().FrameExtents(window);
    }
    Rect tile_;
};

TEST_P(DialogLooks, DialogsAreUndecoratedAndMessageBoxesHaveOnlyATitle) {
    dir_.Write("NOTGIF.GIF", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'});
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    tile_ = Geometry(frame_);
    const std::string about = Dialog();
    ExpectUndecorated(about, "About");
    ExpectModalAboveTheFrame(about, "About");
    PressIn(about, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the About dialog stays";

    PressIn(frame_, {"F10", "f"});
    std::string pullDown;
    ASSERT_TRUE(WaitUntil([&] { return !(pullDown = Dialog()).empty(); })) << "no pull-down";
    EXPECT_EQ(Property(pullDown, "WM_TRANSIENT_FOR"), "window id # " + Hex(frame_));
    ExpectAboveTheFrame(pullDown, "the pull-down");
    PressIn(frame_, {"o"});
    std::string open;
    ASSERT_TRUE(WaitUntil([&] { return !(open = Dialog()).empty() && open != pullDown; })) << "no Open dialog";
    ExpectUndecorated(open, "Open");
    ExpectModalAboveTheFrame(open, "Open");

    PressIn(open, {"Tab", "n", "Return"});
    std::string box;
    ASSERT_TRUE(WaitUntil([&] { return !(box = FindWindow("^File Error$")).empty(); })) << "no report box";
    ExpectModalAboveTheFrame(box, "the message box");
    // Functions move and close; decorations border, title and menu.
    EXPECT_EQ(Property(box, "_MOTIF_WM_HINTS"), "0x3, 0x24, 0x1a, 0x0, 0x0");
    // With no window manager to show the caption in a title bar, the box
    // shows it in a band of its own.
    EXPECT_EQ(WaitUntil([&] { return HasCaptionBand(box); }, managed_ ? 500ms : kWait), !managed_)
        << (managed_ ? "a caption band under the window manager's title" : "no caption band on a bare server");
    if (managed_) {
        EXPECT_TRUE(WaitUntil([&] {
            const std::string extents = Outside().FrameExtents(box);
            return extents.size() > 6 && extents != "0, 0, 0, 0";
        })) << "the message box has no title bar";
    }
    if (managed_ && !Tiling()) {
        EXPECT_EQ(Property(box, "_NET_WM_ALLOWED_ACTIONS").find("MAXIMIZE"), std::string::npos);
        ASSERT_EQ(RunX11Tool({"xdotool", "windowminimize", box}), 0);
        EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 2 && FocusWindow() == box; }))
            << "the minimised message box did not come back with the focus";
    }
    PressIn(box, {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the report box stays";
}

// The frame's close, as each desktop offers it: its close button under a
// stacking window manager, i3's kill, a plain request on a bare server.
class CloseRequests : public EveryDesktop {
protected:
    void CloseTheFrame() {
        if (Tiling()) {
            ASSERT_EQ(RunX11Tool({"i3-msg", "-q", "[id=" + frame_ + "] kill"}), 0);
        } else if (managed_) {
            // Both put the close button at the right end of the title bar.
            const Rect f = Geometry(frame_);
            ClickAt(f.left + f.width - 9, f.top - 10);
        } else {
            RequestClose(frame_);
        }
    }
    void ExpectEndsWithZero(const char* what) {
        const auto status = viewer_->WaitExit();
        ASSERT_TRUE(status.has_value()) << what << " did not end the viewer";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
};

// Close requests are WM_CLOSE: nothing on About (it ends only with its
// button), Cancel on the Open dialog; the frame's own close then ends the
// viewer with 0.
TEST_P(CloseRequests, AreWmCloseAndTheFramesCloseEndsWithZero) {
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    const std::string about = Dialog();
    RequestClose(about);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Shown().size(), 2u) << "About went on a close request";
    PressIn(about, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the About dialog stays";

    const std::string open = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(open.empty());
    RequestClose(open);
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays after a close request";
    CloseTheFrame();
    ExpectEndsWithZero("the frame's close");
}

// The frame's close while a dialog is up over it is kept: the dialog stays
// until the user ends it, and then the viewer closes.
TEST_P(CloseRequests, TheFramesCloseUnderADialogIsKeptUntilTheDialogEnds) {
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    const std::string about = Dialog();
    CloseTheFrame();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(viewer_->WaitExit(0ms).has_value()) << "closing the disabled frame ended the viewer at once";
    EXPECT_EQ(Shown().size(), 2u) << "About went on the frame's close";
    PressIn(about, {"Return"});
    ExpectEndsWithZero("ending About after the frame's close");
}

INSTANTIATE_EVERY_DESKTOP(EveryDesktop);
INSTANTIATE_EVERY_DESKTOP(Maximising);
INSTANTIATE_EVERY_DESKTOP(DialogLooks);
INSTANTIATE_EVERY_DESKTOP(CloseRequests);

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
    EXPECT_TRUE(Outside().StackedAbove(about, frame_));
    ASSERT_EQ(RunX11Tool({"xdotool", "key", "Return"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "Enter did not reach the About dialog";
}

}  // namespace
}  // namespace kelvo::test
