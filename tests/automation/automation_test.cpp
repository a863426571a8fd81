// The automation API against a small program of its own: started on its own
// window thread, waited for until it and its worker thread are idle, read
// through its windows, driven by keys and clicks, resized, snapshotted and
// ended through its accelerator.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform.h"
#include "platform/host/automation.h"
#include "platform/host/module.h"
#include "support/pointer_file.h"

namespace kelvo::test {
namespace {

namespace automation = platform::automation;

constexpr LONG kColour = 0x00208040;

const MODULEDEF& MiniModule() {
    static const MENUITEMDEF items[] = {
        {0, MIS_TEXT | MIS_SUBMENU, 0, 400, "~File"}, {1, MIS_TEXT, MIA_DISABLED, 401, "~Open..."},
        {0, MIS_TEXT | MIS_SUBMENU, 0, 200, "E~xit"}, {1, MIS_TEXT, 0, 201, "E~xit\tF3"},
    };
    static const MENUDEF menu{850, 4, items};
    static const ACCEL keys[] = {{AF_VIRTUALKEY, VK_F3, 201}};
    static const ACCELTABLEDEF accel{850, 1, keys};
    // An 8 by 8 icon, black (AND 0) but for its transparent top half.
    static const std::vector<uint8_t> icon =
        PointerFile(8, 8, [](int, int y) { return PointerPel{.andBit = y >= 4}; });
    static const RESOURCEDEF resources[] = {
        {RT_MENU, 1, &menu, sizeof menu},
        {RT_ACCELTABLE, 1, &accel, sizeof accel},
        {RT_POINTER, 1, icon.data(), static_cast<ULONG>(icon.size())},
    };
    static const MODULEDEF module{"MINI", 3, resources, 0, nullptr};
    return module;
}

// The worker: parked on its semaphore until a click clears it, then busy for
// a while before it reports back and parks again.
ULONG gTrigger;
HWND gClient;

void Worker(void*) {
    for (int round = 1;; ++round) {
        DosSemWait(&gTrigger, -1);
        volatile unsigned long sum = 0;
        for (unsigned long i = 0; i < 30'000'000ul; ++i) sum = sum + i;
        DosSemSet(&gTrigger);
        WinPostMsg(gClient, WM_USER, MPFROMSHORT(round), 0);
    }
}

MRESULT MiniProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        RECTL update{};
        const HPS hps = WinBeginPaint(hwnd, 0, &update);
        WinFillRect(hps, &update, kColour);
        WinEndPaint(hps);
        return 0;
    }
    case WM_BUTTON1DOWN:
        DosSemClear(&gTrigger);
        return 0;
    case WM_USER:
        WinSetWindowText(hwnd, ("round " + std::to_string(SHORT1FROMMP(mp1))).c_str());
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == 201) WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

int MiniMain(int, char**) {
    platform::host::SetProgramModule(&MiniModule());
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "MINI", MiniProc, CS_SIZEREDRAW, 0);
    ULONG flags = 0xCCFF;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "MINI", "Mini", 0, 0, 1, &gClient);
    DosSemSet(&gTrigger);
    static USHORT stack[2048];
    _beginthread(Worker, stack, sizeof stack, nullptr);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 42;
}

// A case that leaves its program running ends it, so that the next case can
// start one.
class Automation : public testing::Test {
protected:
    void TearDown() override {
        if (automation::HasExited() || automation::MainFrame() == 0) return;
        WinPostMsg(automation::MainFrame(), WM_QUIT, 0, 0);
        EXPECT_EQ(automation::WaitForExit(), 42);
    }
};

TEST_F(Automation, FindsReadsAndWaitsForTheProgramAndItsThreads) {
    ASSERT_TRUE(automation::StartProgram(MiniMain));
    EXPECT_FALSE(automation::StartProgram(MiniMain)) << "one at a time";
    automation::WaitIdle();

    const HWND frame = automation::MainFrame();
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(automation::NativeTitle(frame), "Mini");
    automation::WindowQuery byClass;
    byClass.className = "MINI";
    const HWND client = automation::FindWindow(byClass);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(automation::WindowId(client), FID_CLIENT);
    EXPECT_EQ(automation::FocusWindow(), client);
    EXPECT_EQ(automation::ActiveWindow(), frame);

    automation::WindowQuery menuQuery;
    menuQuery.id = FID_MENU;
    menuQuery.parent = frame;
    const HWND menu = automation::FindWindow(menuQuery);
    EXPECT_EQ(automation::ClassName(menu), "#MENU");
    EXPECT_EQ(automation::MenuItemAttributes(menu, 401, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(automation::MenuItemAttributes(menu, 201, MIA_DISABLED), 0);

    const HWND vert = WinWindowFromID(frame, FID_VERTSCROLL);
    WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(3), MPFROM2SHORT(0, 9));
    const automation::ScrollBarState bar = automation::ScrollBar(vert);
    EXPECT_EQ(std::tuple(bar.position, bar.first, bar.last), std::tuple(3, 0, 9));

    // A click sets the worker going; idle means it has finished its round and
    // the window thread has shown the result.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(automation::Click(client, automation::Centre(client)));
        automation::WaitIdle();
        EXPECT_EQ(automation::WindowText(client), "round " + std::to_string(round));
    }

    const auto pels = automation::SnapshotWindow(client);
    ASSERT_TRUE(pels);
    RECTL rect{};
    WinQueryWindowRect(client, &rect);
    EXPECT_EQ(std::tuple(pels->width, pels->height), std::tuple(rect.xRight, rect.yTop));
    EXPECT_EQ(std::count(pels->pels.begin(), pels->pels.end(), static_cast<uint32_t>(kColour)),
              static_cast<std::ptrdiff_t>(pels->pels.size()));
}

TEST_F(Automation, ResizesAndEndsTheProgramThroughItsAccelerator) {
    ASSERT_TRUE(automation::StartProgram(MiniMain));
    automation::WaitIdle();
    const HWND frame = automation::MainFrame();
    ASSERT_TRUE(automation::ResizeNative(frame, 400, 300));
    automation::WaitIdle();
    const RECTL r = automation::DesktopRect(frame);
    EXPECT_EQ(std::tuple(r.xRight - r.xLeft, r.yTop - r.yBottom), std::tuple(400, 300));

    EXPECT_FALSE(automation::HasExited());
    automation::PressKey(VK_F3);
    EXPECT_EQ(automation::WaitForExit(), 42);
    automation::WaitIdle();
}

}  // namespace
}  // namespace kelvo::test
