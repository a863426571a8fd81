// The frame's scroll bars, driven by mouse input and by keys the client
// forwards: which notifications reach the client, that the bar leaves its
// slider to the owner and never takes the focus, and what a disabled bar
// does (nothing) and shows (no slider).
#include <gtest/gtest.h>

#include "controls/scrollbar_geometry.h"
#include "frame_fixture.h"
#include "window/control.h"

namespace kelvo::test {
namespace {

namespace scrollbar = platform::controls::scrollbar;

class ScrollBarFrame : public FrameTest {
protected:
    void SetUp() override {
        // Has to come first, since the handles used below belong to the base fixture.
        FrameTest::SetUp();
        WinSendMsg(vertical, SBM_SETSCROLLBAR, MPFROMSHORT(140), MPFROM2SHORT(0, 280));
        WinSendMsg(horizontal, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 340));
        // Lets the messages caused by the setup run out before a test begins.
        automation::RunUntilIdle();
    }

    // Built from the bar's live size and state, so a result goes stale once the range, position or
    // size changes. The window rectangle starts at 0, which makes its right and top edges the
    // width and height.
    scrollbar::Layout LayoutOf(HWND bar) {
        RECTL r{};
        WinQueryWindowRect(bar, &r);
        const auto state = automation::ScrollBar(bar);
        return scrollbar::ComputeLayout({bar == vertical, r.xRight, r.yTop, state.first, state.last, state.position});
    }

    // For a part of zero length this gives a point on an edge shared with its neighbour. The
    // trough tests therefore use the vertical bar at 140 of 280, where both trough parts have
    // room.
    static POINTL Centre(const platform::graphics::Rect& r) { return {(r.left + r.right) / 2, (r.bottom + r.top) / 2}; }

    // (command, position) of each notification, checking the message and id.
    std::vector<std::pair<USHORT, SHORT>> Notifications(USHORT msg, USHORT id) {
        std::vector<std::pair<USHORT, SHORT>> out;
        for (const Seen& s : LogOf(msg)) {
            EXPECT_EQ(SHORT1FROMMP(s.mp1), id);
            // The command is in the high half and the position in the low one. The cast restores
            // the sign of positions below 0.
            out.emplace_back(SHORT2FROMMP(s.mp2), static_cast<SHORT>(SHORT1FROMMP(s.mp2)));
        }
        // Empties the whole log, not just this message, so each call reports what has come since
        // the last one. Anything else a test wants from the log must be read before this.
        Log().clear();
        return out;
    }
    std::vector<std::pair<USHORT, SHORT>> Vertical() { return Notifications(WM_VSCROLL, FID_VERTSCROLL); }

