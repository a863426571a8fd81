// A standard frame with menu, accelerator table and both scroll bars, made on
// the test thread over the headless display, and a client that logs what the
// frame passes on to it and forwards the cursor and page keys to the scroll
// bars the way the program does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "menu_fixture.h"
#include "platform.h"
#include "platform/host/automation.h"
#include "platform/host/module.h"

namespace kelvo::test {

namespace automation = platform::automation;

struct Seen {
    USHORT msg;
    MPARAM mp1;
    MPARAM mp2;
};

inline std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// Called for WM_INITMENU, when set.
inline std::function<void(HWND client, USHORT pullDown)>& OnInitMenu() {
    static std::function<void(HWND, USHORT)> handler;
    return handler;
}

inline MRESULT ClientProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_COMMAND:
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_BUTTON1DOWN:
            Log().push_back({msg, mp1, mp2});
            return 0;
        case WM_INITMENU:
            Log().push_back({msg, mp1, mp2});
            if (OnInitMenu()) OnInitMenu()(hwnd, SHORT1FROMMP(mp1));
            return 0;
        case WM_CHAR: {
            Log().push_back({msg, mp1, mp2});
            const HWND frame = WinQueryWindow(hwnd, QW_PARENT, FALSE);
            switch (SHORT2FROMMP(mp2)) {
                case VK_PAGEUP:
                case VK_PAGEDOWN:
                case VK_UP:
                case VK_DOWN:
                    return WinSendMsg(WinWindowFromID(frame, FID_VERTSCROLL), msg, mp1, mp2);
                case VK_LEFT:
                case VK_RIGHT:
                    return WinSendMsg(WinWindowFromID(frame, FID_HORZSCROLL), msg, mp1, mp2);
                default:
                    return 0;
            }
        }
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The messages of one kind the client got, in order.
inline std::vector<Seen> LogOf(USHORT msg) {
    std::vector<Seen> out;
    for (const Seen& s : Log()) {
        if (s.msg == msg) out.push_back(s);
    }
    return out;
}

inline constexpr RESOURCEDEF kResources[] = {
    {RT_MENU, 1, &kMenu, sizeof kMenu},
    {RT_ACCELTABLE, 1, &kAccelTable, sizeof kAccelTable},
};
inline constexpr MODULEDEF kModule = {"CONTROLS", 2, kResources, 0, nullptr};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(automation::UseHeadlessDisplay());
        platform::host::SetProgramModule(&kModule);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_TRUE(WinRegisterClass(hab, "CONTROLTEST", ClientProc, 0, 0));
        ULONG flags = FCF_TITLEBAR | FCF_MENU | FCF_ACCELTABLE | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "CONTROLTEST", "test", 0, 0, 1, &client);
        ASSERT_NE(frame, 0u);
        menu = WinWindowFromID(frame, FID_MENU);
        vertical = WinWindowFromID(frame, FID_VERTSCROLL);
        horizontal = WinWindowFromID(frame, FID_HORZSCROLL);
        ASSERT_NE(menu, 0u);
        WinSetFocus(HWND_DESKTOP, client);
        automation::RunUntilIdle();
        Log().clear();
    }

    void TearDown() override {
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0;
    HWND client = 0;
    HWND menu = 0;
    HWND vertical = 0;
    HWND horizontal = 0;
};

}  // namespace kelvo::test
