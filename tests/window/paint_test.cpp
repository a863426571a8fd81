// Painting on the headless display: WM_PAINT only once nothing is posted,
// WinBeginPaint with the window's own presentation space, drawing outside
// WM_PAINT, blits clipped to the window, and window scrolling.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "window/paint.h"

namespace kelvo::test {
namespace {

// The window's lower left corner is at (100, 100) on the desktop, while the tests draw and read
// pels relative to the window, from (0, 0).
HWND MakeTopLevel(LONG cx, LONG cy, PCSZ windowClass = kClass) {
    return WinCreateWindow(HWND_DESKTOP, windowClass, "", WS_VISIBLE, 100, 100, static_cast<SHORT>(cx),
                           static_cast<SHORT>(cy), 0, HWND_TOP, 0, nullptr, nullptr);
}

// A window of its own with a presentation space on its device context.
struct OwnSpace {
    // PU_PELS makes drawing coordinates window pels, and GPIA_ASSOC ties the space to the window
    // at once. Declare an OwnSpace after the Desktop: locals go in reverse order, so the space is
    // destroyed while the connection still exists.
    explicit OwnSpace(HAB hab, HWND window) : hwnd(window) {
        SIZEL size{0, 0};
        hps = GpiCreatePS(hab, WinOpenWindowDC(hwnd), &size, PU_PELS | GPIA_ASSOC);
        EXPECT_NE(hps, 0u);
    }
    // The device context is not closed here: one from WinOpenWindowDC belongs to the window and
    // goes with it.
    ~OwnSpace() { GpiDestroyPS(hps); }
    HWND hwnd;
    HPS hps = 0;
};

TEST(Paint, ComesOnlyOnceNothingIsPostedAndThenNotAgain) {
    Desktop d;
    const HWND w = MakeTopLevel(50, 40);
    WinPostMsg(w, WM_USER, 0, 0);
    WinPostMsg(w, WM_USER + 1, 0, 0);
    QMSG qmsg;
    std::vector<USHORT> got;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WinGetMsg(d.hab, &qmsg, 0, 0, 0));
        got.push_back(qmsg.msg);
        // Dispatching matters for the paint: the window stays invalid until its procedure has
        // handled WM_PAINT, and would be given another one.
        WinDispatchMsg(d.hab, &qmsg);
    }
    EXPECT_EQ(got, (std::vector<USHORT>{WM_USER, WM_USER + 1, WM_PAINT}));
    // Default processing validated it: the next message is the next post.
    WinPostMsg(w, WM_USER + 2, 0, 0);
    ASSERT_TRUE(WinGetMsg(d.hab, &qmsg, 0, 0, 0));
    EXPECT_EQ(qmsg.msg, WM_USER + 2);
}

TEST(Paint, BeginPaintGivesTheOwnSpaceClippedToTheUpdateArea) {
    Desktop d;
    const HWND w = MakeTopLevel(60, 40);
    // Uses up the paint due from creation, so that the update area below is just the part
    // invalidated here.
    automation::RunUntilIdle();
    OwnSpace own(d.hab, w);
    RECTL all{0, 0, 60, 40};

    // Outside WM_PAINT the drawing reaches the display at once.
    ASSERT_TRUE(WinFillRect(own.hps, &all, 0x0000FF));
    EXPECT_EQ(PelAt(w, 30, 20), 0x0000FFu);

    RECTL part{10, 5, 20, 15};
    ASSERT_TRUE(WinInvalidateRect(w, &part, FALSE));
    RECTL update{};
    ASSERT_EQ(WinBeginPaint(w, own.hps, &update), own.hps);
    EXPECT_EQ(std::tuple(update.xLeft, update.yBottom, update.xRight, update.yTop), std::tuple(10, 5, 20, 15));
    ASSERT_TRUE(GpiErase(own.hps));
    // A paint reaches the display whole, at its end: the screen never shows
    // an erase that the paint then draws over.
    EXPECT_EQ(PelAt(w, 10, 5), 0x0000FFu);
    // A new title follows what the paint drew before it.
    ASSERT_TRUE(WinSetWindowText(w, "painted"));
    // The title change pushed out the erase although the paint is still open; the same pel was
    // 0x0000FF a moment ago.
    EXPECT_EQ(PelAt(w, 10, 5), 0xFFFFFFu);
    ASSERT_TRUE(GpiErase(own.hps));
    ASSERT_TRUE(WinEndPaint(own.hps));
    EXPECT_EQ(PelAt(w, 10, 5), 0xFFFFFFu);
    // The update area runs from 10 up to but not including 20, and from 5 up to but not including
    // 15. So (19, 14) is its last pel, while (20, 14) and (9, 5) lie just outside and keep the old
    // colour.
    EXPECT_EQ(PelAt(w, 19, 14), 0xFFFFFFu);
    EXPECT_EQ(PelAt(w, 20, 14), 0x0000FFu);
    EXPECT_EQ(PelAt(w, 9, 5), 0x0000FFu);

    // After the paint the clip is gone again.
    ASSERT_TRUE(WinFillRect(own.hps, &all, 0x00FF00));
    EXPECT_EQ(PelAt(w, 59, 39), 0x00FF00u);

    // Another window's space is refused.
    const HWND other = MakeTopLevel(10, 10);
    EXPECT_EQ(WinBeginPaint(other, own.hps, &update), 0u);
}

