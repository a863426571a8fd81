// The list box as a window on the headless display, the test thread its
// window thread: the LM_ messages the program sends, LN_SELECT and LN_ENTER
// from the mouse and the keys, and scrolling a list longer than the box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/control_support.h"
#include "controls/listbox_layout.h"
#include "controls/scrollbar_geometry.h"
#include "platform.h"
#include "platform/host/automation.h"
#include "platform/host/dialogs.h"
#include "window/control.h"

namespace kelvo::test {
namespace {

namespace automation = platform::automation;
using platform::controls::ListBoxGeometry;

constexpr USHORT kListId = 103;

struct Note {
    USHORT id;
    USHORT code;
};
std::vector<Note> gNotes;
std::vector<USHORT> gForwardedKeys;

MRESULT OwnerProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL) gNotes.push_back({SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)});
    if (msg == WM_CHAR && (SHORT1FROMMP(mp1) & KC_KEYUP) == 0) gForwardedKeys.push_back(SHORT2FROMMP(mp2));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ListBoxWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(automation::UseHeadlessDisplay());
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_TRUE(WinRegisterClass(hab, "LISTOWNER", OwnerProc, CS_SIZEREDRAW, 0));
        owner = WinCreateWindow(HWND_DESKTOP, "LISTOWNER", "", WS_VISIBLE, 100, 100, 400, 300, 0, HWND_TOP, 1,
                                nullptr, nullptr);
        // The Open dialog's lists: 87 x 56 dialog units.
        list = WinCreateWindow(owner, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 10, 10, 174, 105, owner, HWND_TOP,
                               kListId, nullptr, nullptr);
        ASSERT_NE(list, 0u);
        WinSetFocus(HWND_DESKTOP, list);
        automation::RunUntilIdle();
        geometry = platform::controls::LayoutListBox(174, 105, platform::controls::ControlFont().Metrics().lineHeight,
                                                     platform::window::look::kScrollBarThickness);
        gNotes.clear();
    }
    void TearDown() override {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string text = "entry" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str()));
        }
        automation::RunUntilIdle();
        gNotes.clear();
    }
    POINTL RowPoint(int offset) {
        const auto r = platform::controls::RowRect(geometry, offset);
        return {r.right - 4, (r.bottom + r.top) / 2};  // right of any text
    }
    SHORT Selection() { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))); }
    SHORT Top() { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, 0, 0))); }
    std::vector<USHORT> Codes() {
        std::vector<USHORT> codes;
        for (const Note& n : gNotes) {
            EXPECT_EQ(n.id, kListId);
            codes.push_back(n.code);
        }
        gNotes.clear();
        return codes;
    }
    void Key(USHORT key) {
        automation::PressKey(key);
        automation::RunUntilIdle();
    }
    void Char(char32_t ch) {
        automation::PressChar(ch);
        automation::RunUntilIdle();
    }

    HAB hab = 0;
    HMQ hmq = 0;
    HWND owner = 0;
    HWND list = 0;
    ListBoxGeometry geometry;
};

using CodeList = std::vector<USHORT>;

TEST_F(ListBoxWindow, AnswersTheMessagesOfTheOpenDialog) {
    auto insert = [&](const char* text) {
        return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(text))));
    };
    EXPECT_EQ(insert("[-C-]"), 0);
    EXPECT_EQ(insert("[GIFS]"), 1);
    EXPECT_EQ(insert("[..]"), 1);
    EXPECT_EQ(insert("[\xC3\xA4pfel]"), 3);  // non-ASCII bytes sort after the letters
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 4);
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), 0))), LIT_ERROR);

    // Nothing selected: LIT_NONE whatever the start index.
    for (SHORT start : {SHORT{LIT_FIRST}, SHORT{0}, SHORT{2}, SHORT{250}}) {
        EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(start), 0))), LIT_NONE);
    }
    EXPECT_TRUE(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)));
    EXPECT_EQ(Codes(), CodeList{LN_SELECT});
    // Single selection: a stale start index, past the selection or the list, still finds it.
    for (SHORT start : {SHORT{LIT_FIRST}, SHORT{2}, SHORT{3}, SHORT{250}}) {
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(start), 0)), 2) << start;
    }

    struct Case {
        SHORT index;
        USHORT max;
        const char* text;
        MRESULT length;
    };
    const Case cases[] = {
        {2, 20, "[GIFS]", 6},
        {2, 4, "[GI", 3},                  // never past the maximum, terminator included
        {3, 3, "[", 1},                    // never inside a character: "[\xC3" would cut one
        {3, 4, "[\xC3\xA4", 3},
        {3, 20, "[\xC3\xA4pfel]", 8},
        {LIT_NONE, 20, "", 0},
        {9, 20, "", 0},
        {-5, 20, "", 0},
    };
    for (const Case& c : cases) {
        char buffer[24];
        std::memset(buffer, 'X', sizeof buffer);
        const MRESULT length = WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(c.index, c.max), MPFROMP(buffer));
        EXPECT_EQ(length, c.length) << c.index << "/" << c.max;
        EXPECT_STREQ(buffer, c.text) << c.index << "/" << c.max;
        EXPECT_EQ(buffer[c.max], 'X') << "written past the maximum " << c.max;
    }
    char untouched = 'X';
    EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 0), MPFROMP(&untouched)), 0u);
    EXPECT_EQ(untouched, 'X');

    EXPECT_TRUE(WinSendMsg(list, LM_DELETEALL, 0, 0));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 0);
    EXPECT_EQ(Selection(), LIT_NONE);
    EXPECT_TRUE(Codes().empty());  // emptying is no change of selection the owner hears of
}

