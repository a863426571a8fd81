// The menu without windows: item texts, the item tree and its attributes,
// the navigator's keyboard and mouse paths, and accelerator matching.
#include <gtest/gtest.h>

#include "controls/accelerators.h"
#include "controls/menu_layout.h"
#include "controls/menu_model.h"
#include "menu_fixture.h"

namespace kelvo::test {
namespace {

using namespace platform::controls::menu;

// Each row states the whole result of one parse, so a change to one rule shows up in every field
// it touches. The offset counts characters in the label after the marks are taken out: "Save
// ~As..." gives 5, and "A~~B ~c" becomes "A~B c", where the doubled tilde leaves one real tilde
// and c sits at 4. Only the first tab splits, so later tabs stay in the accelerator text. A tilde
// with nothing after it is dropped and marks no mnemonic.
TEST(MenuText, SplitsLabelMnemonicAndAcceleratorText) {
    struct Case {
        const char* raw;
        const char* label;
        size_t offset;
        // Expected in lower case even where the label has a capital, and 0 whenever the offset is
        // kNoMnemonic.
        char32_t mnemonic;
        const char* accelerator;
    };
    const Case cases[] = {
        {"~File", "File", 0, U'f', ""},
        {"E~xit\tF3", "Exit", 1, U'x', "F3"},
        {"Save ~As...", "Save As...", 5, U'a', ""},
        {"No mark", "No mark", platform::text::kNoMnemonic, 0, ""},
        {"Tab\tin\tthe tail", "Tab", platform::text::kNoMnemonic, 0, "in\tthe tail"},
        {"A~~B ~c", "A~B c", 4, U'c', ""},
        {"end~", "end", platform::text::kNoMnemonic, 0, ""},
    };
    for (const Case& c : cases) {
        const ItemText text = ParseItemText(c.raw);
        EXPECT_EQ(text.label, c.label) << c.raw;
        EXPECT_EQ(text.mnemonicOffset, c.offset) << c.raw;
        EXPECT_EQ(text.mnemonic, c.mnemonic) << c.raw;
        EXPECT_EQ(text.accelerator, c.accelerator) << c.raw;
    }
}

TEST(MenuModel, BuildsTheTreeAndRefusesMalformedMenus) {
    const auto model = MenuModel::Build(kMenu);
    // These two checks stop the test on failure, because the lines after them dereference the
    // model and index into the bar.
    ASSERT_TRUE(model);
    ASSERT_EQ(model->Bar().size(), 4u);
    EXPECT_EQ(model->Bar()[0].pullDown.size(), 4u);
    EXPECT_TRUE(model->Bar()[0].pullDown[2].IsSeparator());
    EXPECT_EQ(model->Bar()[2].pullDown[0].text.accelerator, "F3");
    EXPECT_TRUE(model->Bar()[3].pullDown.empty());

    // The first field is the depth in the tree. A depth-1 item needs a depth-0 item before it, a
    // step may not go from 0 to 2, and the parent must be a submenu, not a plain text item.
    const MENUITEMDEF orphan[] = {{1, MIS_TEXT, 0, 1, "~Orphan"}};
    const MENUITEMDEF tooDeep[] = {{0, MIS_SUBMENU, 0, 1, "~A"}, {2, MIS_TEXT, 0, 2, "~B"}};
    const MENUITEMDEF underCommand[] = {{0, MIS_TEXT, 0, 1, "~A"}, {1, MIS_TEXT, 0, 2, "~B"}};
    EXPECT_FALSE(MenuModel::Build({850, 1, orphan}));
    EXPECT_FALSE(MenuModel::Build({850, 2, tooDeep}));
    EXPECT_FALSE(MenuModel::Build({850, 2, underCommand}));
    // A null item array is refused when the count claims three items, but with a count of 0 it is
    // a valid empty menu.
    EXPECT_FALSE(MenuModel::Build({850, 3, nullptr}));
    EXPECT_TRUE(MenuModel::Build({850, 0, nullptr}));
}

TEST(MenuModel, SetsAttributesUnderTheMaskAndSearchesPullDownsOnlyWhenAsked) {
    auto model = *MenuModel::Build(kMenu);
    // 401 lives in a pull-down, so a search limited to the bar neither finds nor changes it. The
    // bar item 500 further down is found with the same flag.
    EXPECT_FALSE(model.SetAttribute(401, false, MIA_DISABLED, MIA_DISABLED));
    EXPECT_EQ(model.Find(401, false), nullptr);
    // Only bits named in the mask are touched: MIA_CHECKED is in the value but not in the mask, so
    // it is ignored and the attribute ends up as MIA_DISABLED alone.
    ASSERT_TRUE(model.SetAttribute(401, true, MIA_DISABLED, MIA_DISABLED | MIA_CHECKED));
    EXPECT_EQ(model.Find(401, true)->attribute, MIA_DISABLED);
    // With both bits in the mask, one call sets MIA_CHECKED and clears MIA_DISABLED, which the
    // value leaves out.
    ASSERT_TRUE(model.SetAttribute(401, true, MIA_CHECKED | MIA_DISABLED, MIA_CHECKED));
    EXPECT_EQ(model.Find(401, true)->attribute, MIA_CHECKED);
    EXPECT_TRUE(model.SetAttribute(500, false, MIA_DISABLED, MIA_DISABLED));
    EXPECT_TRUE(model.Find(500, false)->IsDisabled());
    EXPECT_FALSE(model.SetAttribute(999, true, MIA_DISABLED, MIA_DISABLED));
}

// The expected sizes are built from the layout's own padding and border constants, so changing a
// constant keeps the test passing while changing the formula breaks it.
TEST(MenuLayout, BarItemsSideBySideAndPullDownRowsFromTheTop) {
    const auto model = *MenuModel::Build(kMenu);
    // Every character 7 pels wide, lines 15 high.
    const TextMeasure measure{15, 3, [](std::string_view s) { return static_cast<int32_t>(7 * s.size()); }};
    const auto bar = LayoutBar(model.Bar(), measure, 21);
    ASSERT_EQ(bar.size(), 4u);
    EXPECT_EQ(bar[0], (platform::graphics::Rect{0, 0, 4 * 7 + 2 * kBarPadX, 21}));
    EXPECT_EQ(bar[1].left, bar[0].right);
    // Neighbouring items share an edge, and that edge belongs to the item on its right. The right
    // edge of the last item is therefore already outside the bar.
    EXPECT_EQ(HitTest(bar, {bar[1].left, 20}), 1u);
    EXPECT_EQ(HitTest(bar, {bar[3].right, 5}), std::nullopt);

    const PullDownLayout exitMenu = LayoutPullDown(model.Bar()[2].pullDown, measure);
    // "Resume" is the longest label (6), "F3" the accelerator column (2).
    EXPECT_EQ(exitMenu.width, 6 * 7 + kAcceleratorGap + 2 * 7 + 2 * kItemPadX + 2 * kBorder);
    const int32_t row = 15 + 2 * kItemPadY;
    EXPECT_EQ(exitMenu.height, 2 * row + 2 * kBorder);
    // The y axis points up, so the first item takes the highest rectangle, just under the top
    // border, and later items go down from there.
    EXPECT_EQ(exitMenu.items[0], (platform::graphics::Rect{kBorder, exitMenu.height - kBorder - row,
                                                           exitMenu.width - kBorder, exitMenu.height - kBorder}));
    EXPECT_EQ(exitMenu.items[1].top, exitMenu.items[0].bottom);

    const PullDownLayout fileMenu = LayoutPullDown(model.Bar()[0].pullDown, measure);
    // Four entries but only three full rows: the separator adds its own, smaller height.
    EXPECT_EQ(fileMenu.height, 3 * row + kSeparatorHeight + 2 * kBorder);
    EXPECT_EQ(fileMenu.items[2].top - fileMenu.items[2].bottom, kSeparatorHeight);
    EXPECT_EQ(HitTest(fileMenu.items, {5, fileMenu.items[3].bottom}), 3u);
    EXPECT_EQ(CentredBaseline({0, 10, 50, 31}, measure), 10 + 3 + 3);
}

class Navigator : public ::testing::Test {
protected:
    static Key Of(Char c) { return Key::FromChar(c.mp1, c.mp2); }
    Key Down(USHORT vk, USHORT flags = 0) { return Of(VirtualKey(vk, flags)); }
    Key Up(USHORT vk) { return Down(vk, KC_KEYUP); }
    Key Typed(char32_t c, USHORT flags = 0) { return Of(Character(c, flags)); }
    // Leaving out the item asserts that nothing is selected; it does not mean the selection goes
    // unchecked.
    void ExpectState(Mode mode, size_t bar, std::optional<size_t> item = std::nullopt) {
        EXPECT_EQ(nav.State(), (MenuState{mode, bar, item}));
    }

