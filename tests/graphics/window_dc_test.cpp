// Window device contexts on a fake target: drawing lands in the window's part
// of the surface, clipped to the window, its visible parts and the paint clip,
// and each change is reported.
#include <memory>

#include "fixture.h"

namespace kelvo::test {
namespace {

constexpr uint32_t kScreen = 0x202020;

class WindowDcTest : public GraphicsTest {
protected:
    // A 40 x 30 window at (5, 10) on a 60 x 50 surface.
    WindowDcTest() : target(std::make_shared<FakeTarget>(60, 50, Rect{5, 10, 45, 40}, kScreen)) {
        hdc = platform::graphics::OpenWindowDC(hab, target);
        hps = GpiCreatePS(hab, hdc, nullptr, PU_PELS | GPIA_ASSOC);
    }

    uint32_t SurfaceAt(int32_t x, int32_t y) const { return target->surface.At(x, y); }

    // Pels of the surface equal to `pel`, as the rectangle they span (empty
    // when none), with a check that they fill it.
    Rect SpanOf(uint32_t pel) const {
        Rect span;
        int64_t count = 0;
        for (int32_t y = 0; y < target->surface.height; ++y)
            for (int32_t x = 0; x < target->surface.width; ++x)
                if (SurfaceAt(x, y) == pel) {
                    span = platform::graphics::Union(span, Rect{x, y, x + 1, y + 1});
                    ++count;
                }
        EXPECT_EQ(count, span.Width() * span.Height()) << "not a rectangle";
        return span;
    }

