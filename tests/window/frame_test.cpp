// The standard frame window: what exists when the client hears WM_CREATE,
// the layout of its parts, its native window, what it passes to the client,
// and a snapshot showing every part.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "display_fixture.h"
#include "window/control.h"

namespace kelvo::test {
namespace {

namespace look = platform::window::look;

// Builds standard frame windows on a Desktop fixture and checks them at creation, at rest, while
// messages pass and as a picture. ProbeProc notes in the shared record behind atCreate() what the
// client can find while WM_CREATE is being handled, and the first test holds that against the
// handles known after creation. The later tests send messages to the frame and read the client's
// share from TheLog, or take a snapshot and collect the colours under each part. Rectangles have
// their origin at the bottom left, and their right and top edges lie just outside.
struct AtCreate {
    bool returned = false;  // WinCreateStdWindow had returned
    HWND parent = 0, menu = 0, vert = 0, horz = 0;
    USHORT id = 0;
};

// A window procedure has no argument for test data, so the record is a function-local static that
// ProbeProc fills and the test reads. Nothing resets it: a second test using ProbeProc would start
// with the handles of the first.
AtCreate& atCreate() {
    static AtCreate instance;
    return instance;
}

MRESULT ProbeProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        AtCreate& a = atCreate();
        // The parts are looked up from inside WM_CREATE, by id under the parent. A part that did
        // not exist yet would leave 0 here, which the test tells from a handle.
        a.parent = WinQueryWindow(hwnd, QW_PARENT, FALSE);
        a.menu = WinWindowFromID(a.parent, FID_MENU);
        a.vert = WinWindowFromID(a.parent, FID_VERTSCROLL);
        a.horz = WinWindowFromID(a.parent, FID_HORZSCROLL);
        a.id = static_cast<PCREATESTRUCT>(PVOIDFROMMP(mp2))->id;
    }
    return PaintingProc(hwnd, msg, mp1, mp2);
}

// Turns origin and size into edges in the parent's coordinates: x 10 with cx 20 gives 10 to 30.
// For a part of the frame these are also the coordinates of a snapshot of the frame.
RECTL PosOf(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

TEST(StdWindow, TheClientIsCreatedInsideWithEveryPartReachable) {
    Desktop d;
    ASSERT_TRUE(WinRegisterClass(d.hab, "PROBE", ProbeProc, CS_SIZEREDRAW, 0));
    ULONG flags = 0xCCFF;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "PROBE", nullptr, 0, 0, kResources,
                                          &client);
    atCreate().returned = true;
    ASSERT_NE(frame, 0u);
    const AtCreate& a = atCreate();
    EXPECT_EQ(a.parent, frame);
    EXPECT_EQ(a.id, FID_CLIENT);
    EXPECT_NE(a.menu, 0u);
    EXPECT_NE(a.vert, 0u);
    EXPECT_NE(a.horz, 0u);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindow(a.menu, QW_OWNER, FALSE), frame);

    // Menu across the top, vertical bar at the right, horizontal at the
    // bottom, the client in the rest.
    RECTL f{};
    // A window's own rectangle starts at 0,0, so f.xRight and f.yTop are the frame's width and
    // height and compare directly with the parts' edges.
    WinQueryWindowRect(frame, &f);
    const RECTL menu = PosOf(a.menu), vert = PosOf(a.vert), horz = PosOf(a.horz), c = PosOf(client);
    EXPECT_EQ(std::tuple(menu.xLeft, menu.xRight, menu.yTop), std::tuple(0, f.xRight, f.yTop));
    EXPECT_EQ(menu.yTop - menu.yBottom, look::MenuBarHeight());
    EXPECT_EQ(std::tuple(vert.xRight, vert.yTop, vert.xRight - vert.xLeft),
              std::tuple(f.xRight, menu.yBottom, look::kScrollBarThickness));
    EXPECT_EQ(std::tuple(horz.xLeft, horz.yBottom, horz.xRight), std::tuple(0, 0, vert.xLeft));
    // Each edge of the client is taken from the neighbouring part, so a gap or an overlap of one
    // pel fails.
    EXPECT_EQ(std::tuple(c.xLeft, c.yBottom, c.xRight, c.yTop), std::tuple(0, horz.yTop, vert.xLeft, menu.yBottom));

    // FCF_SHELLPOSITION: on the desktop and of a useful size.
    const RECTL onDesktop = automation::DesktopRect(frame);
    RECTL desktop{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    EXPECT_GE(onDesktop.xLeft, 0);
    EXPECT_GE(onDesktop.yBottom, 0);
    EXPECT_LE(onDesktop.xRight, desktop.xRight);
    EXPECT_LE(onDesktop.yTop, desktop.yTop);
    EXPECT_GE(f.xRight, 320);
    EXPECT_GE(f.yTop, 240);

    // Shown: active, the client has the focus, the native window has the
    // icon and follows the title.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP, FALSE), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP, FALSE), client);
    EXPECT_TRUE(automation::HasNativeIcon(frame));
    // The frame was created without a title, so the native window can have this text only by
    // following the later change.
    WinSetWindowText(frame, "KELVO - NONE");
    EXPECT_EQ(automation::NativeTitle(frame), "KELVO - NONE");
}

