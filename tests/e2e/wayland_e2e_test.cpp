// The viewer on a Wayland desktop: weston (its X11 backend on a private
// Xvfb, which takes xdotool's keys), the viewer through Xwayland, also when
// native Wayland is asked for, and without any X server. Keys go to weston's
// window on the Xvfb and from there to the client weston has focused; the
// viewer's windows and pels are read from Xwayland.
#include <signal.h>
#include <sys/wait.h>

#include <regex>

#include "viewer_fixture.h"
#include "support-x11/weston.h"

namespace kelvo::test {
namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

class WaylandDesktop : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string why;
        xvfb_ = Xvfb::Start(&why, kScreenWidth, kScreenHeight);
        if (xvfb_ == nullptr) KELVO_NO_REAL_DISPLAY("no X server for the Wayland desktop: " << why);
        xvfb_->Export();
        if (const std::string missing = MissingTool({"xdotool", "import", "xwininfo"}); !missing.empty())
            KELVO_NO_REAL_DISPLAY(missing);
        weston_ = Weston::Start(kScreenWidth, kScreenHeight, &why);
        if (weston_ == nullptr) KELVO_NO_REAL_DISPLAY("no Wayland desktop: " << why);
        // Keys reach weston through its window on the Xvfb: the pointer rests
        // in its corner, away from every window of the viewer, and the window
        // has the Xvfb's focus.
        std::string tree;
        RunX11Tool({"xwininfo", "-root", "-children"}, &tree);
        std::smatch found;
        ASSERT_TRUE(std::regex_search(tree, found, std::regex("(0x[0-9a-f]+) \"Weston Compositor"))) << tree;
        ASSERT_EQ(RunX11Tool({"xdotool", "mousemove", std::to_string(kScreenWidth - 2),
                              std::to_string(kScreenHeight - 2), "windowfocus", "--sync", found[1].str()}),
                  0);
        dir_.Write("PIC.GIF", PictureFile(65, 41));
    }

    void TearDown() override {
        if (HasFailure() && weston_ != nullptr)
            std::cerr << "the viewer's log:\n" << Log() << "\nweston's log:\n" << weston_->Log() << std::endl;
    }

    // The viewer on Xwayland, asked for native Wayland when `native`; with
    // the Wayland socket alone when not `withX`.
    std::unique_ptr<Viewer> StartViewer(bool native, bool withX = true) {
        std::vector<std::string> argv = {"env"};
        if (withX)
            argv.push_back("DISPLAY=" + weston_->XwaylandDisplay());
        else
            argv.insert(argv.end(), {"-u", "DISPLAY"});
        argv.push_back("XDG_RUNTIME_DIR=" + weston_->RuntimeDir());
        if (native || !withX) argv.push_back("WAYLAND_DISPLAY=" + weston_->Socket());
        if (native) argv.push_back("SDL_VIDEODRIVER=wayland");
        argv.push_back(KELVO_BINARY);
        return Viewer::Start(dir_.path(), dir_.File("kelvo.log"), argv);
    }

    // A tool run against Xwayland.
    int OnXwayland(std::vector<std::string> argv, std::string* out = nullptr) const {
        argv.insert(argv.begin(), {"env", "DISPLAY=" + weston_->XwaylandDisplay()});
        return RunX11Tool(argv, out);
    }
    std::vector<std::string> Shown() const {
        std::string out;
        OnXwayland({"xdotool", "search", "--onlyvisible", "--classname", "kelvo"}, &out);
        return NonEmptyLines(out);
    }
    // The one shown window of the viewer that is not the frame, else empty.
    std::string Other() const {
        const auto shown = Shown();
        if (shown.size() != 2) return {};
        return shown[0] == frame_ ? shown[1] : shown[0];
    }
    // Where a window's pels are on Xwayland's root, which weston's output
    // shows as it is.
    Rect Geometry(const std::string& window) const {
        std::string out;
        OnXwayland({"xwininfo", "-id", window}, &out);
        return PlaceFromXwininfo(out);
    }
    std::string Title() const {
        std::string out;
        OnXwayland({"xdotool", "getwindowname", frame_}, &out);
        return out;
    }
    // Keys as a person types them, to whichever window weston has focused.
    static void Type(const std::vector<std::string>& keys) {
        std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        ASSERT_EQ(RunX11Tool(argv), 0);
    }

    // Whether the frame's own pels hold the 65 x 41 picture somewhere: its
    // top-left pel is looked for, and the rest compared on a grid from there.
    bool FrameShowsPicture() const {
        const std::string file = dir_.File("frame.png");
        if (OnXwayland({"import", "-window", frame_, file}) != 0) return false;
        const auto pels = ReadPng(file);
        if (!pels) return false;
        for (int top = 0; top + 41 <= pels->height; ++top)
            for (int left = 0; left + 65 <= pels->width; ++left) {
                if (pels->At(left, top) != PicturePel(0, 0)) continue;
                bool same = true;
                for (int y : Samples(41))
                    for (int x : Samples(65)) same = same && pels->At(left + x, top + y) == PicturePel(x, y);
                if (same) return true;
            }
        return false;
    }

    std::string Log() const { return ReadFile(dir_.File("kelvo.log")); }

    TempDir dir_;
    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<Weston> weston_;  // after the Xvfb: stopped before it
    std::string frame_;
};