    std::shared_ptr<FakeTarget> target;
    HDC hdc = 0;
    HPS hps = 0;
};

TEST_F(WindowDcTest, EraseAndFillStayInsideTheWindowAndReportTheChange) {
    ASSERT_NE(hps, 0u);
    EXPECT_TRUE(GpiErase(hps));
    EXPECT_EQ(SpanOf(CLR_WHITE), (Rect{5, 10, 45, 40}));

    RECTL rect{-10, 20, 100, 25};  // window coordinates, past both sides
    EXPECT_TRUE(WinFillRect(hps, &rect, 0x00FF00));
    EXPECT_EQ(SpanOf(0x00FF00), (Rect{5, 30, 45, 35}));
    EXPECT_EQ(target->damaged, (std::vector<Rect>{{5, 10, 45, 40}, {5, 30, 45, 35}}));

    RECTL outside{50, 50, 60, 60};
    EXPECT_TRUE(WinFillRect(hps, &outside, 0x0000FF));
    EXPECT_EQ(target->damaged.size(), 2u);  // nothing changed, nothing reported
}

TEST_F(WindowDcTest, DrawingKeepsToTheVisibleParts) {
    // The window less a child in its middle.
    target->visible = {{5, 10, 45, 20}, {5, 30, 45, 40}, {5, 20, 15, 30}, {35, 20, 45, 30}};
    EXPECT_TRUE(GpiErase(hps));
    EXPECT_EQ(SurfaceAt(20, 25), kScreen);
    EXPECT_EQ(SurfaceAt(10, 25), CLR_WHITE);
    EXPECT_EQ(SurfaceAt(20, 15), CLR_WHITE);
    EXPECT_EQ(target->damaged, (std::vector<Rect>{{5, 10, 45, 40}}));  // one notice, all parts
}

TEST_F(WindowDcTest, PaintClipNarrowsDrawingUntilCleared) {
    ASSERT_TRUE(platform::graphics::SetPaintClip(hps, {30, 0, 50, 10}));
    EXPECT_TRUE(GpiErase(hps));
    EXPECT_EQ(SpanOf(CLR_WHITE), (Rect{35, 10, 45, 20}));
    ASSERT_TRUE(platform::graphics::ClearPaintClip(hps));
    EXPECT_TRUE(GpiErase(hps));
    EXPECT_EQ(SpanOf(CLR_WHITE), (Rect{5, 10, 45, 40}));
    EXPECT_FALSE(platform::graphics::SetPaintClip(hdc, {0, 0, 1, 1}));
}

// WM_PAINT with a 40 x 30 client and a 20 x 10 picture: erase, fill with the
// background colour, then the blit one pel wider and higher than the picture
// (centred: cx 10, cy 10, so points (10, 10), (31, 21), source (0, 0)).
TEST_F(WindowDcTest, APaintShowsThePictureCentredOnTheBackground) {
    const MemorySpace master = OpenMemory(hdc);
    CreateFilled(master, 20, 10, 0xFF0000);
    ASSERT_TRUE(platform::graphics::SetPaintClip(hps, {0, 0, 40, 30}));

    EXPECT_TRUE(GpiErase(hps));
    RECTL client{0, 0, 40, 30};
    EXPECT_TRUE(WinFillRect(hps, &client, 0x0000FF));
    POINTL points[3] = {{10, 10}, {31, 21}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(hps, master.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    ASSERT_TRUE(platform::graphics::ClearPaintClip(hps));

    EXPECT_EQ(SpanOf(0xFF0000), (Rect{15, 20, 35, 30}));  // window (10, 10) is surface (15, 20)
    EXPECT_EQ(SurfaceAt(35, 25), 0x0000FFu);               // the extra column keeps the background
    EXPECT_EQ(SurfaceAt(20, 30), 0x0000FFu);               // and so does the extra row
    EXPECT_EQ(target->damaged.back(), (Rect{15, 20, 35, 30}));
}

// A 100 x 100 picture scrolled 60 pels right: points (0, -70), (101, 31),
// source (60, 0), so client pel (x, y) shows master pel (x + 60, y + 70) and
// the client's top-right pel shows the master's top-right one.
TEST_F(WindowDcTest, ABlitOfALargerPictureIsClippedToTheWindow) {
    const MemorySpace master = OpenMemory(hdc);
    CreateFilled(master, 100, 100, 0x00FF00);
    RECTL corner{99, 99, 100, 100};
    ASSERT_TRUE(WinFillRect(master.hps, &corner, 0xFF00FF));

    POINTL points[3] = {{0, -70}, {101, 31}, {60, 0}};
    EXPECT_EQ(GpiBitBlt(hps, master.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(SpanOf(0xFF00FF), (Rect{44, 39, 45, 40}));
    EXPECT_EQ(SurfaceAt(43, 39), 0x00FF00u);
    EXPECT_EQ(SurfaceAt(5, 10), 0x00FF00u);
    for (const auto& [x, y] : {std::pair{4, 20}, std::pair{45, 20}, std::pair{20, 9}, std::pair{20, 40}})
        EXPECT_EQ(SurfaceAt(x, y), kScreen) << x << "," << y;
    EXPECT_EQ(target->damaged, (std::vector<Rect>{{5, 10, 45, 40}}));
}

TEST_F(WindowDcTest, WindowSpacesRefuseBitmapsAndAnswerLikeMemoryOnes) {
    const MemorySpace space = OpenMemory(hdc);
    const HBITMAP hbm = CreateBitmap(hps, 4, 4);
    ASSERT_NE(hbm, 0u);
    EXPECT_EQ(GpiSetBitmap(hps, hbm), HBM_ERROR);
    EXPECT_EQ(WinGetLastError(hab), PMERR_INCOMPATIBLE_BITMAP);
    EXPECT_EQ(GpiSetBitmap(hps, 0), 0u);
    EXPECT_EQ(GpiSetBitmap(space.hps, hbm), 0u);

    LONG window[9], memory[9];
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_COLORS, 9, window));
    ASSERT_TRUE(DevQueryCaps(space.hdc, CAPS_COLORS, 9, memory));
    EXPECT_EQ(std::vector<LONG>(window, window + 9), std::vector<LONG>(memory, memory + 9));
    // The window space is no blit source.
    POINTL points[3] = {{0, 0}, {4, 4}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(space.hps, hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
}

TEST_F(WindowDcTest, AGoneWindowDrawsNothingAndItsContextClosesWithIt) {
    target->gone = true;
    EXPECT_FALSE(GpiErase(hps));
    target->gone = false;

    EXPECT_FALSE(DevCloseDC(hdc));  // a window DC goes with its window
    EXPECT_TRUE(platform::graphics::CloseWindowDC(hdc));
    EXPECT_FALSE(platform::graphics::CloseWindowDC(hdc));
    EXPECT_FALSE(GpiErase(hps));
    EXPECT_EQ(SpanOf(CLR_WHITE), Rect{});
    EXPECT_TRUE(target->damaged.empty());
    EXPECT_EQ(platform::graphics::DeviceOfPS(hps), hdc);
    EXPECT_TRUE(GpiDestroyPS(hps));
    EXPECT_EQ(platform::graphics::DeviceOfPS(hps), 0u);
    EXPECT_EQ(platform::graphics::OpenWindowDC(hab, nullptr), 0u);
    EXPECT_EQ(platform::graphics::OpenWindowDC(0, target), 0u);
    EXPECT_EQ(platform::host::QueryGraphicsCounts().deviceContexts, 0u);
}

}  // namespace
}  // namespace kelvo::test
