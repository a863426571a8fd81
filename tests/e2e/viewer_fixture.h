// The fixture of the end-to-end tests: the real kelvo binary, started in a
// temporary folder on an Xvfb of its own (with or without a window manager)
// and driven only from outside: keys through xdotool, titles and windows read
// from the X server, pels from screenshots of the root window.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support-x11/outside_client.h"
#include "support-x11/real_display.h"
#include "support-x11/screen.h"
#include "support-x11/spawn.h"
#include "support/files.h"
#include "support/gif_writer.h"
#include "support/picture.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/test_picture.h"

namespace kelvo::test {

using namespace std::chrono_literals;

inline constexpr auto kWait = 15s;

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait) {
    return PollUntil(done, timeout, 50ms);
}

// 0, 7, 14, ... and the last of 0 to n - 1.
inline std::vector<int> Samples(int n) {
    std::vector<int> at;
    for (int i = 0; i < n; i += 7) at.push_back(i);
    if (n > 0 && at.back() != n - 1) at.push_back(n - 1);
    return at;
}

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

// A window's absolute place and size from what `xwininfo -id` says of it.
inline Rect PlaceFromXwininfo(const std::string& report) {
    Rect r;
    for (const auto& line : NonEmptyLines(report)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        const int value = std::atoi(line.c_str() + colon + 1);
        if (key.find("Absolute upper-left X") != std::string::npos) r.left = value;
        if (key.find("Absolute upper-left Y") != std::string::npos) r.top = value;
        if (key == "  Width") r.width = value;
        if (key == "  Height") r.height = value;
    }
    return r;
}

// The viewer as a child process; killed by its PID if the test ends while it
// still runs, and sent SIGTERM if the test process itself dies. `argv` is the
// viewer's own command line unless a test starts it through another (env).
class Viewer {
public:
    static std::unique_ptr<Viewer> Start(const std::filesystem::path& folder, const std::string& log,
                                         const std::vector<std::string>& argv = {KELVO_BINARY}) {
        const pid_t pid = SpawnChild(argv, log, folder);
        if (pid < 0) return nullptr;
        return std::unique_ptr<Viewer>(new Viewer(pid));
    }
    ~Viewer() {
        if (running_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // The wait status once it has ended within the timeout.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout = kWait) {
        int status = 0;
        const bool ended = WaitUntil(
            [&] {
                const pid_t done = waitpid(pid_, &status, WNOHANG);
                return done == pid_ || (done < 0 && errno != EINTR);
            },
            timeout);
        if (!ended) return std::nullopt;
        running_ = false;
        return status;
    }

    pid_t Pid() const { return pid_; }

private:
    explicit Viewer(pid_t pid) : pid_(pid) {}

    pid_t pid_;
    bool running_ = true;
};

// A bare X server (no window manager, as on a build machine); a test of a
// real desktop derives from WithWindowManager (openbox), or takes the choice
// as its parameter from BothDesktops (bare or openbox) or EveryDesktop (bare,
// openbox, fluxbox or i3).
class ViewerE2eTest : public ::testing::Test {
protected:
    ViewerE2eTest() = default;
    explicit ViewerE2eTest(std::optional<Manager> manager) : desktop_(manager), managed_(manager.has_value()) {}

    void SetUp() override {
        std::string why;
        xvfb_ = Xvfb::Start(&why, screenWidth_, screenHeight_);
        if (xvfb_ == nullptr) KELVO_NO_REAL_DISPLAY("no X server for the end-to-end tests: " << why);
        xvfb_->Export();
        const std::string missing =
            desktop_ == Manager::I3 ? MissingTool({"xdotool", "import", "xwininfo", "wmctrl", "xprop", "i3-msg"})
            : managed_              ? MissingTool({"xdotool", "import", "xwininfo", "wmctrl", "xprop"})
                                    : MissingTool({"xdotool", "import", "xwininfo"});
        if (!missing.empty()) KELVO_NO_REAL_DISPLAY(missing);
        if (managed_) {
            manager_ = WindowManager::Start(*desktop_, &why);
            if (manager_ == nullptr) KELVO_NO_REAL_DISPLAY("no window manager for the desktop tests: " << why);
        }
        std::filesystem::create_directory(dir_.path() / "SUB");
        dir_.Write("SUB/INNER.GIF", PictureFile(65, 41));
    }

    void TearDown() override {
        if (HasFailure() && viewer_ != nullptr) {
            std::string shown;
            for (const auto& id : Shown()) shown += " " + id;
            const auto status = viewer_->WaitExit(0ms);
            std::cerr << "windows shown:" << shown << "\nthe viewer "
                      << (status ? "had ended, wait status " + std::to_string(*status) : std::string("still ran"))
                      << "; its log:\n" << Log() << std::endl;
            if (!status) ReportStall();
        }
    }

