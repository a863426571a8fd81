// Painting and scrolling, checked by the client's pels: where a paint puts
// the picture, and that every scroll leaves the client exactly as a full
// repaint would.
#include "tests/viewer/viewer_fixture.h"

namespace kelvo::test {
namespace {

// Tests built on this show a picture through the real Open dialog, scroll it, and compare what is
// on screen with a fresh paint. The scroll positions are read back from the bars, so a test checks
// both the number a bar holds and the pels that go with it.
class ViewTest : public ViewerTest {
protected:
    // Starts with the picture shown in a client of the given size.
    void Show(int width, int height, LONG clientCx, LONG clientCy) {
        dir_.Write("PICTURE.GIF", PictureFile(width, height));
        Start();
        // Enter answers the About dialog that Start leaves in front.
        Press(VK_NEWLINE);
        // The size is set before any scrolling, because a resize takes both positions back to 0.
        SetClientSize(clientCx, clientCy);
        OpenFile("PICTURE.GIF");
        // The path in the title shows that decoding has ended; until then the title reads
        // "Working..." and scroll requests move nothing.
        ASSERT_EQ(Title(), "KELVO - " + dir_.PathUnderC("PICTURE.GIF"));
    }

    // A scroll request as the scroll bar sends it.
    void Scroll(USHORT msg, USHORT command, SHORT position = 0) {
        // The first parameter names the bar; the second carries the position in its low half and
        // the command in its high half. The position matters for slider requests, so line and page
        // steps leave it at 0.
        WinPostMsg(client_, msg, MPFROMSHORT(msg == WM_VSCROLL ? FID_VERTSCROLL : FID_HORZSCROLL),
                   MPFROM2SHORT(position, command));
        // The message is only queued by the post, so positions and pels may be read only after
        // this wait.
        automation::WaitIdle();
    }

    SHORT VPos() const { return automation::ScrollBar(vscroll_).position; }
    SHORT HPos() const { return automation::ScrollBar(hscroll_).position; }

