// The menu and the accelerator table on a real frame, driven by keyboard and
// mouse input through the headless display: what the client is told, in
// which order, and what the pull-down shows.
#include <gtest/gtest.h>

#include "controls/menu.h"
#include "controls/menu_layout.h"
#include "controls/menu_model.h"
#include "frame_fixture.h"
#include "window/control.h"

namespace kelvo::test {
namespace {

namespace menu = platform::controls::menu;
using automation::Modifiers;

constexpr Modifiers kAlt{false, false, true};

class MenuFrame : public FrameTest {
protected:
    HWND PullDown() {
        automation::WindowQuery query;
        query.className = menu::kPullDownClass;
        query.showingOnly = true;
        return automation::FindWindow(query);
    }

    // The centre of action bar item `index`, in the bar's coordinates.
    POINTL BarItem(size_t index) {
        RECTL bar{};
        WinQueryWindowRect(menu, &bar);
        const auto rects = menu::LayoutBar(model.Bar(), menu::UiMeasure(), bar.yTop);
        return Centre(rects.at(index));
    }

    // The centre of item `index` of the pull-down of bar item `bar`, in the
    // pull-down's coordinates.
    POINTL PullDownItem(size_t bar, size_t index) {
        return Centre(menu::LayoutPullDown(model.Bar().at(bar).pullDown, menu::UiMeasure()).items.at(index));
    }

    static POINTL Centre(const platform::graphics::Rect& r) { return {(r.left + r.right) / 2, (r.bottom + r.top) / 2}; }

    std::vector<USHORT> Commands(USHORT source) {
        std::vector<USHORT> ids;
        for (const Seen& s : LogOf(WM_COMMAND)) {
            EXPECT_EQ(SHORT1FROMMP(s.mp2), source);
            ids.push_back(SHORT1FROMMP(s.mp1));
        }
        return ids;
    }

    std::vector<USHORT> InitMenus() {
        std::vector<USHORT> ids;
        for (const Seen& s : LogOf(WM_INITMENU)) {
            EXPECT_EQ(HWNDFROMMP(s.mp2), menu);
            ids.push_back(SHORT1FROMMP(s.mp1));
        }
        return ids;
    }

    void Press(USHORT vk) {
        automation::PressKey(vk);
        automation::RunUntilIdle();
    }
    void Type(char32_t c, Modifiers modifiers = {}) {
        automation::PressChar(c, modifiers);
        automation::RunUntilIdle();
    }
    void ClickAt(HWND hwnd, POINTL at) {
        ASSERT_TRUE(automation::Click(hwnd, at));
        automation::RunUntilIdle();
    }

    menu::MenuModel model = *menu::MenuModel::Build(kMenu);
};

TEST_F(MenuFrame, F10ArrowsAndEnterChooseAndGiveTheFocusBack) {
    Press(VK_F10);
    EXPECT_EQ(automation::FocusWindow(), menu);
    EXPECT_EQ(PullDown(), 0u);
    Press(VK_RIGHT);
    Press(VK_NEWLINE);
    EXPECT_EQ(InitMenus(), std::vector<USHORT>{500});
    const HWND pullDown = PullDown();
    ASSERT_NE(pullDown, 0u);
    EXPECT_EQ(WinQueryWindow(pullDown, QW_OWNER, FALSE), menu);
    EXPECT_EQ(automation::ActiveWindow(), frame);  // the popup took no activation
    EXPECT_TRUE(Commands(CMDSRC_MENU).empty());

    Press(VK_NEWLINE);
    EXPECT_EQ(Commands(CMDSRC_MENU), std::vector<USHORT>{501});
    EXPECT_EQ(PullDown(), 0u);
    EXPECT_EQ(automation::FocusWindow(), client);
    // Menu mode kept every key from the client.
    for (const Seen& s : LogOf(WM_CHAR)) EXPECT_NE(SHORT1FROMMP(s.mp1) & KC_KEYUP, 0) << SHORT2FROMMP(s.mp2);
}

TEST_F(MenuFrame, AltMnemonicsOpenMnemonicsChooseEscClosesOneLevelAltAloneToggles) {
    Type(U'f', kAlt);
    EXPECT_EQ(InitMenus(), std::vector<USHORT>{400});
    ASSERT_NE(PullDown(), 0u);
    Type(U'N');
    EXPECT_EQ(Commands(CMDSRC_MENU), std::vector<USHORT>{402});

    Type(U'x', kAlt);
    ASSERT_NE(PullDown(), 0u);
    Press(VK_ESC);
    EXPECT_EQ(PullDown(), 0u);
    EXPECT_EQ(automation::FocusWindow(), menu);
    Press(VK_ESC);
    EXPECT_EQ(automation::FocusWindow(), client);

    Press(VK_ALT);
    EXPECT_EQ(automation::FocusWindow(), menu);
    Press(VK_DOWN);
    EXPECT_EQ(InitMenus(), (std::vector<USHORT>{400, 200, 400}));
    Press(VK_ALT);
    EXPECT_EQ(PullDown(), 0u);
    EXPECT_EQ(automation::FocusWindow(), client);
    EXPECT_EQ(Commands(CMDSRC_MENU), std::vector<USHORT>{402});
}

TEST_F(MenuFrame, AnItemDisabledInInitMenuIsGreyedAndCannotBeChosen) {
    OnInitMenu() = [](HWND hwnd, USHORT pullDown) {
        if (pullDown != 400) return;
        const HWND bar = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT, FALSE), FID_MENU);
        WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(401, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    };
    // Both keys are queued before the menu sees either.
    automation::PressChar(U'f', kAlt);
    automation::PressChar(U'o');
    automation::RunUntilIdle();
    EXPECT_EQ(InitMenus(), std::vector<USHORT>{400});
    EXPECT_TRUE(Commands(CMDSRC_MENU).empty());
    EXPECT_EQ(automation::MenuItemAttributes(menu, 401, MIA_DISABLED), MIA_DISABLED);
    const HWND pullDown = PullDown();
    ASSERT_NE(pullDown, 0u);

