// The window system on the sdl display in a private Xvfb: a standard frame
// becomes a native window whose title the X server reports, a key sent with
// xdotool arrives at the client as WM_CHAR, the screen shows the pels the
// client painted, and a post from another thread wakes the loop blocked in
// SDL's event wait. Run by hand it is skipped, saying why, where no X server
// can be started.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <cstdlib>
#include <memory>
#include <thread>

#include "display/display.h"
#include "display/sdl.h"
#include "display_fixture.h"
#include "support-x11/screen.h"
#include "support-x11/real_display.h"
#include "support/run_tool.h"
#include "window/queue.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace kelvo::test {
namespace {

using namespace std::chrono_literals;

uint64_t XWindowOf(HWND top) {
    auto windows = platform::window::Windows().Lock();
    const platform::window::Window* w = windows.Find(top);
    if (w == nullptr || w->topLevel == nullptr) return 0;
    return platform::display::NativeWindowOf(*platform::display::Current(), w->topLevel->native.load());
}

// Dispatches what arrives until `done` holds or `limit` has passed.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        automation::RunUntilIdle();
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// A private Xvfb, the sdl display on it, and a standard frame with a
// painting client. The server serves every case of the process: the platform
// opens its display once, on the server of the first case, and keeps it.
class SdlFrame : public testing::Test {
protected:
    static void TearDownTestSuite() { Server().reset(); }

    void SetUp() override {
        std::string why;
        if (!Server()) Server() = kelvo::test::Xvfb::Start(&why);
        if (!Server()) KELVO_NO_REAL_DISPLAY("no X server to run native windows in: " << why);
        Server()->Export();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        platform::host::SetProgramModule(&TestModule());
        ASSERT_TRUE(WinRegisterClass(hab, kPaintingClass, PaintingProc, CS_SIZEREDRAW, 0));
        frame = MakeStdFrame(&client);
        ASSERT_NE(frame, 0u);
    }
    void TearDown() override {
        if (frame != 0) WinDestroyWindow(frame);
        if (hmq != 0) WinDestroyMsgQueue(hmq);
        if (hab != 0) WinTerminate(hab);
        platform::host::SetProgramModule(nullptr);
    }

    static std::unique_ptr<kelvo::test::Xvfb>& Server() {
        static std::unique_ptr<kelvo::test::Xvfb> server;
        return server;
    }

    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0;
    HWND client = 0;
};

TEST_F(SdlFrame, TitleKeysPelsAndWakeInARealXServer) {
    if (const std::string missing = kelvo::test::MissingTool({"xdotool"}); !missing.empty())
        KELVO_NO_REAL_DISPLAY(missing);
    ASSERT_EQ(platform::display::Current()->Kind(), platform::host::DisplayKind::Sdl);
    WinSetWindowText(frame, "KELVO - NONE");
    automation::RunUntilIdle();

    const std::string xid = std::to_string(XWindowOf(frame));
    std::string name;
    ASSERT_EQ(kelvo::test::RunX11Tool({"xdotool", "getwindowname", xid}, &name), 0);
    EXPECT_EQ(name, "KELVO - NONE");

    ASSERT_EQ(kelvo::test::RunX11Tool({"xdotool", "windowfocus", "--sync", xid}), 0);
    ASSERT_EQ(kelvo::test::RunX11Tool({"xdotool", "key", "Next"}), 0);
    const auto pageDown = [&] {
        for (const Seen& s : TheLog().All()) {
            if (s.hwnd == client && s.msg == WM_CHAR && SHORT2FROMMP(s.mp2) == VK_PAGEDOWN &&
                (SHORT1FROMMP(s.mp1) & KC_KEYUP) == 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(PumpUntil(pageDown)) << "Page Down never reached the client";

    // A post from another thread ends the loop's wait in SDL's event queue.
    const auto queue = platform::window::FindQueue(hmq);
    std::thread poster([&] {
        while (!queue->IsWaiting()) std::this_thread::yield();
        WinPostMsg(client, WM_USER + 7, 0, 0);
    });
    QMSG qmsg;
    do {
        ASSERT_TRUE(WinGetMsg(hab, &qmsg, 0, 0, 0));
        WinDispatchMsg(hab, &qmsg);
    } while (qmsg.msg != WM_USER + 7);
    poster.join();

    PumpUntil([] { return false; }, 300ms);  // let the exposes of the mapped window settle
    std::string why;
    const std::optional<kelvo::test::Picture> screen = kelvo::test::Screenshot(&why);
    ASSERT_TRUE(screen) << why;
    const RECTL c = automation::DesktopRect(client);
    RECTL desktop{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    const kelvo::test::Picture shown = kelvo::test::Crop(*screen, c.xLeft, desktop.yTop - c.yTop,
                                                         c.xRight - c.xLeft, c.yTop - c.yBottom);
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) wrong += shown.At(x, y) != static_cast<uint32_t>(kClientColour);
    }
    EXPECT_EQ(wrong, 0) << "client pels that are not the painted colour";
}

// Taken posts, and the window the client makes and destroys now and then, so
// that SDL's wake goes to windows that come and go.
std::atomic<int> gTaken{0};
HWND gPassing = 0;

MRESULT CountingProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_USER + 1) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const int n = gTaken.load() + 1;
    if (n % 10 == 0) {
        if (gPassing != 0) {
            WinDestroyWindow(gPassing);
            gPassing = 0;
        } else {
            gPassing = WinCreateWindow(HWND_DESKTOP, kPaintingClass, "passing", WS_VISIBLE, 10, 10, 40, 30, 0,
                                       HWND_TOP, 0, nullptr, nullptr);
        }
    }
    gTaken.store(n);
    return 0;
}

// The loop sleeps in SDL's endless wait; each post from another thread, made
// at a random moment of the loop's way into that wait, must end it at once.
TEST_F(SdlFrame, EveryPostFromAnotherThreadEndsTheEndlessWait) {
    ASSERT_TRUE(WinRegisterClass(hab, "COUNTING", CountingProc, 0, 0));
    const HWND counter = WinCreateWindow(frame, "COUNTING", "", 0, 0, 0, 1, 1, frame, HWND_TOP, 99, nullptr, nullptr);
    ASSERT_NE(counter, 0u);
    automation::RunUntilIdle();

    constexpr int kPosts = 300;
    std::thread poster([&] {
        std::minstd_rand random(7);
        for (int i = 0; i < kPosts; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
            WinPostMsg(counter, WM_USER + 1, 0, 0);
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (gTaken.load() <= i) {
                if (std::chrono::steady_clock::now() > deadline) {
                    // The loop sleeps on with a post in its queue: nothing will end it.
                    std::fprintf(stderr, "post %d was not taken within 10 s: its wake was lost\n", i + 1);
                    std::_Exit(1);
                }
                std::this_thread::yield();
            }
        }
        WinPostMsg(counter, WM_QUIT, 0, 0);
    });
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    poster.join();
    EXPECT_EQ(gTaken.load(), kPosts);

    if (gPassing != 0) WinDestroyWindow(gPassing);
}

}  // namespace
}  // namespace kelvo::test