TEST(Paint, ASizeChangeInvalidatesTheWholeWindow) {
    Desktop d;
    const HWND w = MakeTopLevel(60, 40, kPaintingClass);
    automation::RunUntilIdle();
    // Desktop registers this class with CS_SIZEREDRAW, so growing from 60 by 40 to 90 by 70
    // invalidates the old area too. Running the queue before WinBeginPaint would let PaintingProc
    // validate it first.
    ASSERT_TRUE(WinSetWindowPos(w, 0, 0, 0, 90, 70, SWP_SIZE));
    OwnSpace own(d.hab, w);
    RECTL update{};
    ASSERT_EQ(WinBeginPaint(w, own.hps, &update), own.hps);
    WinEndPaint(own.hps);
    EXPECT_EQ(std::tuple(update.xLeft, update.yBottom, update.xRight, update.yTop), std::tuple(0, 0, 90, 70));
}

TEST(Paint, BlitFromMemoryStaysInsideTheWindow) {
    Desktop d;
    const HWND top = MakeTopLevel(60, 60);
    const HWND child = WinCreateWindow(top, kClass, "", WS_VISIBLE, 10, 10, 20, 20, 0, HWND_TOP, 1, nullptr, nullptr);
    automation::RunUntilIdle();
    OwnSpace topSpace(d.hab, top);
    RECTL all{0, 0, 60, 60};
    WinFillRect(topSpace.hps, &all, 0x000000);  // the child is clipped out of its parent
    OwnSpace childSpace(d.hab, child);
    RECTL childAll{0, 0, 20, 20};
    // Parent and child are now both black, so any other colour found later came from the blit.
    WinFillRect(childSpace.hps, &childAll, 0x000000);

    SIZEL size{0, 0};
    const HDC memoryDc = DevOpenDC(d.hab, OD_MEMORY, "*", 0, nullptr, 0);
    const HPS memory = GpiCreatePS(d.hab, memoryDc, &size, PU_PELS | GPIA_ASSOC);
    BITMAPINFOHEADER header{12, 40, 40, 1, 24};
    const HBITMAP bitmap = GpiCreateBitmap(memory, &header, 0, nullptr, nullptr);
    GpiSetBitmap(memory, bitmap);
    RECTL source{0, 0, 40, 40};
    WinFillRect(memory, &source, 0xFF0000);
    // Target corners, then the source origin; three points copy without scaling. In the child's
    // coordinates the 40 by 40 square overhangs its 20 by 20 window by 5 at the left and bottom
    // and by 15 at the right and top.
    POINTL points[3] = {{-5, -5}, {35, 35}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(childSpace.hps, memory, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);

    // The child covers 10 to 29 both ways in its parent. The first two pels are its opposite
    // corners, the other three lie one pel outside its left, right and top edges.
    EXPECT_EQ(PelAt(top, 10, 10), 0xFF0000u);
    EXPECT_EQ(PelAt(top, 29, 29), 0xFF0000u);
    EXPECT_EQ(PelAt(top, 9, 10), 0x000000u);
    EXPECT_EQ(PelAt(top, 30, 29), 0x000000u);
    EXPECT_EQ(PelAt(top, 29, 30), 0x000000u);

    // The order matters: a bitmap cannot be deleted while it is set in a space, and the space goes
    // before the device context it is associated with.
    GpiSetBitmap(memory, 0);
    GpiDeleteBitmap(bitmap);
    GpiDestroyPS(memory);
    DevCloseDC(memoryDc);
}

// Every pel of the window tells where it was painted.
uint32_t Pattern(LONG x, LONG y) { return static_cast<uint32_t>(0x400000 | (x << 8) | y); }

TEST(Scroll, MovesThePelsAndReportsTheUncoveredRectangle) {
    constexpr LONG kWidth = 40, kHeight = 30;
    struct Case {
        SHORT dx, dy;
        RECTL uncovered;
    };
    const Case cases[] = {
        {0, 5, {0, 0, 40, 5}},     {0, -5, {0, 25, 40, 30}},  {7, 0, {0, 0, 7, 30}},
        {-7, 0, {33, 0, 40, 30}},  {3, 4, {0, 0, 40, 30}},    {0, 30, {0, 0, 40, 30}},
        {0, -45, {0, 0, 40, 30}},  {-40, 0, {0, 0, 40, 30}},  {-1, 0, {39, 0, 40, 30}},
    };
    Desktop d;
    const HWND w = MakeTopLevel(kWidth, kHeight);
    automation::RunUntilIdle();
    OwnSpace own(d.hab, w);
    for (const Case& c : cases) {
        // Painted afresh for each case, since the scroll before moved the pels. Both coordinates
        // are below 256, so each has a byte of the colour to itself and no two pels look alike.
        for (LONG y = 0; y < kHeight; ++y) {
            for (LONG x = 0; x < kWidth; ++x) {
                RECTL pel{x, y, x + 1, y + 1};
                WinFillRect(own.hps, &pel, static_cast<LONG>(Pattern(x, y)));
            }
        }
        RECTL uncovered{};
        EXPECT_EQ(WinScrollWindow(w, c.dx, c.dy, nullptr, nullptr, 0, &uncovered, 0), RGN_RECT);
        EXPECT_EQ(std::tuple(uncovered.xLeft, uncovered.yBottom, uncovered.xRight, uncovered.yTop),
                  std::tuple(c.uncovered.xLeft, c.uncovered.yBottom, c.uncovered.xRight, c.uncovered.yTop))
            << c.dx << "," << c.dy;
        const auto pels = automation::SnapshotWindow(w);
        ASSERT_TRUE(pels);
        int wrong = 0;
        for (LONG y = 0; y < kHeight; ++y) {
            for (LONG x = 0; x < kWidth; ++x) {
                if (x >= uncovered.xLeft && x < uncovered.xRight && y >= uncovered.yBottom && y < uncovered.yTop)
                    continue;
                // A kept pel came from (x - dx, y - dy). With dx = -7, the pel at x = 0 must show
                // what was painted at x = 7. For (3, 4) and shifts as large as the window, the
                // uncovered rectangle is everything and no pel is compared.
                wrong += pels->pels[static_cast<size_t>(y * kWidth + x)] != Pattern(x - c.dx, y - c.dy);
            }
        }
        EXPECT_EQ(wrong, 0) << c.dx << "," << c.dy;
        // Flags 0: nothing to paint.
        EXPECT_FALSE(platform::window::HasPendingPaint(d.hmq)) << c.dx << "," << c.dy;
    }
    RECTL strip{};
    // With SW_INVALIDATERGN the uncovered strip also joins the update area. The contents move up
    // by 3, which leaves the rows 0 to 2 at the bottom, and WinBeginPaint must report just those.
    WinScrollWindow(w, 0, 3, nullptr, nullptr, 0, &strip, SW_INVALIDATERGN);
    RECTL update{};
    WinBeginPaint(w, own.hps, &update);
    WinEndPaint(own.hps);
    EXPECT_EQ(std::tuple(update.xLeft, update.yBottom, update.xRight, update.yTop), std::tuple(0, 0, 40, 3));
}

}  // namespace
}  // namespace kelvo::test