    // Open's row shows grey text only, New's black text.
    const auto pels = automation::SnapshotWindow(pullDown);
    ASSERT_TRUE(pels);
    const auto layout = menu::LayoutPullDown(model.Bar()[0].pullDown, menu::UiMeasure());
    auto count = [&](size_t row, uint32_t pel) {
        const auto& r = layout.items[row];
        int n = 0;
        for (int32_t y = r.bottom; y < r.top; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) n += pels->pels[static_cast<size_t>(y * pels->width + x)] == pel;
        }
        return n;
    };
    namespace look = platform::window::look;
    EXPECT_EQ(count(0, look::kText), 0);
    EXPECT_GT(count(0, look::kDisabledText), 0);
    EXPECT_GT(count(1, look::kText), 0);

    Press(VK_NEWLINE);  // Open is the selected item
    ClickAt(pullDown, PullDownItem(0, 0));
    EXPECT_TRUE(Commands(CMDSRC_MENU).empty());
    EXPECT_EQ(PullDown(), pullDown);

    // Enabled again while the pull-down is open: the choice reads it now.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(401, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    Type(U'o');
    EXPECT_EQ(Commands(CMDSRC_MENU), std::vector<USHORT>{401});
}

TEST_F(MenuFrame, ClicksOpenChooseAndCloseAndAReleaseOverAnItemChoosesIt) {
    ClickAt(menu, BarItem(2));
    EXPECT_EQ(InitMenus(), std::vector<USHORT>{200});
    HWND pullDown = PullDown();
    ASSERT_NE(pullDown, 0u);
    ClickAt(pullDown, PullDownItem(2, 1));
    EXPECT_EQ(Commands(CMDSRC_MENU), std::vector<USHORT>{202});
    EXPECT_EQ(PullDown(), 0u);

    // A click elsewhere closes the menu and goes no further.
    ClickAt(menu, BarItem(0));
    ASSERT_NE(PullDown(), 0u);
    ClickAt(client, automation::Centre(client));
    EXPECT_EQ(PullDown(), 0u);
    EXPECT_TRUE(LogOf(WM_BUTTON1DOWN).empty());
    EXPECT_EQ(automation::FocusWindow(), client);

    // The open item clicked again closes its pull-down; the separator chooses nothing.
    ClickAt(menu, BarItem(0));
    ClickAt(PullDown(), PullDownItem(0, 2));
    ASSERT_NE(PullDown(), 0u);
    ClickAt(menu, BarItem(0));
    EXPECT_EQ(PullDown(), 0u);

    // Press on the bar, drag into the pull-down, release over an item.
    ASSERT_TRUE(automation::MouseDown(menu, BarItem(1)));
    automation::RunUntilIdle();
    pullDown = PullDown();
    ASSERT_NE(pullDown, 0u);
    ASSERT_TRUE(automation::MouseMove(pullDown, PullDownItem(1, 0)));
    ASSERT_TRUE(automation::MouseUp(pullDown, PullDownItem(1, 0)));
    automation::RunUntilIdle();
    EXPECT_EQ(Commands(CMDSRC_MENU), (std::vector<USHORT>{202, 501}));
    EXPECT_EQ(InitMenus(), (std::vector<USHORT>{200, 400, 400, 500}));

    // A bar item without a pull-down is a command of its own.
    ClickAt(menu, BarItem(3));
    EXPECT_EQ(Commands(CMDSRC_MENU), (std::vector<USHORT>{202, 501, 300}));
}

TEST_F(MenuFrame, KeyUpsActOnNothing) {
    automation::KeyUp(VK_F10);
    automation::KeyUp(0, U'f', kAlt);
    automation::KeyUp(VK_F3);
    automation::RunUntilIdle();
    EXPECT_EQ(automation::FocusWindow(), client);
    EXPECT_TRUE(InitMenus().empty());

    Type(U'x', kAlt);
    automation::KeyUp(VK_NEWLINE);
    automation::KeyUp(0, U'r');
    automation::RunUntilIdle();
    EXPECT_NE(PullDown(), 0u);
    EXPECT_TRUE(LogOf(WM_COMMAND).empty());
}

TEST_F(MenuFrame, F3GoesThroughTheAcceleratorTableToTheClient) {
    Press(VK_F3);
    EXPECT_EQ(Commands(CMDSRC_ACCELERATOR), std::vector<USHORT>{201});
    // The key-down became the command; only the key-up reached the client.
    for (const Seen& s : LogOf(WM_CHAR)) EXPECT_NE(SHORT1FROMMP(s.mp1) & KC_KEYUP, 0);
    Type(U'o', {false, true, false});
    EXPECT_EQ(Commands(CMDSRC_ACCELERATOR), (std::vector<USHORT>{201, 401}));

    WinEnableWindow(frame, FALSE);
    Press(VK_F3);
    WinEnableWindow(frame, TRUE);
    EXPECT_EQ(LogOf(WM_COMMAND).size(), 2u);
}

}  // namespace
}  // namespace kelvo::test
