// window-demo: a standard frame with a menu, both scroll bars and a painted
// client in a real window (the sdl display), to see the window system at
// work. The client shows a grid of coloured squares that the scroll bars, the
// arrow and page keys move; F3 or Exit ends it. With `--snapshot FILE.png` it
// runs on the headless display instead and writes what the frame shows.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform.h"
#include "platform/host/automation.h"
#include "platform/host/module.h"

namespace {

constexpr USHORT kResources = 1;
// The picture is kCell * kCells = 1600 pels on a side, so every offset into it fits a SHORT.
constexpr LONG kCell = 40;
constexpr LONG kCells = 40;  // a square picture of kCells by kCells cells

// Pels of the picture hidden left of and above the client. SetRanges, Scroll and the Home command
// write them, and painting reads them.
SHORT sOffsetX;
SHORT sOffsetY;

// The resources the frame is built from. The tables are static because they point at one another
// and main hands on the module's address, so they must outlive this call.
const MODULEDEF& DemoModule() {
    static const MENUITEMDEF items[] = {
        {0, MIS_TEXT | MIS_SUBMENU, 0, 100, "~File"},  {1, MIS_TEXT, MIA_DISABLED, 101, "~Open..."},
        {1, MIS_SEPARATOR, 0, 102, nullptr},           {1, MIS_TEXT, 0, 103, "E~xit\tF3"},
        {0, MIS_TEXT | MIS_SUBMENU, 0, 200, "~View"},  {1, MIS_TEXT, 0, 201, "~Home"},
    };
    static const MENUDEF menu{850, sizeof items / sizeof items[0], items};
    // F3 carries the same id, 103, as the Exit item, so key and menu both end in one WM_COMMAND
    // case.
    static const ACCEL keys[] = {{AF_VIRTUALKEY, VK_F3, 103}};
    static const ACCELTABLEDEF accel{850, 1, keys};
    static const RESOURCEDEF resources[] = {
        {RT_MENU, kResources, &menu, sizeof menu},
        {RT_ACCELTABLE, kResources, &accel, sizeof accel},
    };
    static const MODULEDEF module{"DEMO", 2, resources, 0, nullptr};
    return module;
}

// Red grows with the column and green with the row, while blue alternates between 60 and 220 like
// a chessboard. Column 10, row 5 gives 63, 31 and 220, that is 0x3F1FDC.
LONG CellColour(LONG column, LONG row) {
    const LONG r = (column * 255) / kCells;
    const LONG g = (row * 255) / kCells;
    const LONG b = ((column + row) % 2) * 160 + 60;
    return (r << 16) | (g << 8) | b;
}

// Fits the offsets and both scroll bars to the client's present size. With a client 600 wide the
// largest offset is 1600 - 600 = 1000, so an offset of 1200 drops to 1000. A client larger than
// the picture gives a negative maximum, which becomes 0. It doesn't repaint.
void SetRanges(HWND client) {
    RECTL rect{};
    WinQueryWindowRect(client, &rect);
    const HWND frame = WinQueryWindow(client, QW_PARENT, FALSE);
    const LONG maxX = kCell * kCells - rect.xRight;
    const LONG maxY = kCell * kCells - rect.yTop;
    if (sOffsetX > maxX) sOffsetX = (SHORT)(maxX < 0 ? 0 : maxX);
    if (sOffsetY > maxY) sOffsetY = (SHORT)(maxY < 0 ? 0 : maxY);
    WinSendMsg(WinWindowFromID(frame, FID_HORZSCROLL), SBM_SETSCROLLBAR, MPFROMSHORT(sOffsetX),
               MPFROM2SHORT(0, maxX < 0 ? 0 : maxX));
    WinSendMsg(WinWindowFromID(frame, FID_VERTSCROLL), SBM_SETSCROLLBAR, MPFROMSHORT(sOffsetY),
               MPFROM2SHORT(0, maxY < 0 ? 0 : maxY));
}

// Applies one scroll request to the offset of one axis. The limit is read back from the bar, so
// SetRanges must have set it for the current size. At offset 900 with a page of 600 and a limit of
// 1000, a page down asks for 1500 and stops at 1000.
void Scroll(HWND client, SHORT* offset, USHORT command, SHORT position, SHORT page, USHORT scrollBar) {
    SHORT next = *offset;
    switch (command) {
    case SB_LINEUP: next = (SHORT)(next - 8); break;
    case SB_LINEDOWN: next = (SHORT)(next + 8); break;
    case SB_PAGEUP: next = (SHORT)(next - page); break;
    case SB_PAGEDOWN: next = (SHORT)(next + page); break;
    // Acting on the track request as well makes the picture follow the slider while it is dragged.
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: next = position; break;
    default: return;
    }
    const HWND bar = WinWindowFromID(WinQueryWindow(client, QW_PARENT, FALSE), scrollBar);
    const MRESULT range = WinSendMsg(bar, SBM_QUERYRANGE, 0, 0);
    const SHORT last = (SHORT)SHORT2FROMMR(range);
    if (next > last) next = last;
    if (next < 0) next = 0;
    // A request that changes nothing, such as a step beyond either end, causes no repaint.
    if (next == *offset) return;
    *offset = next;
    WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(next), 0);
    WinInvalidateRect(client, nullptr, FALSE);
}

