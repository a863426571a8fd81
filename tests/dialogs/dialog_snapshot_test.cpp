// What a dialog with every control kind looks like on the headless display:
// its border, the static text, the icon scaled down and drawn through its
// masks, the foreground rule, the list with its selection and focus mark, and
// the default button's thicker border. The snapshot is also written beside
// the test as dialog_all_kinds.png for a person to look at.
#include <cstdint>

#include "controls/control_support.h"
#include "controls/static.h"
#include "dialog_fixture.h"
#include "window/control.h"

namespace kelvo::test {
namespace {

namespace look = platform::window::look;

class DialogSnapshot : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Open();
        Press(VK_DOWN);
        Press(VK_DOWN);  // selects the second entry
        auto pels = automation::SnapshotWindow(dialog);
        ASSERT_TRUE(pels);
        shot = *pels;
        automation::WritePng(shot, "dialog_all_kinds.png");
    }

    // The item's rectangle in the dialog.
    RECTL Place(USHORT id) {
        const RECTL d = automation::DesktopRect(dialog);
        const RECTL r = automation::DesktopRect(Item(id));
        return {r.xLeft - d.xLeft, r.yBottom - d.yBottom, r.xRight - d.xLeft, r.yTop - d.yBottom};
    }
    uint32_t At(LONG x, LONG y) const {
        return shot.pels[static_cast<size_t>(y) * static_cast<size_t>(shot.width) + static_cast<size_t>(x)];
    }
    // How many pels of the rectangle satisfy `test`.
    template <typename Test>
    int Count(const RECTL& r, Test test) const {
        int n = 0;
        for (LONG y = r.yBottom; y < r.yTop; ++y) {
            for (LONG x = r.xLeft; x < r.xRight; ++x) n += test(At(x, y)) ? 1 : 0;
        }
        return n;
    }

    platform::host::BitmapPels shot;
};

bool Dark(uint32_t pel) { return ((pel >> 16) & 0xFF) < 0x60 && ((pel >> 8) & 0xFF) < 0x60 && (pel & 0xFF) < 0x60; }

TEST_F(DialogSnapshot, ShowsEveryControlKind) {
    // The dialog border: dark outside, then light, then shadow; the face inside.
    EXPECT_EQ(At(0, 0), look::kBorder);
    EXPECT_EQ(At(1, shot.height / 2), look::kLight);
    EXPECT_EQ(At(2, shot.height / 2), look::kShadow);
    EXPECT_EQ(At(4, 4), look::kFace);

    // Static text, left and top: ink from its left edge, none past the text's end.
    const RECTL text = Place(kText);
    const LONG textEnd = text.xLeft + platform::controls::ControlFont().TextWidth("Name of the file:");
    EXPECT_GT(Count({text.xLeft, text.yBottom, text.xLeft + 4, text.yTop}, Dark), 3);
    EXPECT_GT(Count(text, Dark), 30);
    EXPECT_EQ(Count({textEnd + 1, text.yBottom, text.xRight, text.yTop}, Dark), 0);

    // The foreground rule is solid.
    const RECTL rule = Place(kRule);
    EXPECT_EQ(Count(rule, [](uint32_t p) { return p == look::kText; }), (rule.xRight - rule.xLeft) * (rule.yTop - rule.yBottom));

    // The 64-pel icon in its 22 x 22 unit item: halved, centred; black where
    // the letters are filled, the face inverted along their outlines, the
    // face itself elsewhere, and nothing outside the placement.
    const RECTL icon = Place(kIcon);
    const auto placed = platform::controls::PlaceIcon(icon.xRight - icon.xLeft, icon.yTop - icon.yBottom, 64, 64);
    EXPECT_EQ(placed.factor, 2);
    const RECTL shown{icon.xLeft + placed.rect.left, icon.yBottom + placed.rect.bottom, icon.xLeft + placed.rect.right,
                      icon.yBottom + placed.rect.top};
    const int black = Count(shown, [](uint32_t p) { return p == 0; });
    const int inverted = Count(shown, [](uint32_t p) { return p == (look::kFace ^ 0x00FFFFFFu); });
    EXPECT_GT(black, 40);
    EXPECT_GT(inverted, 40);
    EXPECT_EQ(Count(icon, [](uint32_t p) { return p != look::kFace; }), black + inverted);
    // The G sits in the top-left quarter, the F in the bottom-right one.
    const LONG midX = (shown.xLeft + shown.xRight) / 2, midY = (shown.yBottom + shown.yTop) / 2;
    EXPECT_GT(Count({shown.xLeft, midY, midX, shown.yTop}, [](uint32_t p) { return p == 0; }), 20);
    EXPECT_EQ(Count({shown.xLeft, shown.yBottom, shown.xLeft + 8, shown.yBottom + 8}, [](uint32_t p) { return p == 0; }), 0);

    // The list: white, bordered, the second row highlighted with the focus
    // mark round it.
    const RECTL list = Place(kList);
    EXPECT_EQ(At(list.xLeft, list.yBottom + 5), look::kBorder);
    const LONG rowsRight = list.xRight - 1 - look::kScrollBarThickness;
    EXPECT_EQ(At(rowsRight - 3, list.yBottom + 3), look::kWindow);
    const int row = platform::controls::ControlFont().Metrics().lineHeight;
    const LONG secondRowMiddle = list.yTop - 1 - row - row / 2;
    EXPECT_EQ(At(rowsRight - 3, secondRowMiddle), look::kHighlight);
    EXPECT_EQ(At(rowsRight - 3, secondRowMiddle - row), look::kWindow);
    EXPECT_GT(Count({list.xLeft + 1, list.yTop - 1 - 2 * row, list.xLeft + 60, list.yTop - 1 - row},
                    [](uint32_t p) { return p == look::kHighlightText; }), 10);

    // The default button has a border of two pels, the others of one.
    const RECTL ok = Place(DID_OK), cancel = Place(DID_CANCEL);
    const LONG okMiddle = (ok.yBottom + ok.yTop) / 2, cancelMiddle = (cancel.yBottom + cancel.yTop) / 2;
    EXPECT_EQ(At(ok.xLeft, okMiddle), look::kBorder);
    EXPECT_EQ(At(ok.xLeft + 1, okMiddle), look::kBorder);
    EXPECT_EQ(At(cancel.xLeft, cancelMiddle), look::kBorder);
    EXPECT_NE(At(cancel.xLeft + 1, cancelMiddle), look::kBorder);
    EXPECT_GT(Count(ok, Dark), Count({ok.xLeft, ok.yBottom, ok.xLeft + 2, ok.yTop}, Dark));  // its label
}

TEST_F(DialogSnapshot, TheFocusMarkFollowsTheFocus) {
    const RECTL cancel = Place(DID_CANCEL);
    const RECTL inner{cancel.xLeft + 3, cancel.yBottom + 3, cancel.xRight - 3, cancel.yTop - 3};
    auto dots = [&] {
        shot = *automation::SnapshotWindow(dialog);
        return Count({inner.xLeft, inner.yBottom, inner.xRight, inner.yBottom + 2}, [](uint32_t p) { return p == look::kText; });
    };
    EXPECT_EQ(dots(), 0);
    Press(VK_TAB);
    Press(VK_TAB);
    EXPECT_GT(dots(), 10);
    Press(VK_TAB);
    EXPECT_EQ(dots(), 0);
}

}  // namespace
}  // namespace kelvo::test