TEST_F(ListBoxWindow, MouseSelectsAndADoubleClickEnters) {
    Fill(4);
    ASSERT_TRUE(automation::Click(list, RowPoint(1)));
    automation::RunUntilIdle();
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(Codes(), CodeList{LN_SELECT});
    ASSERT_TRUE(automation::Click(list, RowPoint(1)));
    automation::RunUntilIdle();
    EXPECT_TRUE(Codes().empty());  // the same entry again: no change
    ASSERT_TRUE(automation::Click(list, RowPoint(5)));  // below the last entry
    automation::RunUntilIdle();
    EXPECT_EQ(Selection(), 1);
    EXPECT_TRUE(Codes().empty());

    ASSERT_TRUE(automation::DoubleClick(list, RowPoint(3)));
    automation::RunUntilIdle();
    EXPECT_EQ(Selection(), 3);
    EXPECT_EQ(Codes(), (CodeList{LN_SELECT, LN_ENTER}));
    EXPECT_EQ(automation::FocusWindow(), list);
}

TEST_F(ListBoxWindow, KeysSelectEnterEntersAndOtherKeysGoToTheOwner) {
    const char* names[] = {"apple", "Banana", "berry", "cherry", "date"};
    for (const char* n : names) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(n));
    automation::RunUntilIdle();
    gNotes.clear();
    struct Step {
        USHORT key;
        char32_t ch;
        SHORT selection;
    };
    const Step steps[] = {
        {VK_DOWN, 0, 0},  // from no selection: the top entry
        {VK_DOWN, 0, 1}, {VK_END, 0, 4}, {VK_UP, 0, 3}, {VK_HOME, 0, 0}, {VK_PAGEDOWN, 0, 4},
        {0, 'b', 1},      {0, 'B', 2},   {0, 'b', 1},   {0, 'c', 3},
    };
    for (const Step& s : steps) {
        if (s.key != 0) {
            Key(s.key);
        } else {
            Char(s.ch);
        }
        EXPECT_EQ(Selection(), s.selection) << s.key << "/" << static_cast<char>(s.ch);
    }
    EXPECT_EQ(Codes(), CodeList(std::size(steps), LN_SELECT));
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_UP);  // at the top already: no change, no notification
    EXPECT_EQ(Codes(), CodeList(3, LN_SELECT));

    // A key-up alone does nothing.
    automation::KeyUp(VK_DOWN);
    automation::RunUntilIdle();
    EXPECT_EQ(Selection(), 0);
    // Enter: the owner is asked first (it answers FALSE), then LN_ENTER.
    gForwardedKeys.clear();
    Key(VK_NEWLINE);
    EXPECT_EQ(Codes(), CodeList{LN_ENTER});
    Key(VK_TAB);
    Key(VK_ESC);
    EXPECT_EQ(gForwardedKeys, (std::vector<USHORT>{VK_NEWLINE, VK_TAB, VK_ESC}));
    EXPECT_TRUE(Codes().empty());
}