    // What a viewer that still runs after a failure is doing, and what the
    // server and the window manager hold: the threads' stacks, the window tree.
    void ReportStall() const {
        const auto stacks = [](pid_t pid) {
            std::string out;
            if (RunX11Tool({"gdb", "-p", std::to_string(pid), "-batch", "-ex", "thread apply all bt"}, &out) != 0 &&
                out.empty())
                out = "(no stacks: gdb did not run)";
            return out;
        };
        std::string tree;
        RunX11Tool({"xwininfo", "-root", "-tree"}, &tree);
        std::cerr << "the window tree:\n" << tree << "\nthe viewer's threads:\n" << stacks(viewer_->Pid()) << std::endl;
        if (manager_ == nullptr) return;
        const bool runs = manager_->Runs();
        std::cerr << "the window manager " << (runs ? "runs; its threads:\n" + stacks(manager_->Pid()) : "has ended")
                  << "\nits log:\n" << manager_->Log() << std::endl;
    }

    // Starts the viewer and waits for its frame and the About dialog.
    void Launch() {
        viewer_ = Viewer::Start(dir_.path(), dir_.File("kelvo.log"));
        ASSERT_NE(viewer_, nullptr);
        ASSERT_TRUE(WaitUntil([&] {
            frame_ = FindWindow("^KELVO - ");
            return !frame_.empty() && Shown().size() == 2;
        })) << "no frame with the About dialog in front; log:\n" << Log();
    }

    // Launch, then Enter on the About dialog; remembers where the client is
    // while it is still blank.
    void LaunchAndCloseAbout() {
        Launch();
        if (HasFatalFailure()) return;
        PressIn(Dialog(), {"Return"});
        ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the About dialog stays";
        ASSERT_TRUE(WaitUntil([&] { return FindBlankClient(); })) << "no blank client in the frame";
    }

    // Windows of the viewer that are mapped, by id.
    std::vector<std::string> Shown() const {
        std::string out;
        RunX11Tool({"xdotool", "search", "--onlyvisible", "--classname", "kelvo"}, &out);
        return NonEmptyLines(out);
    }
    static std::string FindWindow(const std::string& name) {
        std::string out;
        RunX11Tool({"xdotool", "search", "--onlyvisible", "--name", name}, &out);
        const auto ids = NonEmptyLines(out);
        return ids.size() == 1 ? ids[0] : std::string();
    }
    // The one shown window of the viewer that is not the frame.
    std::string Dialog() const {
        for (const auto& id : Shown())
            if (id != frame_) return id;
        return {};
    }
    std::string Title() const {
        std::string out;
        RunX11Tool({"xdotool", "getwindowname", frame_}, &out);
        return out;
    }

