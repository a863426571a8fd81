// The dialog manager's keyboard rules on item tables: first focus, Tab order,
// arrows within a group, and where Enter goes.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "dialogs/navigation.h"

namespace kelvo::test {
namespace {

using namespace platform::dialogs;

// t: tab stop, g: group start, f: can take the focus, b: push button, d: default.
NavItem Item(const char* flags) {
    NavItem item;
    for (const char* p = flags; *p; ++p) {
        item.tabStop |= *p == 't';
        item.groupStart |= *p == 'g';
        item.canFocus |= *p == 'f';
        item.pushButton |= *p == 'b';
        item.isDefault |= *p == 'd';
    }
    return item;
}

std::vector<NavItem> Items(std::initializer_list<const char*> flags) {
    std::vector<NavItem> items;
    for (const char* f : flags) items.push_back(Item(f));
    return items;
}

// The Open dialog's shape: statics, two lists, three buttons each a group,
// with the second list disabled.
const std::vector<NavItem> kOpen = Items({"g", "g", "g", "", "", "", "g", "g", "tf", "t", "tgfb", "tgfb", "tgfb"});

TEST(Navigation, TabVisitsTabStopsThatCanTakeTheFocus) {
    EXPECT_EQ(InitialFocus(kOpen), 8u);
    std::vector<size_t> order;
    std::optional<size_t> at = InitialFocus(kOpen);
    for (int i = 0; i < 5; ++i) {
        at = NextTabStop(kOpen, at, false);
        order.push_back(*at);
    }
    EXPECT_EQ(order, (std::vector<size_t>{10, 11, 12, 8, 10}));  // 9 is disabled; wraps round
    EXPECT_EQ(NextTabStop(kOpen, 8u, true), 12u);
    EXPECT_EQ(NextTabStop(kOpen, 11u, true), 10u);
    // From no focus item: the first one forward, the last one backward.
    EXPECT_EQ(NextTabStop(kOpen, std::nullopt, false), 8u);
    EXPECT_EQ(NextTabStop(kOpen, std::nullopt, true), 12u);
    // A lone tab stop stays; none at all gives nothing.
    const auto lone = Items({"g", "gtfb"});
    EXPECT_EQ(NextTabStop(lone, 1u, false), 1u);
    EXPECT_EQ(NextTabStop(Items({"g", "f"}), 1u, false), std::nullopt);
    EXPECT_EQ(NextTabStop(std::vector<NavItem>{}, std::nullopt, false), std::nullopt);
}

TEST(Navigation, InitialFocusFallsBackToAnyFocusableItem) {
    EXPECT_EQ(InitialFocus(Items({"g", "f", "tf"})), 2u);
    EXPECT_EQ(InitialFocus(Items({"g", "f", "t"})), 1u);
    EXPECT_EQ(InitialFocus(Items({"g", "t"})), std::nullopt);
}

TEST(Navigation, ArrowsStayWithinTheGroup) {
    // Two groups: 0-3 (item 2 cannot take the focus) and 4-5.
    const auto items = Items({"gf", "f", "", "f", "gf", "f"});
    struct Case {
        size_t from;
        bool backward;
        std::optional<size_t> to;
    };
    const Case cases[] = {
        {0, false, 1}, {1, false, 3}, {3, false, 0},  // skips 2, wraps to the group's start
        {0, true, 3},  {4, false, 5}, {5, false, 4}, {4, true, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(NextInGroup(items, c.from, c.backward), c.to) << c.from;
    // The buttons of the Open dialog are groups of one: the arrows keep the focus.
    EXPECT_EQ(NextInGroup(kOpen, 11, false), 11u);
    // The About dialog's Ok button shares the group of the statics before it.
    const auto about = Items({"g", "g", "g", "tfbd"});
    EXPECT_EQ(NextInGroup(about, 3, true), 3u);
    EXPECT_EQ(NextInGroup(about, 9, false), std::nullopt);
}

TEST(Navigation, EnterGoesToTheFocusedButtonElseTheDefaultElseTheControl) {
    const auto info = Items({"g", "gtfbd", "gtfb", "tf"});  // Ok (default), Help, a list
    struct Case {
        std::optional<size_t> focus;
        EnterAction action;
        size_t index;
    };
    const Case cases[] = {
        {2, EnterAction::press, 2},  // the focused Help button, not the default
        {1, EnterAction::press, 1},
        {3, EnterAction::press, 1},  // the list: the default button
        {std::nullopt, EnterAction::press, 1},
    };
    for (const Case& c : cases) {
        const EnterTarget target = ChooseEnterTarget(info, c.focus);
        EXPECT_EQ(target.action, c.action);
        EXPECT_EQ(target.index, c.index);
    }
    // Without a default button (the Open dialog) a list handles Enter itself.
    const EnterTarget open = ChooseEnterTarget(kOpen, 8u);
    EXPECT_EQ(open.action, EnterAction::toFocusedControl);
    EXPECT_EQ(open.index, 8u);
    // A default button that is disabled is not pressed.
    EXPECT_EQ(ChooseEnterTarget(Items({"tf", "gtbd"}), 0u).action, EnterAction::toFocusedControl);
}

}  // namespace
}  // namespace kelvo::test
