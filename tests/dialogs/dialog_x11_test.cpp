// One dialog with every control kind on the sdl display in a private Xvfb:
// the screen shows exactly the pels the platform drew for it (the same
// drawing as on the headless display), and Enter typed with xdotool reaches
// its list through the native focus and presses the default button. Run by
// hand it is skipped, saying why, where no X server can be started.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "dialog_fixture.h"
#include "display/display.h"
#include "support-x11/real_display.h"
#include "support-x11/screen.h"
#include "support/run_tool.h"
#include "window/control.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace kelvo::test {
namespace {

using namespace std::chrono_literals;

// The pels the platform drew for a top-level window, top row first.
std::optional<Picture> DrawnPels(HWND top) {
    std::shared_ptr<platform::window::TopLevel> t;
    {
        auto windows = platform::window::Windows().Lock();
        const platform::window::Window* w = windows.Find(top);
        if (w == nullptr || w->topLevel == nullptr) return std::nullopt;
        t = w->topLevel;
    }
    std::lock_guard lock(t->mutex);
    Picture p{t->surface.width, t->surface.height, {}};
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) p.pels.push_back(t->surface.At(x, y));
    }
    return p;
}

TEST(DialogOnScreen, ShowsWhatWasDrawnAndTakesRealKeys) {
    std::string why;
    const auto server = Xvfb::Start(&why);
    if (!server) KELVO_NO_REAL_DISPLAY("no X server to run native windows in: " << why);
    if (const std::string missing = MissingTool({"xdotool", "import"}); !missing.empty())
        KELVO_NO_REAL_DISPLAY(missing);
    server->Export();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    platform::host::SetProgramModule(&TestModule());

    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "DLGOWNER", ClientProc, CS_SIZEREDRAW, 0));
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_SHELLPOSITION;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "DLGOWNER", "Owner", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    ASSERT_EQ(platform::display::Current()->Kind(), platform::host::DisplayKind::Sdl);

    // The dialog runs modally on this thread (the sdl display's); a helper
    // watches the screen and types.
    int wrong = -1;
    size_t facePels = 0;
    size_t allPels = 0;
    std::string failure;
    std::thread helper([&] {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        HWND dialog = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            dialog = Find("#FRAME", kAllKinds);
            if (dialog != 0 && automation::IsShowing(dialog) && automation::FocusWindow() != 0) break;
            std::this_thread::sleep_for(10ms);
        }
        if (dialog == 0) {
            failure = "the dialog never appeared";
            return;
        }
        RECTL desktop{};
        WinQueryWindowRect(HWND_DESKTOP, &desktop);
        const RECTL d = automation::DesktopRect(dialog);
        // Polled: the dialog is drawn, and reaches the screen, some time after it is shown.
        while (std::chrono::steady_clock::now() < deadline && (wrong != 0 || facePels <= allPels / 2)) {
            std::this_thread::sleep_for(50ms);
            const auto drawn = DrawnPels(dialog);
            const auto screen = Screenshot(&failure);
            if (!drawn || !screen) continue;
            const Picture shown = Crop(*screen, d.xLeft, desktop.yTop - d.yTop,
                                                                 d.xRight - d.xLeft, d.yTop - d.yBottom);
            if (shown.width != drawn->width || shown.height != drawn->height) continue;
            wrong = 0;
            facePels = 0;
            allPels = shown.pels.size();
            for (size_t i = 0; i < shown.pels.size(); ++i) {
                wrong += shown.pels[i] != drawn->pels[i];
                facePels += drawn->pels[i] == platform::window::look::kFace;
            }
        }
        RunX11Tool({"xdotool", "key", "Return"});
    });
    const USHORT result = WinDlgBox(HWND_DESKTOP, client, TestDlgProc, 0, kAllKinds, nullptr);
    helper.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(wrong, 0) << "pels on the screen that differ from those drawn";
    EXPECT_GT(facePels, allPels / 2) << "the dialog was not drawn";
    EXPECT_EQ(result, 7) << "Enter did not press the default button";

    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    platform::host::SetProgramModule(nullptr);
}

}  // namespace
}  // namespace kelvo::test