    // Mouse button 1 at a place on the screen, clicked `times` times in a row.
    static void ClickAt(int x, int y, int times = 1) {
        ASSERT_EQ(RunX11Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat",
                              std::to_string(times), "--delay", "80", "1"}),
                  0);
    }

    // Button 1 pressed at one place on the screen, moved and released at another.
    static void DragOnScreen(int fromX, int fromY, int toX, int toY) {
        ASSERT_EQ(RunX11Tool({"xdotool", "mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1",
                              "mousemove", std::to_string((fromX + toX) / 2), std::to_string((fromY + toY) / 2),
                              "mousemove", std::to_string(toX), std::to_string(toY), "mouseup", "1"}),
                  0);
    }

    // The window gets the input focus first, then the keys: set directly on a
    // bare server, asked of the window manager on a desktop.
    void PressIn(const std::string& window, const std::vector<std::string>& keys) const {
        ASSERT_FALSE(window.empty()) << "no window to type into";
        ASSERT_EQ(RunX11Tool({"xdotool", managed_ ? "windowactivate" : "windowfocus", "--sync", window}), 0);
        std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        ASSERT_EQ(RunX11Tool(argv), 0);
    }

    // Opens the Open dialog with these keys on the frame and waits for it.
    std::string OpenDialog(const std::vector<std::string>& keys) {
        PressIn(frame_, keys);
        std::string dialog;
        EXPECT_TRUE(WaitUntil([&] { return !(dialog = Dialog()).empty(); })) << "no Open dialog";
        return dialog;
    }

    // Opens the file through the Open dialog (Tab to the file list, the key
    // of its first letter, Enter) and waits for its title with the dialog gone.
    void OpenThroughTheDialog(const std::string& name, const std::string& key) {
        const std::string dialog = OpenDialog({"F10", "f", "o"});
        ASSERT_FALSE(dialog.empty());
        PressIn(dialog, {"Tab", key, "Return"});
        ASSERT_TRUE(WaitUntil([&] { return Title() == "KELVO - " + dir_.PathUnderC(name); })) << Title();
        ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
    }

    // Opens a 1200 x 900 picture, larger than the client, which then shows its
    // top-left corner.
    void ShowLargePicture() {
        dir_.Write("BIG.GIF", PictureFile(1200, 900));
        LaunchAndCloseAbout();
        ASSERT_FALSE(HasFatalFailure());
        OpenThroughTheDialog("BIG.GIF", "b");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowsPicture(0, 0, client_.width, client_.height, 0, 0));
    }

    // Where the window's own pels are on the screen: xwininfo's absolute
    // place (xdotool's is one pel off inside a window manager's frame).
    Rect Geometry(const std::string& window) const {
        std::string out;
        RunX11Tool({"xwininfo", "-id", window}, &out);
        return PlaceFromXwininfo(out);
    }

    // The client is the white (erase colour) area of the frame before any
    // picture: the white run through the frame's middle, both ways.
    bool FindBlankClient() {
        const Rect f = Geometry(frame_);
        const auto screen = Screenshot();
        if (!screen || f.width <= 0) return false;
        const int mx = f.left + f.width / 2, my = f.top + f.height / 2;
        if (screen->At(mx, my) != 0xFFFFFFu) return false;
        int left = mx, right = mx, top = my, bottom = my;
        while (left > f.left && screen->At(left - 1, my) == 0xFFFFFFu) --left;
        while (right + 1 < f.left + f.width && screen->At(right + 1, my) == 0xFFFFFFu) ++right;
        while (top > f.top && screen->At(mx, top - 1) == 0xFFFFFFu) --top;
        while (bottom + 1 < f.top + f.height && screen->At(mx, bottom + 1) == 0xFFFFFFu) ++bottom;
        client_ = {left, top, right - left + 1, bottom - top + 1};
        return true;
    }

    std::optional<Picture> Client() const {
        const auto screen = Screenshot();
        if (!screen) return std::nullopt;
        return Crop(*screen, client_.left, client_.top, client_.width, client_.height);
    }

    // Waits until the client shows the picture's pel (x + dx, y + dy) at
    // client place (left + x, top + y) over a grid of the w x h area there;
    // the failure names the first pel that still differs.
    testing::AssertionResult ShowsPicture(int left, int top, int w, int h, int dx, int dy) const {
        std::string mismatch = "no screenshot";
        const bool same = WaitUntil([&] {
            const auto pels = Client();
            if (!pels) return false;
            for (int y : Samples(h))
                for (int x : Samples(w)) {
                    const uint32_t want = PicturePel(x + dx, y + dy), got = pels->At(left + x, top + y);
                    if (got != want) {
                        std::ostringstream text;
                        text << "client pel " << left + x << ", " << top + y << " is " << std::hex << got
                             << ", the picture's pel " << std::dec << x + dx << ", " << y + dy << " is "
                             << std::hex << want;
                        mismatch = text.str();
                        return false;
                    }
                }
            return true;
        });
        if (same) return testing::AssertionSuccess();
        return testing::AssertionFailure() << mismatch;
    }

    // Another X client on the test's server, made on first use.
    OutsideClient& Outside() {
        if (outside_ == nullptr) outside_ = OutsideClient::Connect();
        EXPECT_NE(outside_, nullptr) << "cannot connect to " << xvfb_->Display();
        return *outside_;
    }

    // A close request for the window: through the window manager where one
    // runs (wmctrl), as a window manager sends it (WM_DELETE_WINDOW) on a
    // bare server.
    void RequestClose(const std::string& window) {
        if (managed_)
            ASSERT_EQ(RunX11Tool({"wmctrl", "-i", "-c", window}), 0);
        else
            ASSERT_TRUE(Outside().RequestClose(window));
    }

    std::string Log() const { return ReadFile(dir_.File("kelvo.log")); }

    const std::optional<Manager> desktop_;
    const bool managed_ = false;
    // The server's screen, which a derived fixture may set in its constructor.
    int screenWidth_ = 1280;
    int screenHeight_ = 1024;
    TempDir dir_;
    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<WindowManager> manager_;  // after the server: stopped before it
    std::unique_ptr<Viewer> viewer_;
    std::unique_ptr<OutsideClient> outside_;  // before the server goes
    std::string frame_;
    Rect client_;
};

class WithWindowManager : public ViewerE2eTest {
protected:
    WithWindowManager() : ViewerE2eTest(Manager::Openbox) {}
};

// TEST_P(BothDesktops, ...) runs on a bare server and under openbox.
class BothDesktops : public ViewerE2eTest, public ::testing::WithParamInterface<bool> {
protected:
    BothDesktops() : ViewerE2eTest(GetParam() ? std::optional(Manager::Openbox) : std::nullopt) {}
};

inline std::string DesktopName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WindowManager" : "BareServer";
}

// TEST_P(EveryDesktop, ...) runs on a bare server and under each window
// manager; INSTANTIATE_EVERY_DESKTOP(EveryDesktop or a fixture derived from it).
class EveryDesktop : public ViewerE2eTest, public ::testing::WithParamInterface<std::optional<Manager>> {
protected:
    EveryDesktop() : ViewerE2eTest(GetParam()) {}
    bool Tiling() const { return GetParam() == Manager::I3; }
};

inline std::string EveryDesktopName(const ::testing::TestParamInfo<std::optional<Manager>>& info) {
    if (!info.param) return "BareServer";
    std::string name = NameOf(*info.param);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

#define INSTANTIATE_EVERY_DESKTOP(fixture)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Desktops, fixture,                                                          \
                             ::testing::Values(std::optional<Manager>(), std::optional(Manager::Openbox), \
                                               std::optional(Manager::Fluxbox), std::optional(Manager::I3)), \
                             EveryDesktopName)

}  // namespace kelvo::test