// Start, About, Open by keyboard, the picture, F3. The menu's keys are typed
// as soon as the About dialog has gone: weston gives the frame its focus only
// about a second later, and they must not be lost meanwhile; the pull-down
// shows under its item in the frame.
TEST_P(WaylandDesktop, OpensAPictureByKeyboardAndEndsWithF3) {
    const bool native = GetParam();
    auto viewer = StartViewer(native);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        std::string out;
        OnXwayland({"xdotool", "search", "--onlyvisible", "--name", "^KELVO - "}, &out);
        const auto ids = NonEmptyLines(out);
        frame_ = ids.size() == 1 ? ids[0] : std::string();
        return !frame_.empty() && Shown().size() == 2;
    })) << "no frame with the About dialog in front";
    EXPECT_EQ(Title(), "KELVO - NONE");
    // Weston hands Xwayland the keys once it has focused one of its windows.
    ASSERT_TRUE(WaitUntil([&] {
        std::string focus;
        OnXwayland({"xdotool", "getwindowfocus"}, &focus);
        const auto shown = Shown();
        return std::find(shown.begin(), shown.end(), focus) != shown.end();
    })) << "weston focuses no window of the viewer";

    Type({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the About dialog stays";
    Type({"F10", "f"});
    std::string pullDown;
    ASSERT_TRUE(WaitUntil([&] { return !(pullDown = Other()).empty(); }))
        << "no pull-down: the keys typed right after the About dialog closed were lost";
    // Under "File", the menu bar's first item, where weston shows the frame.
    const Rect frame = Geometry(frame_), below = Geometry(pullDown);
    EXPECT_TRUE(below.left >= frame.left && below.left < frame.left + 20 && below.top > frame.top &&
                below.top < frame.top + 60)
        << "the pull-down is at " << below.left << ", " << below.top << ", the frame at " << frame.left << ", "
        << frame.top;
    Type({"o"});
    ASSERT_TRUE(WaitUntil([&] {
        const std::string dialog = Other();
        return !dialog.empty() && dialog != pullDown;
    })) << "no Open dialog";

    Type({"Tab", "p", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return Title() == "KELVO - " + dir_.PathUnderC("PIC.GIF"); })) << Title();
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
    EXPECT_TRUE(WaitUntil([&] { return FrameShowsPicture(); })) << "the frame does not show the picture";

    Type({"F3"});
    const auto status = viewer->WaitExit();
    ASSERT_TRUE(status.has_value()) << "F3 did not end the viewer";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    const bool said = Log().find("native Wayland windows are not supported; using Xwayland on " +
                                 weston_->XwaylandDisplay()) != std::string::npos;
    EXPECT_EQ(said, native) << Log();
}

INSTANTIATE_TEST_SUITE_P(Viewer, WaylandDesktop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("NativeAsked") : std::string("Xwayland");
                         });

// With only a Wayland socket and no X server, the viewer says why it cannot
// show its windows and ends with status 1.
TEST_F(WaylandDesktop, WithoutAnXServerSaysWhyAndEnds) {
    auto viewer = StartViewer(false, false);
    ASSERT_NE(viewer, nullptr);
    const auto status = viewer->WaitExit();
    ASSERT_TRUE(status.has_value()) << "the viewer runs on with no window";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
    EXPECT_NE(Log().find("native Wayland windows are not supported and DISPLAY names no X server"), std::string::npos)
        << Log();
}

}  // namespace
}  // namespace kelvo::test
