// The sdl display in a real X server (a private Xvfb): the native title, keys
// and clicks sent by xdotool, and the presented pels on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <SDL.h>

#include "display/sdl_shm.h"
#include "graphics/surface.h"
#include "sdl_fixture.h"
#include "support-x11/screen.h"
#include "support/run_tool.h"

namespace kelvo::test {

using namespace platform::display;

namespace {

using namespace std::chrono_literals;

// Drives the sdl display against a live X server and checks it from both sides: input sent by
// xdotool must come back through Poll, and what Present or a shared image draws must turn up in a
// screenshot. Most tests use the fixture's server and display. The last one starts an 8-bit server
// of its own, and another runs with no server at all. The display counts y upwards and X counts it
// downwards, so positions and rows are flipped wherever the two are compared.
int X11(const std::vector<std::string>& argv, std::string* out = nullptr) { return RunX11Tool(argv, out); }

// Shifted keys such as shift+a bring events for Shift itself, which the key checks have to pass
// over.
bool IsModifier(VirtualKey key) { return key == VirtualKey::Shift || key == VirtualKey::Ctrl || key == VirtualKey::Alt; }

TEST_F(SdlDisplayTest, NativeTitleKeysClicksAndPels) {
    // The 1024 matters again below, where the crop of the screenshot turns y-up bounds into screen
    // rows.
    EXPECT_EQ(display_->DesktopSize().cx, 1280);
    EXPECT_EQ(display_->DesktopSize().cy, 1024);
    // 160 x 120 with its lower-left corner at (100, 200): on X (y down) its
    // top-left corner is at (100, 1024 - 320).
    const platform::graphics::Rect bounds{100, 200, 260, 320};
    const WindowId id = ShowFrame(bounds, "KELVO - Caf\xC3\xA9 \xFF");
    // A title given later, with controls in it, stays one line.
    ASSERT_TRUE(display_->SetTitle(id, "KELVO - Caf\xC3\xA9\nB\tC\x1b\x7f\x01\xFF"));
    const uint64_t xid = NativeWindowOf(*display_, id);
    ASSERT_NE(xid, 0u);
    const std::string window = std::to_string(xid);

    std::string name;
    ASSERT_EQ(X11({"xdotool", "getwindowname", window}, &name), 0);
    const std::string replacement = "\xEF\xBF\xBD";
    // Six marks in all: one for the newline, one for the tab, and four for \x1b, \x7f, \x01 and
    // \xFF. The valid two-byte é passes unchanged.
    EXPECT_EQ(name, "KELVO - Caf\xC3\xA9" + replacement + "B" + replacement + "C" + replacement + replacement + replacement +
                        replacement)
        << "each C0 control, DEL and invalid byte shows as U+FFFD";

    // The key commands below name no window, so they go to whichever has the focus; --sync holds
    // the test until this one has it.
    ASSERT_EQ(X11({"xdotool", "windowfocus", "--sync", window}), 0);
    // What one key-down must carry. Printable letters have no virtual key, only their character;
    // PageDown and F3 have a key and character 0; Return and shift+Tab have both.
    struct Key {
        const char* xdotool;
        VirtualKey key;
        char32_t character;
        bool shift;
    } keys[] = {
        {"a", VirtualKey::None, U'a', false},
        {"shift+a", VirtualKey::None, U'A', true},
        {"Next", VirtualKey::PageDown, 0, false},
        {"F3", VirtualKey::F3, 0, false},
        {"Return", VirtualKey::Newline, U'\r', false},
        {"shift+Tab", VirtualKey::Backtab, U'\t', true},
    };
    for (const Key& k : keys) {
        ASSERT_EQ(X11({"xdotool", "key", k.xdotool}), 0) << k.xdotool;
        // Stops at the first release of a non-modifier key. A Shift release that arrives later
        // lands in the next key's events, where the same filter drops it.
        const std::vector<InputEvent> events = Collect([](const std::vector<InputEvent>& got) {
            return std::any_of(got.begin(), got.end(), [](const InputEvent& e) {
                return e.type == EventType::KeyUp && !IsModifier(e.key);
            });
        });
        std::vector<InputEvent> downs;
        for (const InputEvent& e : events)
            if (e.type == EventType::KeyDown && !IsModifier(e.key)) downs.push_back(e);
        // SDL reports a key press and the text it types as separate events; the display must join
        // them, so a second key-down here would be an error.
        ASSERT_EQ(downs.size(), 1u) << k.xdotool << ": one key-down, carrying its character";
        EXPECT_EQ(downs[0].key, k.key) << k.xdotool;
        EXPECT_EQ(downs[0].character, k.character) << k.xdotool;
        EXPECT_EQ(downs[0].shift, k.shift) << k.xdotool;
        EXPECT_EQ(downs[0].window, id) << k.xdotool;
    }

    // xdotool counts from the window's top-left corner, so its y of 20 is row 99 counted from the
    // bottom. The wait is for the release, by which time the press has been collected too.
    ASSERT_EQ(X11({"xdotool", "mousemove", "--window", window, "10", "20", "click", "1"}), 0);
    const std::vector<InputEvent> clicks = Collect([](const std::vector<InputEvent>& got) {
        return std::any_of(got.begin(), got.end(), [](const InputEvent& e) { return e.type == EventType::ButtonUp; });
    });
    const auto down = std::find_if(clicks.begin(), clicks.end(),
                                   [](const InputEvent& e) { return e.type == EventType::ButtonDown; });
    ASSERT_NE(down, clicks.end());
    EXPECT_EQ(down->button, 1);
    EXPECT_EQ(down->x, 10);
    EXPECT_EQ(down->y, 120 - 1 - 20) << "window-relative, y up";

    // Four quadrants, so that a flip on either axis shows; then a blue
    // present damaged in one small rectangle only.
    platform::graphics::Surface pels(160, 120, 0);
    // Row 0 is the bottom one. The lower half is 0xFF0000 on the left and 0xFF0080 on the right,
    // the upper half 0x00FF00 and 0x00FF80.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            pels.pels[static_cast<size_t>(y * 160 + x)] = (y < 60 ? 0x00FF0000 : 0x0000FF00) | (x < 80 ? 0x00 : 0x80);
    ASSERT_TRUE(display_->Present(id, pels, pels.Bounds()));
    const platform::graphics::Surface blue(160, 120, 0x000000FF);
    // The whole surface is blue but only the 10 x 10 bottom-right corner is named as changed, so
    // blue anywhere else means the rectangle was ignored.
    ASSERT_TRUE(display_->Present(id, blue, platform::graphics::Rect{150, 0, 160, 10}));
    Collect([](const std::vector<InputEvent>&) { return false; }, 300ms);  // let exposes settle

    std::string why;
    const std::optional<Picture> screen = Screenshot(&why);
    ASSERT_TRUE(screen) << why;
    const Picture shown = Crop(*screen, 100, 1024 - 320, 160, 120);
    ASSERT_EQ(shown.width, 160);
    ASSERT_EQ(shown.height, 120);
    for (int row = 0; row < 120; ++row)
        for (int x = 0; x < 160; ++x) {
            const int y = 119 - row;  // the screenshot's top row is the window's top
            // For example, (155, 5) must be blue, while (155, 15) keeps 0xFF0080 from the first
            // present.
            const uint32_t expected = x >= 150 && y < 10 ? 0x000000FF : pels.pels[static_cast<size_t>(y * 160 + x)];
            ASSERT_EQ(shown.At(x, row), expected) << "window pel " << x << "," << y;
        }

    // A dialog takes the native input focus when shown, even without a window
    // manager; a popup menu shown and activated over it leaves the focus there.
    std::string error;
    const WindowId dialog = display_->CreateWindow(
        {.kind = WindowKind::Dialog, .bounds = {300, 300, 400, 380}, .title = "dialog", .owner = id}, &error);
    ASSERT_NE(dialog, 0u) << error;
    ASSERT_TRUE(display_->Show(dialog, true));
    const WindowId popup =
        display_->CreateWindow({.kind = WindowKind::PopupMenu, .bounds = {320, 250, 380, 310}, .title = ""}, &error);
    ASSERT_NE(popup, 0u) << error;
    ASSERT_TRUE(display_->Show(popup, true));
    ASSERT_TRUE(display_->Activate(popup));
    // Leaves time for a focus change to take effect, so that a popup which did take the focus
    // would be caught.
    Collect([](const std::vector<InputEvent>&) { return false; }, 300ms);
    std::string focus;
    ASSERT_EQ(X11({"xdotool", "getwindowfocus"}, &focus), 0);
    EXPECT_EQ(focus, std::to_string(NativeWindowOf(*display_, dialog)));
}

TEST_F(SdlDisplayTest, WakeFromAnotherThreadEndsTheWait) {
    ShowFrame({0, 0, 50, 50}, "wake");
    while (display_->Poll()) {
    }
    // Runs until a wait passes with nothing to report. An event left over from showing the window
    // would end the wait below without any wake.
    while (display_->Wait(100ms))
        while (display_->Poll()) {
        }
    // The delay makes it likely that the main thread is already waiting when the wake comes.
    std::thread waker([&] {
        std::this_thread::sleep_for(50ms);
        display_->Wake();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(display_->Wait(60s));
    // Well under the 60 s limit, so a wait that merely ran out cannot pass for a wake.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    // The checks above are EXPECTs, so a failure still gets here; destroying a thread that was not
    // joined would end the program.
    waker.join();

    // Queued before the wait starts, so the wait has to notice an event that is already there.
    display_->Inject({.type = EventType::Close, .window = 1});
    EXPECT_TRUE(display_->Wait(60s));
    const std::optional<InputEvent> injected = display_->Poll();
    ASSERT_TRUE(injected);
    EXPECT_EQ(injected->type, EventType::Close);
}

TEST(SdlDisplayWithoutServer, OpeningFailsWithTheReason) {
    unsetenv("DISPLAY");
    // Names the driver so that SDL cannot choose another one that needs no X server.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    EXPECT_EQ(OpenSdlDisplay(&error), nullptr);
    EXPECT_NE(error.find("cannot open the display"), std::string::npos) << error;
}

// An image shared with the server smaller than the window puts what it is
// given in pieces of its own size, rows flipped, and nothing outside it.
TEST_F(SdlDisplayTest, ASharedImagePutsAnAreaLargerThanItselfInPieces) {
    const platform::graphics::Rect bounds{100, 200, 260, 320};
    ShowFrame(bounds, "pieces");
    SDL_Window* window = nullptr;
    // Finds SDL's own window by its title, trying ids from 1 because SDL gives 0 to no window.
    for (Uint32 sdl = 1; sdl < 64 && window == nullptr; ++sdl)
        if (SDL_Window* w = SDL_GetWindowFromID(sdl); w != nullptr && std::string(SDL_GetWindowTitle(w)) == "pieces")
            window = w;
    ASSERT_NE(window, nullptr);
    const std::unique_ptr<SharedImage> image = SharedImage::Open(window, 50, 40);
    ASSERT_NE(image, nullptr) << "Xvfb offers shared memory";
    Collect([](const std::vector<InputEvent>&) { return false; }, 300ms);  // the show's own pels first

    platform::graphics::Surface pels(160, 120, 0);
    // Each pel holds its own position, x in red and y in green, so a piece put in the wrong place
    // or upside down shows. The pel at (10, 20) is 0x000A1455.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) pels.pels[static_cast<size_t>(y * 160 + x)] = uint32_t(x) << 16 | uint32_t(y) << 8 | 0x55;
    // 145 x 106 pels, a multiple of the 50 x 40 image in neither direction: it takes at least
    // three columns, the last 45 wide, and three rows, the last 26 high.
    const platform::graphics::Rect area{5, 7, 150, 113};
    ASSERT_TRUE(image->Put(window, pels, area));

    std::string why;
    const std::optional<Picture> screen = Screenshot(&why);
    ASSERT_TRUE(screen) << why;
    const Picture shown = Crop(*screen, 100, 1024 - 320, 160, 120);
    for (int row = 0; row < 120; ++row)
        for (int x = 0; x < 160; ++x) {
            const int y = 119 - row;
            const bool inside = x >= area.left && x < area.right && y >= area.bottom && y < area.top;
            // Outside the area the window must still be white. The right and top edges are
            // exclusive: x 149 is inside, 150 is not.
            const uint32_t expected = inside ? pels.pels[static_cast<size_t>(y * 160 + x)] : 0x00FFFFFFu;
            ASSERT_EQ(shown.At(x, row), expected) << "window pel " << x << "," << y;
        }
}

// An 8-bit server: the window is made, but neither shared memory nor SDL's
// window surface takes its pels. Each window says so once; a main window that
// cannot be shown ends the program instead of leaving it running unseen.
TEST(SdlDisplayUnshown, ReportedOnceAndTheProgramEndsWithoutItsMainWindow) {
    std::string why;
    const std::unique_ptr<Xvfb> server = Xvfb::Start(&why, 640, 480, 8);
    if (!server) KELVO_NO_REAL_DISPLAY("no X server to test the sdl display in: " << why);
    server->Export();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::unique_ptr<Display> display = OpenSdlDisplay(&why);
    ASSERT_NE(display, nullptr) << why;
    std::string error;
    // A dialog, because failing to show a main window would end the test program itself.
    const WindowId dialog =
        display->CreateWindow({.kind = WindowKind::Dialog, .bounds = {10, 10, 110, 90}, .title = "About"}, &error);
    ASSERT_NE(dialog, 0u) << error;
    const platform::graphics::Surface pels(100, 80, 0x00336699);
    // Capturing starts before the show, since the message may already be written there; the two
    // presents after it must not add another.
    testing::internal::CaptureStderr();
    display->Show(dialog, true);
    EXPECT_FALSE(display->Present(dialog, pels, pels.Bounds()));
    EXPECT_FALSE(display->Present(dialog, pels, pels.Bounds()));
    const std::string said = testing::internal::GetCapturedStderr();
    const size_t first = said.find("cannot show the window \"About\": ");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("cannot show the window", first + 1), std::string::npos) << "said once: " << said;
    // The child process below opens a display of its own on the same server, so this one is closed
    // first.
    display.reset();

    // The block runs in a child process that must exit with 1 from within Show. If Show returns,
    // or no display or window could be made, the child reaches _Exit(0) and the check fails.
    EXPECT_EXIT(
        {
            std::unique_ptr<Display> d = OpenSdlDisplay(nullptr);
            const WindowId frame =
                d != nullptr ? d->CreateWindow({.kind = WindowKind::Frame, .bounds = {10, 10, 210, 160}, .title = "KELVO"},
                                               nullptr)
                             : 0;
            if (frame != 0) d->Show(frame, true);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "cannot show the window \"KELVO\": .*nothing of the program can be shown");
}

}  // namespace
}  // namespace kelvo::test