TEST(StdWindow, AMissingResourceFailsAndLeavesNoWindow) {
    Desktop d;
    // Counted after the Desktop is up, so windows it may own are in the baseline and an equal
    // count later means that nothing of the failed frame is left.
    const size_t before = platform::host::QueryWindowCounts().windows;
    ULONG flags = FCF_MENU | FCF_VERTSCROLL;
    // Starts as a nonzero value so that the 0 expected below must have been written by the failing
    // call.
    HWND client = 99;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kPaintingClass, "", 0, 0, kResources + 1, &client),
              0u);
    EXPECT_EQ(client, 0u);
    EXPECT_EQ(platform::host::QueryWindowCounts().windows, before);
    // A client class that does not exist takes the frame down again.
    flags = FCF_VERTSCROLL;
    // Without FCF_MENU and with the usual resource id, the unknown class is what makes this call
    // fail.
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "NOSUCHCLASS", "", 0, 0, kResources, &client), 0u);
    EXPECT_EQ(platform::host::QueryWindowCounts().windows, before);
}

TEST(Frame, PassesTheClientWhatItActsOn) {
    Desktop d;
    HWND client = 0;
    const HWND frame = MakeStdFrame(&client);
    ASSERT_NE(frame, 0u);
    for (const USHORT msg : {WM_COMMAND, WM_INITMENU, WM_VSCROLL, WM_HSCROLL, WM_CONTROL, WM_HELP, WM_MINMAXFRAME,
                             WM_CHAR}) {
        // The send is synchronous, so the log can be read straight afterwards. The message number
        // doubles as mp1, which ties the logged entry to this round of the loop.
        WinSendMsg(frame, msg, MPFROMSHORT(msg), MPFROMSHORT(7));
        const std::vector<Seen> all = TheLog().All();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().hwnd, client) << msg;
        EXPECT_EQ(all.back().msg, msg);
        EXPECT_EQ(all.back().mp1, MPFROMSHORT(msg));
    }
    // Closing reaches WM_QUIT through the client's default processing.
    WinPostMsg(frame, WM_CLOSE, 0, 0);
    // WinGetMsg returns FALSE for WM_QUIT, so leaving the loop is itself part of the check;
    // without a quit the test would wait here.
    QMSG qmsg;
    while (WinGetMsg(d.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(d.hab, &qmsg);
    EXPECT_EQ(MessagesOf(client, {WM_CLOSE}).size(), 1u);
}

// The colours a rectangle of the snapshot holds.
std::set<uint32_t> ColoursIn(const platform::host::BitmapPels& pels, const RECTL& r) {
    std::set<uint32_t> colours;
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
        // Rows are stored bottom first: in a snapshot 300 pels wide, x 5 and y 2 is element 605.
        // The rectangle has to lie inside the snapshot, as nothing is clipped here.
        for (LONG x = r.xLeft; x < r.xRight; ++x) colours.insert(pels.pels[static_cast<size_t>(y * pels.width + x)]);
    }
    return colours;
}

TEST(Frame, ASnapshotShowsTheMenuTheScrollBarsAndThePaintedClient) {
    Desktop d;
    HWND client = 0;
    const HWND frame = MakeStdFrame(&client);
    WinSendMsg(WinWindowFromID(frame, FID_VERTSCROLL), SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 100));
    // Painting arrives through the queue, so it has to run dry before the snapshot is taken.
    automation::RunUntilIdle();
    const auto pels = automation::SnapshotWindow(frame);
    ASSERT_TRUE(pels);
    const HWND parts[] = {WinWindowFromID(frame, FID_MENU), WinWindowFromID(frame, FID_VERTSCROLL),
                          WinWindowFromID(frame, FID_HORZSCROLL)};

    // The whole set is compared, so a single pel of another colour inside the client fails.
    EXPECT_EQ(ColoursIn(*pels, PosOf(client)), (std::set<uint32_t>{kClientColour}));
    for (const HWND part : parts) {
        const std::set<uint32_t> colours = ColoursIn(*pels, PosOf(part));
        EXPECT_FALSE(colours.count(kClientColour)) << "the client's colour in a control";
        EXPECT_GE(colours.size(), 2u) << "a control drawn as one flat colour";
        // Something dark: menu text, scroll bar arrows or edges.
        EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [](uint32_t c) {
            return ((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80;
        }));
    }
    std::string error;
    EXPECT_TRUE(automation::WritePng(*pels, ::testing::TempDir() + "frame.png", &error)) << error;
}

}  // namespace
}  // namespace kelvo::test
