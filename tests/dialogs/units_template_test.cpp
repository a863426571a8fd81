// Dialog units, template checking and conversion, the code page of template
// texts, and the fit of every text of the program's three templates in the
// dialog font.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/control_support.h"
#include "dialogs/codepage.h"
#include "dialogs/dialog_units.h"
#include "dialogs/template_layout.h"
#include "resources/resources.h"

namespace kelvo::test {
namespace {

using platform::graphics::Rect;
using namespace platform::dialogs;

constexpr SIZEL kDesktop{1280, 1024};

TEST(DialogUnits, ConvertEdgeByEdgeWithRounding) {
    const DialogUnits units{7, 15};  // 1.75 pels across, 1.875 up per unit
    struct Case {
        int64_t x, y, cx, cy;
        Rect pels;
    };
    const Case cases[] = {
        {0, 0, 4, 8, {0, 0, 7, 15}},
        {1, 1, 1, 1, {2, 2, 4, 4}},          // 1.75 -> 2, 3.5 -> 4; 1.875 -> 2, 3.75 -> 4
        {2, 3, 2, 3, {4, 6, 7, 11}},         // adjacent to the next item: edges shared
        {4, 11, 3, 1, {7, 21, 12, 23}},
        {-1, -1, 2, 2, {-2, -2, 2, 2}},      // -1.75 -> -2, 1.75 -> 2
        {-2, -4, 0, 0, {-3, -7, -3, -7}},    // -3.5 rounds up to -3; -7.5 to -7
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToPels(units, c.x, c.y, c.cx, c.cy), c.pels) << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
    }
    // Items that meet in units meet in pels.
    EXPECT_EQ(ToPels(units, 5, 0, 3, 8).right, ToPels(units, 8, 0, 5, 8).left);
}

TEST(DialogUnits, ComeFromTheDialogFont) {
    const platform::text::Font* font = platform::controls::DialogFont();
    ASSERT_NE(font, nullptr);
    const auto& m = font->Metrics();
    EXPECT_EQ(DialogFontUnits(), (DialogUnits{m.averageCharWidth, m.lineHeight}));
    // Eight vertical units are one line of text, four across one average character.
    EXPECT_EQ(VerticalPels(DialogFontUnits(), 8), m.lineHeight);
    EXPECT_EQ(HorizontalPels(DialogFontUnits(), 4), m.averageCharWidth);
}

// Every text of templates 100, 200 and 300 (and the widest values the program
// puts into the empty ones) fits its item in the dialog font: its width in
// the item's width (a button's less its border and focus mark), one line in
// the item's height.
TEST(DialogFont, FitsEveryTextOfTheProgramsTemplates) {
    const platform::text::Font* font = platform::controls::DialogFont();
    ASSERT_NE(font, nullptr);
    const DialogUnits units = DialogFontUnits();
    const std::vector<std::pair<USHORT, std::string>> programValues = {
        {202, "-32768"}, {203, "-32768"}, {204, "N"}, {205, "8"}, {206, "256"}};

    int checked = 0;
    for (const DLGTEMPLATEDEF* dialog : {&OpenDialog, &InfoDialog, &AboutDialog}) {
        const TemplateLayout layout = LayoutTemplate(*dialog, sizeof(DLGTEMPLATEDEF), units, kDesktop);
        ASSERT_TRUE(layout.plan) << "template " << dialog->id;
        for (const ItemPlan& item : layout.plan->items) {
            std::string text = item.text;
            for (const auto& [id, value] : programValues) {
                if (dialog->id == 200 && item.id == id) text = value;
            }
            if (text.empty() || item.className == WC_LISTBOX || (item.style & 0xFF) == SS_ICON) continue;
            const bool button = item.className == WC_BUTTON;
            const int room = static_cast<int>(item.rect.Width()) - (button ? 2 * 6 : 0);
            EXPECT_LE(font->TextWidth(text), room) << "'" << text << "' in template " << dialog->id;
            EXPECT_LE(font->Metrics().lineHeight, item.rect.Height()) << "'" << text << "'";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 9 + 13 + 10);  // the text items of 100, 200 (with the values) and 300

    // The tightest line of the About dialog, as an example: 136 x 8 units.
    const Rect notice = ToPels(units, 1, 29, 136, 8);
    EXPECT_LE(font->TextWidth("trademarks of CompuServe, Inc."), notice.Width());
}

TEST(TemplateLayout, ConvertsTheOpenDialog) {
    const DialogUnits units{8, 15};
    const TemplateLayout layout = LayoutTemplate(OpenDialog, sizeof(DLGTEMPLATEDEF), units, kDesktop);
    ASSERT_TRUE(layout.plan);
    const DialogPlan& plan = *layout.plan;
    EXPECT_EQ(plan.className, "#FRAME");
    EXPECT_EQ(plan.id, 100);
    EXPECT_EQ(plan.frame, (Rect{16, 81, 16 + 388, 81 + 315}));  // (8, 43) 194 x 168 units from the desktop's corner
    EXPECT_EQ(plan.style & FS_DLGBORDER, FS_DLGBORDER);
    ASSERT_EQ(plan.items.size(), 13u);
    EXPECT_EQ(plan.items[0].text, "Open File");
    EXPECT_EQ(plan.items[0].rect, (Rect{126, 294, 252, 311}));  // (63, 157) 63 x 9 from the dialog's corner
    EXPECT_EQ(plan.items[8].className, "#LISTBOX");
    EXPECT_EQ(plan.items[8].id, 103);
    EXPECT_EQ(plan.items[12].id, 107);
    EXPECT_EQ(plan.items[12].style & BS_HELP, BS_HELP);
    EXPECT_EQ(plan.items[3].text, "");
}

TEST(TemplateLayout, KeepsTheDialogOnTheDesktop) {
    const DialogUnits units{8, 16};
    DLGTEMPLATEDEF dialog = AboutDialog;  // 140 x 146 units: 280 x 292 pels
    struct Case {
        SHORT x, y;
        SIZEL desktop;
        Rect frame;
    };
    const Case cases[] = {
        {19, 29, kDesktop, {38, 58, 318, 350}},
        {600, 600, kDesktop, {1000, 732, 1280, 1024}},
        {-10, -10, kDesktop, {0, 0, 280, 292}},
        {5, 5, SIZEL{200, 200}, {0, -92, 280, 200}},  // too big: left and top edges stay on the desktop
    };
    for (const Case& c : cases) {
        dialog.x = c.x;
        dialog.y = c.y;
        const TemplateLayout layout = LayoutTemplate(dialog, sizeof dialog, units, c.desktop);
        ASSERT_TRUE(layout.plan);
        EXPECT_EQ(layout.plan->frame, c.frame) << c.x << "," << c.y;
    }
}

TEST(TemplateLayout, RefusesMalformedTemplates) {
    static const DLGITEMDEF good[] = {{WC_STATIC, 1, "a", 0, 0, 10, 8, SS_TEXT}};
    static const DLGITEMDEF noClass[] = {{nullptr, 1, "a", 0, 0, 10, 8, SS_TEXT}};
    static const DLGITEMDEF negative[] = {{WC_STATIC, 1, "a", 0, 0, -1, 8, SS_TEXT}};
    static const std::string longText(kMaxTemplateText + 1, 'x');
    static const DLGITEMDEF tooLong[] = {{WC_STATIC, 1, longText.c_str(), 0, 0, 10, 8, SS_TEXT}};
    const DLGTEMPLATEDEF base{850, WC_FRAME, 7, 0, 0, 100, 100, FS_DLGBORDER, 0, "", 1, good};

    auto with = [&](auto change) {
        DLGTEMPLATEDEF t = base;
        change(t);
        return t;
    };
    struct Case {
        const char* what;
        DLGTEMPLATEDEF dialog;
        ULONG size;
        TemplateError error;
    };
    const Case cases[] = {
        {"good", base, sizeof base, TemplateError::none},
        {"size", base, sizeof base - 1, TemplateError::wrongSize},
        {"class", with([](auto& t) { t.pszClass = WC_STATIC; }), sizeof base, TemplateError::notAFrame},
        {"no class", with([](auto& t) { t.pszClass = nullptr; }), sizeof base, TemplateError::notAFrame},
        {"code page", with([](auto& t) { t.usCodepage = 437; }), sizeof base, TemplateError::unknownCodePage},
        {"count", with([](auto& t) { t.cItems = kMaxDialogItems + 1; }), sizeof base, TemplateError::tooManyItems},
        {"no items", with([](auto& t) { t.pItems = nullptr; }), sizeof base, TemplateError::missingItems},
        {"item class", with([](auto& t) { t.pItems = noClass; }), sizeof base, TemplateError::missingClass},
        {"item size", with([](auto& t) { t.pItems = negative; }), sizeof base, TemplateError::negativeSize},
        {"frame size", with([](auto& t) { t.cy = -5; }), sizeof base, TemplateError::negativeSize},
        {"text", with([](auto& t) { t.pItems = tooLong; }), sizeof base, TemplateError::textTooLong},
    };
    for (const Case& c : cases) {
        const TemplateLayout layout = LayoutTemplate(c.dialog, c.size, DialogUnits{}, kDesktop);
        EXPECT_EQ(layout.error, c.error) << c.what;
        EXPECT_EQ(layout.plan.has_value(), c.error == TemplateError::none) << c.what;
    }
    // No items at all is a dialog too.
    const DLGTEMPLATEDEF empty = with([](auto& t) {
        t.cItems = 0;
        t.pItems = nullptr;
    });
    EXPECT_TRUE(LayoutTemplate(empty, sizeof empty, DialogUnits{}, kDesktop).plan);
}

// Code page 850 against glibc's converter, byte by byte.
TEST(CodePage, Converts850LikeIconv) {
    iconv_t cd = iconv_open("UTF-8", "CP850");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int byte = 1; byte < 256; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << byte;
        EXPECT_EQ(ToUtf8(kCodePage850, std::string(1, in[0])), std::string(out, sizeof out - outLeft)) << byte;
    }
    iconv_close(cd);

    EXPECT_EQ(ToUtf8(kCodePage850, "M\x81nchen"), "M\xC3\xBCnchen");
    EXPECT_EQ(ToUtf8(kCodePageUtf8, "\xC3\xBC"), "\xC3\xBC");
    EXPECT_FALSE(ToUtf8(437, "a"));
}

}  // namespace
}  // namespace kelvo::test