    void ClickAt(HWND hwnd, POINTL at) {
        // A failed assertion here only leaves this helper; the calling test carries on.
        ASSERT_TRUE(automation::Click(hwnd, at));
        automation::RunUntilIdle();
    }
};

using List = std::vector<std::pair<USHORT, SHORT>>;

TEST_F(ScrollBarFrame, ArrowsAndTroughOnEitherSideOfTheSliderNotifyTheOwner) {
    // One layout serves all four clicks because the bar does not move its own slider. If it did,
    // the later trough clicks could land on the wrong part.
    const scrollbar::Layout layout = LayoutOf(vertical);
    const struct {
        platform::graphics::Rect part;
        USHORT command;
    } cases[] = {{layout.arrowDec, SB_LINEUP},
                 {layout.arrowInc, SB_LINEDOWN},
                 {layout.troughDec, SB_PAGEUP},
                 {layout.troughInc, SB_PAGEDOWN}};
    for (const auto& c : cases) {
        ClickAt(vertical, Centre(c.part));
        EXPECT_EQ(Vertical(), (List{{c.command, 140}, {SB_ENDSCROLL, 140}})) << c.command;
    }
    // The bar leaves its slider where it was and the focus where it was.
    EXPECT_EQ(automation::ScrollBar(vertical).position, 140);
    EXPECT_EQ(automation::FocusWindow(), client);

    const scrollbar::Layout across = LayoutOf(horizontal);
    ClickAt(horizontal, Centre(across.arrowInc));
    // The position is already 0, the start of the range, and the arrow still notifies. Stopping at
    // the ends is up to the owner.
    ClickAt(horizontal, Centre(across.arrowDec));
    EXPECT_EQ(Notifications(WM_HSCROLL, FID_HORZSCROLL),
              (List{{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}, {SB_LINELEFT, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBarFrame, DraggingTheSliderTracksItsReleasePositionsAndTheOwnerMovesIt) {
    const scrollbar::Layout layout = LayoutOf(vertical);
    const POINTL from = Centre(layout.slider);
    // To the bottom of the trough and beyond: the last position.
    ASSERT_TRUE(automation::Drag(vertical, from, {from.x, layout.arrowInc.bottom - 30}, 3));
    automation::RunUntilIdle();
    const List got = Vertical();
    // Guards the indexing from the end below, where size() - 3 would wrap round on a shorter list.
    ASSERT_GE(got.size(), 3u);
    // Everything before the last two entries must be a track, and each must lie further on than
    // the one before, so a repeated position fails. Writing i + 2 < size() avoids an unsigned
    // subtraction.
    for (size_t i = 0; i + 2 < got.size(); ++i) {
        EXPECT_EQ(got[i].first, SB_SLIDERTRACK);
        if (i > 0) {
            EXPECT_GT(got[i].second, got[i - 1].second);
        }
    }
    EXPECT_EQ(got[got.size() - 3], (std::pair<USHORT, SHORT>{SB_SLIDERTRACK, 280}));
    EXPECT_EQ(got[got.size() - 2], (std::pair<USHORT, SHORT>{SB_SLIDERPOSITION, 280}));
    // SB_ENDSCROLL reports the bar's own position, which stays at 140 until the owner sends
    // SBM_SETPOS.
    EXPECT_EQ(got.back(), (std::pair<USHORT, SHORT>{SB_ENDSCROLL, 140}));
    EXPECT_EQ(automation::ScrollBar(vertical).position, 140);
    EXPECT_EQ(automation::FocusWindow(), client);

    WinSendMsg(vertical, SBM_SETPOS, MPFROMSHORT(280), 0);
    EXPECT_EQ(automation::ScrollBar(vertical).position, 280);
}

TEST_F(ScrollBarFrame, ForwardedKeyDownsNotifyKeyUpsDoNotAndADisabledBarSendsNothing) {
    // The focus is in the client, so these keys reach the bar only because the client forwards
    // them.
    for (const USHORT vk : {VK_UP, VK_DOWN, VK_PAGEUP, VK_PAGEDOWN}) automation::KeyDown(vk);
    automation::RunUntilIdle();
    // Keys give a single notification each, without the SB_ENDSCROLL that follows a mouse click.
    EXPECT_EQ(Vertical(), (List{{SB_LINEUP, 140}, {SB_LINEDOWN, 140}, {SB_PAGEUP, 140}, {SB_PAGEDOWN, 140}}));
    automation::KeyDown(VK_RIGHT);
    automation::RunUntilIdle();
    EXPECT_EQ(Notifications(WM_HSCROLL, FID_HORZSCROLL), (List{{SB_LINERIGHT, 0}}));

    for (const USHORT vk : {VK_UP, VK_DOWN, VK_PAGEUP, VK_PAGEDOWN, VK_RIGHT}) automation::KeyUp(vk);
    automation::RunUntilIdle();
    // Reads the log directly so that nothing is cleared between the two checks.
    EXPECT_TRUE(LogOf(WM_VSCROLL).empty());
    EXPECT_TRUE(LogOf(WM_HSCROLL).empty());

    const MPARAM down = MPFROM2SHORT(KC_VIRTUALKEY, 1);
    const MPARAM up = MPFROM2SHORT(KC_VIRTUALKEY | KC_KEYUP, 1);
    // The reply tells the sender whether the bar used the key: TRUE for a key-down it knows, FALSE
    // for a key-up or for a key of the other direction.
    EXPECT_EQ(WinSendMsg(vertical, WM_CHAR, down, MPFROM2SHORT(0, VK_DOWN)), MRFROMSHORT(TRUE));
    EXPECT_EQ(WinSendMsg(vertical, WM_CHAR, up, MPFROM2SHORT(0, VK_DOWN)), MRFROMSHORT(FALSE));
    EXPECT_EQ(WinSendMsg(vertical, WM_CHAR, down, MPFROM2SHORT(0, VK_LEFT)), MRFROMSHORT(FALSE));
    // Of the three messages sent directly, only the first led to a notification.
    EXPECT_EQ(Vertical(), (List{{SB_LINEDOWN, 140}}));

    WinEnableWindow(vertical, FALSE);
    automation::KeyDown(VK_DOWN);
    automation::RunUntilIdle();
    EXPECT_EQ(WinSendMsg(vertical, WM_CHAR, down, MPFROM2SHORT(0, VK_DOWN)), MRFROMSHORT(FALSE));
    const scrollbar::Layout layout = LayoutOf(vertical);
    ClickAt(vertical, Centre(layout.arrowDec));
    ClickAt(vertical, Centre(layout.troughInc));
    // The assertion covers only that the input could be delivered; that the disabled bar ignored
    // it is checked at the end.
    ASSERT_TRUE(automation::Drag(vertical, Centre(layout.slider), Centre(layout.arrowInc)));
    automation::RunUntilIdle();
    EXPECT_TRUE(Vertical().empty());
}

TEST_F(ScrollBarFrame, RangeAndPositionAreKeptInBoundsAndAnswered) {
    // Position 500 is above the range 10..90 and is stored as 90.
    EXPECT_EQ(WinSendMsg(vertical, SBM_SETSCROLLBAR, MPFROMSHORT(500), MPFROM2SHORT(10, 90)), MRFROMSHORT(TRUE));
    EXPECT_EQ(WinSendMsg(vertical, SBM_QUERYRANGE, 0, 0), MRFROM2SHORT(10, 90));
    EXPECT_EQ(WinSendMsg(vertical, SBM_QUERYPOS, 0, 0), MRFROMSHORT(90));
    // -5 travels as an unsigned 16-bit value. The bar has to read it as signed: taken as 65531 it
    // would be held at 90, not at 10.
    WinSendMsg(vertical, SBM_SETPOS, MPFROMSHORT(static_cast<USHORT>(-5)), 0);
    EXPECT_EQ(automation::ScrollBar(vertical).position, 10);
    WinSendMsg(vertical, SBM_SETPOS, MPFROMSHORT(42), 0);
    EXPECT_EQ(automation::ScrollBar(vertical).position, 42);
    // A last position below the first leaves an empty range.
    WinSendMsg(vertical, SBM_SETSCROLLBAR, MPFROMSHORT(3), MPFROM2SHORT(7, 2));
    const auto state = automation::ScrollBar(vertical);
    // For first 7 and last 2, the last is raised to 7, and the requested position 3 then has only
    // 7 to go to.
    EXPECT_EQ(state.first, 7);
    EXPECT_EQ(state.last, 7);
    EXPECT_EQ(state.position, 7);
}

TEST_F(ScrollBarFrame, TheSliderIsDrawnWhereTheLayoutPutsItAndADisabledBarShowsNone) {
    namespace look = platform::window::look;
    const scrollbar::Layout layout = LayoutOf(vertical);
    auto snapshot = [&] {
        auto pels = automation::SnapshotWindow(vertical);
        // A fatal assertion cannot be used in a lambda that returns a value, so this one only
        // records the failure.
        EXPECT_TRUE(pels);
        return *pels;
    };
    auto at = [](const platform::host::BitmapPels& pels, POINTL p) {
        // Layout coordinates index the pels directly, so row 0 of the snapshot is the bottom row
        // of the window.
        return pels.pels[static_cast<size_t>(p.y * pels.width + p.x)];
    };
    // The slider's outline is the only border colour inside the trough.
    auto bordersInTrough = [&](const platform::host::BitmapPels& pels) {
        int n = 0;
        for (int32_t y = layout.trough.bottom; y < layout.trough.top; ++y) {
            for (int32_t x = layout.trough.left; x < layout.trough.right; ++x) n += at(pels, {x, y}) == look::kBorder;
        }
        return n;
    };
    const auto enabled = snapshot();
    // The outline is one pel thick: two widths and two heights, less the four corners counted
    // twice. A slider of 16 by 16 gives 32 + 32 - 4 = 60.
    EXPECT_EQ(bordersInTrough(enabled), 2 * (layout.slider.right - layout.slider.left) +
                                            2 * (layout.slider.top - layout.slider.bottom) - 4);
    EXPECT_EQ(at(enabled, Centre(layout.slider)), look::kFace);
    EXPECT_NE(at(enabled, Centre(layout.troughInc)), look::kFace);

    WinEnableWindow(vertical, FALSE);
    // Lets the bar repaint after being disabled, before the next snapshot is taken.
    automation::RunUntilIdle();
    const auto disabled = snapshot();
    EXPECT_EQ(bordersInTrough(disabled), 0);
    // Where the slider was, the disabled bar shows the same face colour, so only the missing
    // outline tells the two states apart at this point.
    EXPECT_EQ(at(disabled, Centre(layout.slider)), look::kFace);
}

}  // namespace
}  // namespace kelvo::test