TEST_F(ListBoxWindow, ScrollsAListLongerThanTheBox) {
    ASSERT_EQ(geometry.visibleRows, 6);
    automation::WindowQuery query;
    query.className = "#SCROLLBAR";
    query.parent = list;
    const HWND bar = automation::FindWindow(query);
    ASSERT_NE(bar, 0u);
    Fill(3);
    EXPECT_FALSE(automation::IsEnabled(bar));  // everything fits
    Fill(27);
    EXPECT_TRUE(automation::IsEnabled(bar));
    EXPECT_EQ(automation::ScrollBar(bar).last, 24);

    Key(VK_END);
    EXPECT_EQ(Selection(), 29);
    EXPECT_EQ(Top(), 24);
    EXPECT_EQ(automation::ScrollBar(bar).position, 24);
    // The highlight is drawn on the last row shown.
    const auto pels = automation::SnapshotWindow(list);
    ASSERT_TRUE(pels);
    auto pel = [&](POINTL p) { return pels->pels[static_cast<size_t>(p.y) * static_cast<size_t>(pels->width) + static_cast<size_t>(p.x)]; };
    EXPECT_EQ(pel(RowPoint(5)), platform::window::look::kHighlight);
    EXPECT_EQ(pel(RowPoint(4)), platform::window::look::kWindow);

    Key(VK_PAGEUP);
    EXPECT_EQ(Selection(), 24);
    EXPECT_EQ(Top(), 24);
    Key(VK_UP);
    EXPECT_EQ(Top(), 23);  // scrolled just enough to show the selection

    // The scroll bar's arrow moves the view, not the selection.
    RECTL r{};
    WinQueryWindowRect(bar, &r);
    const auto layout = platform::controls::scrollbar::ComputeLayout({true, r.xRight, r.yTop, 0, 24, 23});
    ASSERT_TRUE(automation::Click(bar, {(layout.arrowDec.left + layout.arrowDec.right) / 2,
                                        (layout.arrowDec.bottom + layout.arrowDec.top) / 2}));
    automation::RunUntilIdle();
    EXPECT_EQ(Top(), 22);
    EXPECT_EQ(Selection(), 23);
    EXPECT_EQ(automation::ScrollBar(bar).position, 22);
    EXPECT_EQ(automation::FocusWindow(), list);

    // Dragging above the rows scrolls up a row at a time, selecting as it goes.
    gNotes.clear();
    ASSERT_TRUE(automation::Drag(list, RowPoint(2), {RowPoint(0).x, RowPoint(0).y + 40}, 3));
    automation::RunUntilIdle();
    EXPECT_LT(Top(), 22);
    EXPECT_EQ(Selection(), Top());
    EXPECT_FALSE(Codes().empty());
}

}  // namespace

// A real mouse drags in many small steps; the list answers each one, and the
// slider must follow the pointer all the way, as it does for one long jump.
TEST_F(ListBoxWindow, TheSliderFollowsADragWhateverTheStepSize) {
    for (int i = 0; i < 5000; ++i) {
        const std::string text = "PIC" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i);
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str()));
    }
    automation::RunUntilIdle();
    automation::WindowQuery query;
    query.className = "#SCROLLBAR";
    query.parent = list;
    const HWND bar = automation::FindWindow(query);
    ASSERT_NE(bar, 0u);
    RECTL r{};
    WinQueryWindowRect(bar, &r);
    const SHORT last = automation::ScrollBar(bar).last;
    const platform::controls::scrollbar::Shape shape{true, r.xRight, r.yTop, 0, last, 0};
    const auto layout = platform::controls::scrollbar::ComputeLayout(shape);
    // 40 pels down from the slider's middle.
    const POINTL grab{(layout.slider.left + layout.slider.right) / 2, (layout.slider.bottom + layout.slider.top) / 2};
    const POINTL to{grab.x, grab.y - 40};
    const int expected = platform::controls::scrollbar::PositionForOffset(shape, layout, 40);
    ASSERT_GT(expected, 1000);
    for (const int steps : {1, 40, 1}) {
        WinSendMsg(list, LM_SETTOPINDEX, MPFROMSHORT(0), 0);
        automation::RunUntilIdle();
        ASSERT_EQ(Top(), 0);
        ASSERT_TRUE(automation::Drag(bar, grab, to, steps));
        automation::RunUntilIdle();
        EXPECT_EQ(Top(), expected) << steps << " steps";
        EXPECT_EQ(automation::ScrollBar(bar).position, expected) << steps << " steps";
    }
}

}  // namespace kelvo::test
