// Window tests on the headless display, with the test thread as the window
// thread: a module of test resources (a menu, an accelerator table, an icon),
// a client class that logs what it gets and paints one colour, and helpers
// to read back pels that reached the display.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform.h"
#include "platform/host/automation.h"
#include "platform/host/module.h"
#include "support/pointer_file.h"
#include "window_fixture.h"

namespace kelvo::test {

namespace automation = platform::automation;

inline constexpr USHORT kResources = 7;
inline constexpr LONG kClientColour = 0x00336699;

// A 16 by 16 pointer: the left half black (AND 0), the right half transparent.
inline const std::vector<uint8_t>& TestIcon() {
    static const std::vector<uint8_t> icon =
        PointerFile(16, 16, [](int x, int) { return PointerPel{.andBit = x >= 8}; });
    return icon;
}

inline const MODULEDEF& TestModule() {
    static const MENUITEMDEF items[] = {
        {0, MIS_TEXT | MIS_SUBMENU, 0, 400, "~File"}, {1, MIS_TEXT, 0, 401, "~Open..."},
        {0, MIS_TEXT | MIS_SUBMENU, 0, 200, "E~xit"}, {1, MIS_TEXT, 0, 201, "E~xit\tF3"},
    };
    static const MENUDEF menu{850, 4, items};
    static const ACCEL keys[] = {{AF_VIRTUALKEY, VK_F3, 201}};
    static const ACCELTABLEDEF accel{850, 1, keys};
    static const RESOURCEDEF resources[] = {
        {RT_MENU, kResources, &menu, sizeof menu},
        {RT_ACCELTABLE, kResources, &accel, sizeof accel},
        {RT_POINTER, kResources, TestIcon().data(), static_cast<ULONG>(TestIcon().size())},
    };
    static const MODULEDEF module{"TEST", 3, resources, 0, nullptr};
    return module;
}

inline constexpr const char* kPaintingClass = "PAINTING";

// Logs like LoggingProc; paints kClientColour over its update area.
inline MRESULT PaintingProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        TheLog().Add(Seen{hwnd, msg, mp1, mp2, std::this_thread::get_id()});
        RECTL update{};
        const HPS hps = WinBeginPaint(hwnd, 0, &update);
        WinFillRect(hps, &update, kClientColour);
        WinEndPaint(hps);
        return 0;
    }
    return LoggingProc(hwnd, msg, mp1, mp2);
}

// The headless display, a connection and the test module.
struct Desktop : Connection {
    Desktop() {
        platform::host::SetProgramModule(&TestModule());
        EXPECT_TRUE(WinRegisterClass(hab, kPaintingClass, PaintingProc, CS_SIZEREDRAW, 0));
    }
    ~Desktop() { platform::host::SetProgramModule(nullptr); }
};

// The standard frame with every part, the PAINTING client and the test
// resources; shown.
inline HWND MakeStdFrame(HWND* client, ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                                    FCF_MINBUTTON | FCF_MAXBUTTON | FCF_VERTSCROLL |
                                                    FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON |
                                                    FCF_ACCELTABLE) {
    return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kPaintingClass, "Test frame", 0, 0, kResources,
                              client);
}

// A pel of a window as the display shows it, (x, y) window-relative.
inline uint32_t PelAt(HWND hwnd, LONG x, LONG y) {
    const auto pels = automation::SnapshotWindow(hwnd);
    if (!pels || x < 0 || y < 0 || x >= pels->width || y >= pels->height) return 0xFF000000u;
    return pels->pels[static_cast<size_t>(y) * static_cast<size_t>(pels->width) + static_cast<size_t>(x)];
}

inline std::vector<USHORT> MessagesOf(HWND hwnd, std::initializer_list<USHORT> kinds) {
    std::vector<USHORT> out;
    for (USHORT m : TheLog().Messages(hwnd)) {
        if (std::find(kinds.begin(), kinds.end(), m) != kinds.end()) out.push_back(m);
    }
    return out;
}

}  // namespace kelvo::test