    // The client's pels now equal those of a full repaint.
    void ExpectAsRepainted(const char* step) {
        // The snapshot has to come first: Repainted invalidates the whole client and would paint
        // over whatever the scroll left wrong. It also means that the next step starts from a full
        // paint.
        const auto now = Client();
        const auto full = Repainted();
        EXPECT_EQ(now.pels, full.pels) << "after " << step;
    }
};

// Sizes are in pels. The positions are slider positions, with vpos counted from the top of the
// picture downwards; a 0 sends no request.
struct PaintCase {
    const char* name;
    LONG clientCx, clientCy;
    int width, height;
    SHORT hpos, vpos;
};

// Found by googletest through the argument's namespace, so a failure prints the case's name
// instead of its bytes.
void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class PaintTest : public ViewTest, public ::testing::WithParamInterface<PaintCase> {};

// A client pel (x, y) shows the master pel (x - P0.x + hpos, y - P0.y - vpos),
// with P0 = (cx, client height - picture height - cy); all else is background.
TEST_P(PaintTest, ClientPelsAreWhereThePaintPutsThem) {
    const PaintCase& c = GetParam();
    Show(c.width, c.height, c.clientCx, c.clientCy);
    if (c.hpos) Scroll(WM_HSCROLL, SB_SLIDERPOSITION, c.hpos);
    if (c.vpos) Scroll(WM_VSCROLL, SB_SLIDERPOSITION, c.vpos);
    const auto pels = Repainted();
    // A picture smaller than the client is centred, and the division drops the odd pel. A client
    // 641 wide with a picture 320 wide gives 321 / 2 = 160 on the left and 161 on the right.
    const LONG cx = c.width >= c.clientCx ? 0 : (c.clientCx - c.width) / 2;
    const LONG cy = c.height >= c.clientCy ? 0 : (c.clientCy - c.height) / 2;
    // Rows count from the bottom, so y0 is negative for a picture taller than the client: 200 -
    // 480 - 0 = -280 puts its top row at the client's top.
    const LONG x0 = cx, y0 = c.clientCy - c.height - cy;
    for (LONG y = 0; y < c.clientCy; ++y) {
        for (LONG x = 0; x < c.clientCx; ++x) {
            // The signs differ because hpos grows rightwards with x, while vpos grows downwards
            // against y. With y0 = -280 and vpos = 50, the client's top row 199 gives my = 199 +
            // 280 - 50 = 429.
            const LONG mx = x - x0 + c.hpos, my = y - y0 - c.vpos;
            const bool inside = mx >= 0 && mx < c.width && my >= 0 && my < c.height &&
                                x < x0 + c.width && y < y0 + c.height;
            // PicturePel counts rows from the top, hence the flip: my = 429 in a picture 480 high
            // is row 50, the row that vpos = 50 should bring to the top.
            const uint32_t expected = inside ? PicturePel(mx, c.height - 1 - my) : BackgroundPel();
            ASSERT_EQ(PelAt(pels, x, y), expected) << "client pel " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, PaintTest,
                         ::testing::Values(PaintCase{"Centred", 640, 480, 320, 200, 0, 0},
                                           PaintCase{"OddLeftoverGoesRightAndBottom", 641, 481, 320, 200, 0, 0},
                                           PaintCase{"ScrolledBothWays", 300, 200, 640, 480, 100, 50},
                                           PaintCase{"CentredOneWayScrolledTheOther", 300, 480, 640, 200, 20, 0},
                                           PaintCase{"ExactlyTheClient", 320, 200, 320, 200, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewTest, BeforeAnyFileOnlyTheEraseColourShows) {
    Start();
    Press(VK_NEWLINE);
    const auto pels = Repainted();
    for (uint32_t pel : pels.pels) ASSERT_EQ(pel, 0xFFFFFFu);
}

TEST_F(ViewTest, TheWorkedScrollExampleStepByStep) {
    Show(640, 480, 300, 200);
    EXPECT_TRUE(automation::IsEnabled(vscroll_));
    EXPECT_TRUE(automation::IsEnabled(hscroll_));
    // The last position is the picture's size less the client's: 480 - 200 = 280 here and 640 -
    // 300 = 340 across.
    EXPECT_EQ(automation::ScrollBar(vscroll_).last, 280);
    EXPECT_EQ(automation::ScrollBar(hscroll_).last, 340);
    Scroll(WM_HSCROLL, SB_SLIDERPOSITION, 100);
    Scroll(WM_VSCROLL, SB_SLIDERPOSITION, 50);

    WinSetFocus(HWND_DESKTOP, client_);
    Press(VK_DOWN);
    EXPECT_EQ(VPos(), 51);
    ExpectAsRepainted("line down");
    // A page is 10 lines, whatever the client's height: 51 becomes 41.
    Press(VK_PAGEUP);
    EXPECT_EQ(VPos(), 41);
    ExpectAsRepainted("page up");
    Scroll(WM_VSCROLL, SB_SLIDERPOSITION, 0);
    EXPECT_EQ(VPos(), 0);
    ExpectAsRepainted("slider to 0");
    Scroll(WM_VSCROLL, SB_SLIDERPOSITION, 280);
    EXPECT_EQ(VPos(), 280);
    ExpectAsRepainted("slider to 280");
    Press(VK_RIGHT);
    EXPECT_EQ(HPos(), 101);
    ExpectAsRepainted("line right");
    Scroll(WM_HSCROLL, SB_PAGELEFT);
    EXPECT_EQ(HPos(), 91);
    ExpectAsRepainted("page left");
    // Two scrolls, one on each axis, run before a single comparison, so the second starts from
    // pels that the first has moved.
    Press(VK_LEFT);
    Press(VK_UP);
    EXPECT_EQ(HPos(), 90);
    EXPECT_EQ(VPos(), 279);
    ExpectAsRepainted("left and up");
}

TEST_F(ViewTest, StepsStopAtTheEndsAndEndAndHomeDoNothing) {
    Show(640, 480, 300, 200);
    WinSetFocus(HWND_DESKTOP, client_);
    Press(VK_UP);
    EXPECT_EQ(VPos(), 0);
    // Position 4 is less than a page from the top, so the page up must stop at 0 and not reach -6;
    // likewise 276 + 10 below must stop at 280.
    Scroll(WM_VSCROLL, SB_SLIDERPOSITION, 4);
    Press(VK_PAGEUP);
    EXPECT_EQ(VPos(), 0);
    Scroll(WM_VSCROLL, SB_SLIDERPOSITION, 276);
    Press(VK_PAGEDOWN);
    EXPECT_EQ(VPos(), 280);
    Press(VK_DOWN);
    EXPECT_EQ(VPos(), 280);
    const auto before = Client();
    Press(VK_END);
    Press(VK_HOME);
    EXPECT_EQ(VPos(), 280);
    EXPECT_EQ(Client().pels, before.pels);
    ExpectAsRepainted("the ends");
}

TEST_F(ViewTest, TheSliderMovesTheViewOnlyWhenReleased) {
    Show(640, 480, 300, 200);
    const auto before = Client();
    const RECTL bar = automation::DesktopRect(vscroll_);
    const LONG x = (bar.xRight - bar.xLeft) / 2, h = bar.yTop - bar.yBottom;
    // The slider sits at the top of the trough, below the arrow.
    const LONG arrow = bar.xRight - bar.xLeft;
    // Window points count from the lower-left corner, so h is the top of the bar, and this point
    // lies 3 pels below an arrow taken to be as high as the bar is wide.
    ASSERT_TRUE(automation::MouseDown(vscroll_, {x, h - arrow - 3}));
    ASSERT_TRUE(automation::MouseMove(vscroll_, {x, h / 2}));
    automation::WaitIdle();
    EXPECT_EQ(Client().pels, before.pels);
    ASSERT_TRUE(automation::MouseUp(vscroll_, {x, h / 2}));
    automation::WaitIdle();
    EXPECT_GT(VPos(), 0);
    ExpectAsRepainted("slider release");
}

// A notch of the wheel is three clicks on an arrow: down and up over the
// picture, across with Shift or a sideways wheel, and over either bar along
// that bar; nothing while a dialog holds the frame.
TEST_F(ViewTest, TheWheelScrollsThreeLinesANotchAsTheArrowsDo) {
    Show(640, 480, 300, 200);
    using Place = std::pair<SHORT, SHORT>;
    const auto at = [&] { return Place(HPos(), VPos()); };
    const auto wheel = [&](HWND over, int up, int right, bool shift = false) {
        ASSERT_TRUE(automation::Wheel(over, automation::Centre(over), up, right, {.shift = shift}));
        automation::WaitIdle();
    };
    // Negative notches turn the wheel towards the user: 2 notches of 3 lines move the view down 6.
    wheel(client_, -2, 0);
    EXPECT_EQ(at(), Place(0, 6));
    wheel(client_, 1, 0);
    EXPECT_EQ(at(), Place(0, 3));
    wheel(client_, -1, 0, true);
    EXPECT_EQ(at(), Place(3, 3));
    wheel(client_, 0, 2);
    EXPECT_EQ(at(), Place(9, 3));
    wheel(hscroll_, -1, 0);
    EXPECT_EQ(at(), Place(12, 3));
    wheel(vscroll_, -1, 0);
    EXPECT_EQ(at(), Place(12, 6));
    // Five notches up ask for 15 lines from position 6, so this also checks the stop at 0.
    wheel(client_, 5, 0);
    EXPECT_EQ(at(), Place(12, 0));
    ExpectAsRepainted("the wheel");

    ChooseFromFileMenu(U'o');
    ASSERT_NE(Front(), 0u) << "no Open dialog";
    wheel(client_, -1, 0);
    EXPECT_EQ(at(), Place(12, 0)) << "the disabled frame scrolled";
}

TEST_F(ViewTest, ResizingAndMaximisingReturnToTheTopLeft) {
    Show(640, 480, 300, 200);
    Scroll(WM_HSCROLL, SB_SLIDERPOSITION, 100);
    Scroll(WM_VSCROLL, SB_SLIDERPOSITION, 50);
    SetClientSize(400, 300);
    EXPECT_EQ(VPos(), 0);
    EXPECT_EQ(HPos(), 0);
    EXPECT_EQ(automation::ScrollBar(vscroll_).last, 180);
    // Scrolled again, since the resize has already set the position to 0 and the check after
    // maximising would otherwise prove nothing.
    Scroll(WM_VSCROLL, SB_SLIDERPOSITION, 50);
    ASSERT_TRUE(automation::MaximiseNative(frame_));
    automation::WaitIdle();
    EXPECT_EQ(VPos(), 0);
    const RECTL c = automation::DesktopRect(client_);
    // The maximised size depends on the screen, so the bar is expected to be disabled only if the
    // whole height of 480 fits.
    if (c.yTop - c.yBottom >= 480) {
        EXPECT_FALSE(automation::IsEnabled(vscroll_));
    }
    ExpectAsRepainted("maximise");
}

TEST_F(ViewTest, ScrollRequestsDuringDecodingMoveNothing) {
    dir_.Write("FIRST.GIF", PictureFile(640, 480));
    // The false leaves out the trailer, which makes the decoder stop and report the end of the
    // file.
    dir_.Write("SECOND.GIF", PictureFile(640, 480, false));
    Start();
    Press(VK_NEWLINE);
    SetClientSize(300, 200);
    OpenFile("FIRST.GIF");
    OpenFile("SECOND.GIF");
    // The decoder waits on its end-of-file report: still decoding.
    ASSERT_EQ(Title(), "KELVO - Working...");
    // The bar still has a range to move in, so the zeros below come from the requests being
    // ignored, not from a lack of room.
    EXPECT_EQ(automation::ScrollBar(vscroll_).last, 280);
    Scroll(WM_VSCROLL, SB_LINEDOWN);
    Scroll(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(VPos(), 0);
    EXPECT_EQ(HPos(), 0);
    // Enter answers the report, which lets the decoder finish and the title take the new path.
    Press(VK_NEWLINE);
    EXPECT_EQ(Title(), "KELVO - " + dir_.PathUnderC("SECOND.GIF"));
}

}  // namespace
}  // namespace kelvo::test