MRESULT DemoProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    RECTL rect{};
    switch (msg) {
    case WM_CREATE: return 0;
    // Only the ranges are set here; the class style CS_SIZEREDRAW has the whole client repainted.
    case WM_SIZE: SetRanges(hwnd); return 0;
    case WM_PAINT: {
        const HPS hps = WinBeginPaint(hwnd, 0, &rect);
        // Replaces the update rectangle with the whole client, because the cells are placed from
        // the client's top edge.
        WinQueryWindowRect(hwnd, &rect);
        for (LONG row = 0; row < kCells; ++row) {
            for (LONG column = 0; column < kCells; ++column) {
                // Row 0 at the top of the picture, the view starting at the offsets.
                RECTL cell{column * kCell - sOffsetX, rect.yTop - (row + 1) * kCell + sOffsetY, 0, 0};
                cell.xRight = cell.xLeft + kCell;
                cell.yTop = cell.yBottom + kCell;
                if (cell.xRight < 0 || cell.xLeft > rect.xRight || cell.yTop < 0 || cell.yBottom > rect.yTop) continue;
                WinFillRect(hps, &cell, CellColour(column, row));
            }
        }
        WinEndPaint(hps);
        return 0;
    }
    // In mp2 the high word is the request and the low word the slider position; a page is the full
    // client width.
    case WM_HSCROLL:
        WinQueryWindowRect(hwnd, &rect);
        Scroll(hwnd, &sOffsetX, SHORT2FROMMP(mp2), (SHORT)SHORT1FROMMP(mp2), (SHORT)rect.xRight, FID_HORZSCROLL);
        return 0;
    case WM_VSCROLL:
        WinQueryWindowRect(hwnd, &rect);
        Scroll(hwnd, &sOffsetY, SHORT2FROMMP(mp2), (SHORT)SHORT1FROMMP(mp2), (SHORT)rect.yTop, FID_VERTSCROLL);
        return 0;
    case WM_CHAR: {
        const HWND frame = WinQueryWindow(hwnd, QW_PARENT, FALSE);
        switch (SHORT2FROMMP(mp2)) {
        case VK_UP:
        case VK_DOWN:
        case VK_PAGEUP:
        // The bar answers the key with a scroll request of its own, which comes back to this
        // procedure.
        case VK_PAGEDOWN: return WinSendMsg(WinWindowFromID(frame, FID_VERTSCROLL), WM_CHAR, mp1, mp2);
        case VK_LEFT:
        case VK_RIGHT: return WinSendMsg(WinWindowFromID(frame, FID_HORZSCROLL), WM_CHAR, mp1, mp2);
        default: return 0;
        }
    }
    case WM_COMMAND:
        // WM_QUIT makes WinGetMsg return FALSE, which ends the loop in main.
        if (SHORT1FROMMP(mp1) == 103) WinPostMsg(hwnd, WM_QUIT, 0, 0);
        if (SHORT1FROMMP(mp1) == 201) {
            sOffsetX = sOffsetY = 0;
            SetRanges(hwnd);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool snapshot = argc == 3 && std::strcmp(argv[1], "--snapshot") == 0;
    if (argc != 1 && !snapshot) {
        std::fprintf(stderr, "usage: window-demo [--snapshot FILE.png]\n");
        return 2;
    }
    // The display has to be chosen before WinInitialize starts the window system.
    if (snapshot) platform::automation::UseHeadlessDisplay();
    platform::host::SetProgramModule(&DemoModule());
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "DEMO", DemoProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                  FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ACCELTABLE;
    HWND client = 0;
    // kResources must match the ids in DemoModule, as the frame loads its menu and accelerator
    // table by it.
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "DEMO", "Window demo", 0, 0, kResources, &client);
    int status = frame == 0 ? 1 : 0;
    if (frame != 0 && snapshot) {
        // Stands in for the message loop, so that the frame has been painted before its pels are
        // taken.
        platform::automation::RunUntilIdle();
        const auto pels = platform::automation::SnapshotWindow(frame);
        std::string error;
        if (!pels || !platform::automation::WritePng(*pels, argv[2], &error)) {
            std::fprintf(stderr, "window-demo: %s\n", error.c_str());
            status = 1;
        }
    } else if (frame != 0) {
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    }
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return status;
}