    MenuModel model = *MenuModel::Build(kMenu);
    // Must stay below the model, since members are built in the order they are declared and the
    // navigator is built on it. Tests change the model afterwards and expect the navigator to see
    // it.
    MenuNavigator nav{model};
};

TEST_F(Navigator, F10EntersTheBarArrowsMoveEnterOpensEscClosesOneLevelAtATime) {
    EXPECT_TRUE(nav.OnKey(Down(VK_F10)).used);
    ExpectState(Mode::Bar, 0);
    nav.OnKey(Down(VK_LEFT));
    ExpectState(Mode::Bar, 3);  // wraps round
    // Two steps from item 3 wrap to 0 and then reach 1.
    nav.OnKey(Down(VK_RIGHT));
    nav.OnKey(Down(VK_RIGHT));
    ExpectState(Mode::Bar, 1);
    nav.OnKey(Down(VK_NEWLINE));
    ExpectState(Mode::PullDown, 1, 0);
    // With a pull-down open, Right moves to the next bar item and opens its pull-down with the
    // first item selected.
    nav.OnKey(Down(VK_RIGHT));
    ExpectState(Mode::PullDown, 2, 0);
    nav.OnKey(Down(VK_DOWN));
    ExpectState(Mode::PullDown, 2, 1);
    nav.OnKey(Down(VK_DOWN));
    ExpectState(Mode::PullDown, 2, 0);
    EXPECT_TRUE(nav.OnKey(Down(VK_ESC)).used);
    ExpectState(Mode::Bar, 2);
    EXPECT_TRUE(nav.OnKey(Down(VK_ESC)).used);
    ExpectState(Mode::Inactive, 0);
    // Outside menu mode Esc is not claimed.
    EXPECT_FALSE(nav.OnKey(Down(VK_ESC)).used);
}

TEST_F(Navigator, ArrowsSkipSeparatorsAndEnterChoosesTheSelectedItem) {
    nav.OnKey(Typed(U'f', KC_ALT));
    ExpectState(Mode::PullDown, 0, 0);
    nav.OnKey(Down(VK_UP));
    ExpectState(Mode::PullDown, 0, 3);  // wraps to About
    nav.OnKey(Down(VK_UP));
    ExpectState(Mode::PullDown, 0, 1);  // over the separator
    const KeyResult result = nav.OnKey(Down(VK_ENTER));
    EXPECT_EQ(result.chosen, 402);
    ExpectState(Mode::Inactive, 0);
}

TEST_F(Navigator, AltAloneTogglesTheBarButNotWhenAnotherKeyCameBetween) {
    // The press alone decides nothing, because Alt may be the start of a combination. The toggle
    // happens on the release.
    EXPECT_FALSE(nav.OnKey(Down(VK_ALT)).used);
    EXPECT_TRUE(nav.OnKey(Up(VK_ALT)).used);
    ExpectState(Mode::Bar, 0);
    nav.OnKey(Down(VK_ALT));
    nav.OnKey(Up(VK_ALT));
    ExpectState(Mode::Inactive, 0);

    nav.OnKey(Down(VK_ALT));
    // F5 between press and release cancels the toggle, so the Alt release is not claimed either.
    EXPECT_FALSE(nav.OnKey(Down(VK_F5, KC_ALT)).used);
    EXPECT_FALSE(nav.OnKey(Up(VK_ALT)).used);
    ExpectState(Mode::Inactive, 0);
}

TEST_F(Navigator, MnemonicsOpenPullDownsAndChooseItemsInEitherCase) {
    EXPECT_FALSE(nav.OnKey(Typed(U'x')).used);  // no Alt: the key is not the menu's
    EXPECT_TRUE(nav.OnKey(Typed(U'X', KC_ALT)).used);
    ExpectState(Mode::PullDown, 2, 0);
    EXPECT_EQ(nav.OnKey(Typed(U'R')).chosen, 202);
    ExpectState(Mode::Inactive, 0);

    // Once the bar is active, mnemonics work without Alt.
    nav.OnKey(Down(VK_F10));
    nav.OnKey(Typed(U'i'));
    ExpectState(Mode::PullDown, 1, 0);
    EXPECT_TRUE(nav.OnKey(Typed(U'q')).used);  // no such mnemonic: swallowed, nothing chosen
    ExpectState(Mode::PullDown, 1, 0);
    // The same letter that opened the pull-down now chooses inside it: an open pull-down is
    // searched for the mnemonic, not the bar.
    EXPECT_EQ(nav.OnKey(Typed(U'i')).chosen, 501);

    // Outside menu mode an Alt combination that matches no bar item is left unclaimed, unlike the
    // swallowed q above.
    EXPECT_FALSE(nav.OnKey(Typed(U'q', KC_ALT)).used);
    // A bar item without a pull-down is chosen at once.
    EXPECT_EQ(nav.OnKey(Typed(U'h', KC_ALT)).chosen, 300);
    ExpectState(Mode::Inactive, 0);
}

TEST_F(Navigator, DisabledItemsAreNeverChosenAndTheAttributeIsReadAtChoiceTime) {
    nav.OnKey(Typed(U'f', KC_ALT));
    // Disabled after the pull-down opened (as WM_INITMENU does).
    model.SetAttribute(401, true, MIA_DISABLED, MIA_DISABLED);
    // A disabled item's mnemonic is still consumed and the pull-down stays open. Enter and a mouse
    // release are refused in the same way.
    const KeyResult byMnemonic = nav.OnKey(Typed(U'o'));
    EXPECT_TRUE(byMnemonic.used);
    EXPECT_EQ(byMnemonic.chosen, std::nullopt);
    ExpectState(Mode::PullDown, 0, 0);
    EXPECT_EQ(nav.OnKey(Down(VK_NEWLINE)).chosen, std::nullopt);
    EXPECT_EQ(nav.OnButtonUp({MouseTarget::Where::PullDown, 0}), std::nullopt);
    ExpectState(Mode::PullDown, 0, 0);

    // Nobody tells the navigator about this change, yet the next Enter succeeds, so it must not
    // keep its own copy of the attribute.
    model.SetAttribute(401, true, MIA_DISABLED, 0);
    EXPECT_EQ(nav.OnKey(Down(VK_NEWLINE)).chosen, 401);

    model.SetAttribute(300, false, MIA_DISABLED, MIA_DISABLED);
    // A disabled bar item without a pull-down is selected in the bar instead of being chosen.
    EXPECT_EQ(nav.OnKey(Typed(U'h', KC_ALT)).chosen, std::nullopt);
    ExpectState(Mode::Bar, 3);
}

TEST_F(Navigator, KeyUpsActOnNothing) {
    // Outside menu mode a key-up is not claimed; the second loop shows that inside it one is
    // claimed but has no effect.
    for (const Key& key : {Up(VK_F10), Typed(U'f', KC_ALT | KC_KEYUP)}) {
        EXPECT_FALSE(nav.OnKey(key).used);
        ExpectState(Mode::Inactive, 0);
    }
    nav.OnKey(Typed(U'x', KC_ALT));
    for (const Key& key : {Up(VK_NEWLINE), Up(VK_DOWN), Up(VK_ESC), Up(VK_RIGHT), Typed(U'r', KC_KEYUP)}) {
        const KeyResult result = nav.OnKey(key);
        EXPECT_TRUE(result.used);  // menu mode keeps its keys
        EXPECT_EQ(result.chosen, std::nullopt);
        ExpectState(Mode::PullDown, 2, 0);
    }
}

TEST_F(Navigator, MousePressOpensTogglesAndTracksReleaseChooses) {
    using W = MouseTarget::Where;
    EXPECT_EQ(nav.OnButtonDown({W::Bar, 0}), std::nullopt);
    ExpectState(Mode::PullDown, 0);  // opened by the mouse: nothing selected yet
    // Releasing over the item that was just pressed keeps the pull-down open, so a plain click is
    // enough to open it.
    nav.OnButtonUp({W::Bar, 0});
    ExpectState(Mode::PullDown, 0);
    // While a pull-down is open, moving over another bar item switches to that item's pull-down.
    nav.OnMouseMove({W::Bar, 2});
    ExpectState(Mode::PullDown, 2);
    nav.OnMouseMove({W::PullDown, 1});
    ExpectState(Mode::PullDown, 2, 1);
    // Inside a pull-down the press only selects; the release chooses.
    EXPECT_EQ(nav.OnButtonDown({W::PullDown, 1}), std::nullopt);
    EXPECT_EQ(nav.OnButtonUp({W::PullDown, 1}), 202);
    ExpectState(Mode::Inactive, 0);

    nav.OnButtonDown({W::Bar, 0});
    nav.OnButtonUp({W::PullDown, 2});  // the separator
    nav.OnButtonUp({W::PullDown, 9});  // the border
    ExpectState(Mode::PullDown, 0);
    nav.OnButtonDown({W::Bar, 0});  // the open item again closes it
    ExpectState(Mode::Inactive, 0);

    nav.OnButtonDown({W::Bar, 1});
    nav.OnButtonDown({W::Elsewhere, 0});
    ExpectState(Mode::Inactive, 0);
    // With no pull-down to open, the press itself chooses.
    EXPECT_EQ(nav.OnButtonDown({W::Bar, 3}), 300);
}

// Modifiers must match for virtual keys, so F3 and Shift+F3 are separate commands and Ctrl+F3 is
// none. For characters, Shift and letter case make no difference: Ctrl+Shift+O gives the same 401
// as Ctrl+o, while adding Alt stops the match.
TEST(Accelerators, MatchKeyDownsByKindKeyAndModifiers) {
    namespace accel = platform::controls::accel;
    struct Case {
        Char key;
        std::optional<USHORT> command;
        const char* what;
    };
    const Case cases[] = {
        {VirtualKey(VK_F3), 201, "F3"},
        {VirtualKey(VK_F3, KC_KEYUP), std::nullopt, "F3 released"},
        {VirtualKey(VK_F3, KC_SHIFT), 202, "Shift+F3"},
        {VirtualKey(VK_F3, KC_CTRL), std::nullopt, "Ctrl+F3"},
        {VirtualKey(VK_F4), std::nullopt, "F4"},
        {Character(0x22), std::nullopt, "a character with VK_F3's value"},
        {{MPFROM2SHORT(KC_CHAR, 1), MPFROM2SHORT(0, VK_F3)}, std::nullopt, "VK_F3 without KC_VIRTUALKEY"},
        {Character(U'o', KC_CTRL), 401, "Ctrl+o"},
        {Character(U'O', KC_CTRL | KC_SHIFT), 401, "Ctrl+Shift+O"},
        {Character(U'o'), std::nullopt, "o"},
        {Character(U'o', KC_CTRL | KC_ALT), std::nullopt, "Ctrl+Alt+o"},
    };
    for (const Case& c : cases) EXPECT_EQ(accel::Translate(kAccelTable, c.key.mp1, c.key.mp2), c.command) << c.what;
    // A table that claims three entries but has a null array matches nothing.
    EXPECT_EQ(accel::Translate({850, 3, nullptr}, VirtualKey(VK_F3).mp1, VirtualKey(VK_F3).mp2), std::nullopt);
}

}  // namespace
}  // namespace kelvo::test
