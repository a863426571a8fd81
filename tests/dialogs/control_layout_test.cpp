// Pure geometry of the controls: static text alignment and icon placement,
// push button parts, and message box wrapping and layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/static.h"
#include "dialogs/msgbox/message_box_layout.h"
#include "platform.h"

namespace kelvo::test {
namespace {

using platform::graphics::Point;
using platform::graphics::Rect;
using namespace platform::controls;
using namespace platform::dialogs;

platform::text::FontMetrics Metrics() {
    platform::text::FontMetrics m;
    m.ascent = 12;
    m.descent = 3;
    m.lineHeight = 15;
    m.averageCharWidth = 8;
    return m;
}

TEST(StaticLayout, AlignsTextByItsFlags) {
    struct Case {
        ULONG style;
        Point origin;
    };
    // A 40-pel line in a 100 x 25 window.
    const Case cases[] = {
        {SS_TEXT, {0, 13}},                           // left, top: the ascent below the top
        {SS_TEXT | DT_CENTER, {30, 13}},
        {SS_TEXT | DT_RIGHT, {60, 13}},
        {SS_TEXT | DT_VCENTER, {0, 8}},               // (25 - 15) / 2 + 3
        {SS_TEXT | DT_BOTTOM, {0, 3}},
        {SS_TEXT | DT_CENTER | DT_VCENTER, {30, 8}},
    };
    for (const Case& c : cases) EXPECT_EQ(AlignText(c.style, 100, 25, 40, Metrics()), c.origin) << c.style;
    // Wider than the window: centred text starts left of it (and is clipped).
    EXPECT_EQ(AlignText(SS_TEXT | DT_CENTER, 20, 15, 40, Metrics()).x, -10);
}

TEST(StaticLayout, ScalesAnIconDownByAWholeFactorAndCentresIt) {
    struct Case {
        int width, height;
        int factor;
        Rect rect;
    };
    const Case cases[] = {
        {64, 64, 1, {0, 0, 64, 64}},
        {100, 80, 1, {18, 8, 82, 72}},
        {44, 41, 2, {6, 4, 38, 36}},   // the About dialog's 22 x 22 units: 32 x 32 pels
        {63, 200, 2, {15, 84, 47, 116}},
        {20, 20, 4, {2, 2, 18, 18}},
        {0, 0, 64, {0, 0, 1, 1}},      // nothing fits: one pel
    };
    for (const Case& c : cases) {
        const IconPlacement p = PlaceIcon(c.width, c.height, 64, 64);
        EXPECT_EQ(p.factor, c.factor) << c.width << "x" << c.height;
        EXPECT_EQ(p.rect, c.rect) << c.width << "x" << c.height;
    }
}

TEST(ButtonLayout, DefaultBorderFocusAndPressedText) {
    const ButtonParts plain = LayoutButton(76, 23, false, false, 20, Metrics());
    EXPECT_EQ(plain.border, 1);
    EXPECT_EQ(plain.face, (Rect{1, 1, 75, 22}));
    EXPECT_EQ(plain.focus, (Rect{4, 4, 72, 19}));
    EXPECT_EQ(plain.text, (Point{28, 7}));
    const ButtonParts def = LayoutButton(76, 23, true, true, 20, Metrics());
    EXPECT_EQ(def.border, 2);
    EXPECT_EQ(def.face, (Rect{2, 2, 74, 21}));
    EXPECT_EQ(def.text, (Point{29, 6}));  // pressed: one pel right and down
}

// One pel per byte, so cuts are easy to read.
int ByteWidth(std::string_view s) { return static_cast<int>(s.size()); }

TEST(MessageBoxLayout, WrapsBetweenWordsAndCutsLongWords) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short", 10, {"short"}},
        {"two words here", 9, {"two words", "here"}},
        {"  spaced   out  ", 6, {"spaced", "out"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"see C:\\GIFS\\LONGNAME.GIF now", 10, {"see", "C:\\GIFS\\LO", "NGNAME.GIF", "now"}},
        {"line\r\nnext\n\nlast", 20, {"line", "next", "", "last"}},
        {"", 10, {""}},
        {"\xC3\xBC\xC3\xBC\xC3\xBC", 3, {"\xC3\xBC", "\xC3\xBC", "\xC3\xBC"}},  // never inside a character
        {"xyz", 0, {"x", "y", "z"}},  // at least one character a line
    };
    for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, ByteWidth), c.lines) << c.text;
}

TEST(MessageBoxLayout, SizesTheBoxRoundItsLinesAndCentresIt) {
    MessageBoxMetrics m{Metrics(), 80, 24, 10};
    const SIZEL desktop{1280, 1024};
    // Two lines, the wider 300 pels; over an owner at (100, 100) 600 x 400.
    const MessageBoxLayout layout = LayoutMessageBox({300, 120}, m, Rect{100, 100, 700, 500}, desktop);
    EXPECT_EQ(layout.box, (Rect{240, 258, 560, 342}));  // 320 x (30 + 24 + 30) pels
    EXPECT_EQ(layout.button, (Rect{120, 10, 200, 34}));
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0], (Rect{10, 59, 310, 74}));
    EXPECT_EQ(layout.lines[1], (Rect{10, 44, 310, 59}));
    EXPECT_EQ(layout.baselineOffset, 3);

    // A caption band 20 pels high, its caption wider than the text: the box
    // grows by the band and to the caption's width, the lines start below it.
    MessageBoxMetrics banded = m;
    banded.captionHeight = 20;
    banded.captionWidth = 400;
    const MessageBoxLayout band = LayoutMessageBox({300, 120}, banded, Rect{100, 100, 700, 500}, desktop);
    EXPECT_EQ(band.box, (Rect{190, 248, 610, 352}));  // 420 x (20 + 30 + 24 + 30) pels
    EXPECT_EQ(band.caption, (Rect{0, 84, 420, 104}));
    EXPECT_EQ(band.button, (Rect{170, 10, 250, 34}));
    ASSERT_EQ(band.lines.size(), 2u);
    EXPECT_EQ(band.lines[0], (Rect{10, 59, 310, 74}));
    EXPECT_TRUE(layout.caption.IsEmpty());

    // A short text still leaves room for the button; no owner: the desktop's centre.
    const MessageBoxLayout narrow = LayoutMessageBox({10}, m, Rect{}, desktop);
    EXPECT_EQ(narrow.box.Width(), 260);
    EXPECT_EQ(narrow.box.left, (1280 - 260) / 2);

    // Near the desktop's corner the box is pushed onto it.
    const MessageBoxLayout corner = LayoutMessageBox({300}, m, Rect{1200, 1000, 1300, 1100}, desktop);
    EXPECT_EQ(corner.box.right, 1280);
    EXPECT_EQ(corner.box.top, 1024);

    // More lines than the desktop holds: the box is cut to it and the lines
    // that would fall on the button's row are left out.
    const std::vector<int> many(100, 50);
    const MessageBoxLayout tall = LayoutMessageBox(many, m, Rect{}, SIZEL{640, 480});
    EXPECT_EQ(tall.box.Height(), 480);
    EXPECT_LT(tall.lines.size(), 100u);
    EXPECT_GE(tall.lines.back().bottom, tall.button.top);
}

}  // namespace
}  // namespace kelvo::test
