// WinDlgBox, WinDismissDlg and WinDefDlgProc on a test template with every
// control kind, driven through the automation API by real keys and clicks:
// WM_INITDLG and the first focus, Tab order and groups, the Enter and Esc
// paths, BS_HELP, the result through WinDlgBox, the owner disabled and given
// back its state, activation and focus, and message boxes over a dialog.
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dialog_fixture.h"
#include "platform/host/kernel.h"

namespace kelvo::test {
namespace {

POINTL Middle(HWND hwnd) { return automation::Centre(hwnd); }

TEST_F(DialogTest, InitDlgComesFirstWithEveryItemMadeThenTheFirstTabStopHasTheFocus) {
    EXPECT_TRUE(automation::IsEnabled(frame));
    Open();
    const std::vector<USHORT> order = MessagesSeen({WM_INITDLG, WM_ACTIVATE, WM_SHOW, WM_PAINT});
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), WM_INITDLG);
    EXPECT_EQ(std::count(order.begin(), order.end(), WM_INITDLG), 1);
    {
        std::lock_guard lock(State().mutex);
        EXPECT_TRUE(State().itemsAtInit);
        EXPECT_FALSE(State().visibleAtInit);  // shown only once WM_INITDLG is done
        EXPECT_EQ(State().proposedFocus, Item(kList));
    }
    EXPECT_TRUE(automation::IsShowing(dialog));
    EXPECT_EQ(automation::ActiveWindow(), dialog);
    EXPECT_EQ(automation::FocusWindow(), Item(kList));
    // The owner is the client; its whole frame is disabled.
    EXPECT_FALSE(automation::IsEnabled(frame));
    const auto list = platform::host::ReadListBox(Item(kList));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->items, (std::vector<std::string>{"[..]", "Alpha.gif", "beta.GIF", "cat.gif", "dog.gif",
                                                     "PICTURES", "Zebra.gif"}));
    EXPECT_EQ(list->selection, LIT_NONE);
    // A dialog has no title bar: its frame carries the template's empty text.
    EXPECT_EQ(automation::WindowText(dialog), "");
    // The modal loop still dispatches the thread's posted messages.
    WinPostMsg(client, kPing, 0, 0);
    WinPostMsg(client, kPing, 0, 0);
    automation::WaitIdle();
    EXPECT_EQ(State().pings, 2);
    EXPECT_TRUE(automation::IsShowing(dialog));
}

TEST_F(DialogTest, RefusedDialogsAnswerDidErrorAndLeaveTheOwnerAsItWas) {
    for (USHORT id : {USHORT{999}, kBadItem}) {
        State().result = -1;
        WinPostMsg(client, kRunDialog, MPFROMSHORT(id), 0);
        automation::WaitIdle();
        EXPECT_EQ(State().result, DID_ERROR) << id;
        EXPECT_EQ(Find("#FRAME", id), 0u) << "nothing is left of dialog " << id;
        EXPECT_TRUE(automation::IsEnabled(frame)) << id;
        EXPECT_EQ(automation::FocusWindow(), client) << id;
    }
    // A thread without a queue (the test's) gets no dialog; a window that is no dialog cannot be dismissed.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, TestDlgProc, 0, kAllKinds, nullptr), DID_ERROR);
    EXPECT_FALSE(WinDismissDlg(client, 1));
}

TEST_F(DialogTest, SetDlgItemShortWritesSignedAndUnsignedDecimal) {
    Open();
    struct Case {
        USHORT value;
        BOOL isSigned;
        const char* text;
    };
    for (const Case& c : {Case{320, TRUE, "320"}, Case{static_cast<USHORT>(-5), TRUE, "-5"},
                          Case{0x8000, TRUE, "-32768"}, Case{0xFFFF, FALSE, "65535"}, Case{0, FALSE, "0"}}) {
        EXPECT_TRUE(WinSetDlgItemShort(dialog, kText, c.value, c.isSigned));
        EXPECT_EQ(automation::WindowText(Item(kText)), c.text);
    }
    EXPECT_FALSE(WinSetDlgItemShort(dialog, 4321, 1, TRUE));
    EXPECT_EQ(WinSendDlgItemMsg(dialog, 4321, LM_QUERYITEMCOUNT, 0, 0), 0u);
    EXPECT_EQ(WinSendDlgItemMsg(dialog, kList, LM_QUERYITEMCOUNT, 0, 0), 7u);

    // Dismissed from this thread, the dialog ends with the value given.
    EXPECT_TRUE(WinDismissDlg(dialog, 42));
    automation::WaitIdle();
    EXPECT_EQ(State().result, 42);
    EXPECT_TRUE(automation::IsEnabled(frame));
}

TEST_F(DialogTest, TabAndShiftTabVisitTheTabStopsInTemplateOrder) {
    Open();
    const HWND list = Item(kList), ok = Item(DID_OK), cancel = Item(DID_CANCEL), help = Item(kHelp);
    std::vector<HWND> forward;
    for (int i = 0; i < 5; ++i) {
        Press(VK_TAB);
        forward.push_back(automation::FocusWindow());
    }
    EXPECT_EQ(forward, (std::vector<HWND>{ok, cancel, help, list, ok}));
    std::vector<HWND> backward;
    for (int i = 0; i < 3; ++i) {
        Press(VK_TAB, {.shift = true});
        backward.push_back(automation::FocusWindow());
    }
    EXPECT_EQ(backward, (std::vector<HWND>{list, help, cancel}));
    // Each button is a group of its own: the arrows leave the focus where it is.
    Press(VK_DOWN);
    Press(VK_LEFT);
    EXPECT_EQ(automation::FocusWindow(), cancel);
    // In the list the arrows are the list's: they select, the focus stays.
    Press(VK_TAB);
    Press(VK_TAB);
    Press(VK_DOWN);
    EXPECT_EQ(automation::FocusWindow(), list);
    EXPECT_EQ(platform::host::ReadListBox(list)->selection, 0);
    // Key-ups alone move nothing.
    automation::KeyUp(VK_TAB);
    automation::WaitIdle();
    EXPECT_EQ(automation::FocusWindow(), list);
}

TEST_F(DialogTest, EnterEscAndSpaceEndTheDialogWithTheProceduresResult) {
    struct Case {
        const char* what;
        int tabs;  // from the list, which has the focus first
        USHORT key;
        USHORT command;
        int result;
    };
    const Case cases[] = {
        {"Enter in the list presses the default button", 0, VK_NEWLINE, DID_OK, 7},
        {"Enter on a button presses that one", 2, VK_NEWLINE, DID_CANCEL, 8},
        {"the keypad's Enter likewise", 1, VK_ENTER, DID_OK, 7},
        {"Esc cancels", 0, VK_ESC, DID_CANCEL, 8},
        {"Space presses the focused button", 2, VK_SPACE, DID_CANCEL, 8},
    };
    for (const Case& c : cases) {
        State().result = -1;
        ClearSeen();
        Open();
        for (int i = 0; i < c.tabs; ++i) Press(VK_TAB);
        Press(c.key);
        EXPECT_EQ(State().result, c.result) << c.what;
        const auto commands = SeenOf(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u) << c.what;
        EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), c.command) << c.what;
        EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), c.key == VK_ESC ? CMDSRC_OTHER : CMDSRC_PUSHBUTTON) << c.what;
        // The dialog is gone; the owner has its frame, the activation and the focus back.
        EXPECT_EQ(Find("#FRAME", kAllKinds), 0u) << c.what;
        EXPECT_TRUE(automation::IsEnabled(frame)) << c.what;
        EXPECT_EQ(automation::ActiveWindow(), frame) << c.what;
        EXPECT_EQ(automation::FocusWindow(), client) << c.what;
    }
    EXPECT_EQ(State().dialogsRun, 5);
}

TEST_F(DialogTest, ClicksPressButtonsAndHelpSendsWmHelpOnly) {
    Open();
    ASSERT_TRUE(automation::Click(Item(kHelp), Middle(Item(kHelp))));
    automation::WaitIdle();
    Press(VK_SPACE);  // the click gave Help the focus
    const auto helps = SeenOf(WM_HELP);
    ASSERT_EQ(helps.size(), 2u);
    EXPECT_EQ(SHORT1FROMMP(helps[0].mp1), kHelp);
    EXPECT_EQ(SHORT1FROMMP(helps[0].mp2), CMDSRC_PUSHBUTTON);
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty());
    EXPECT_TRUE(automation::IsShowing(dialog));

    // Pressed and released outside the button: no press.
    const HWND cancel = Item(DID_CANCEL);
    ASSERT_TRUE(automation::MouseDown(cancel, Middle(cancel)));
    ASSERT_TRUE(automation::MouseUp(cancel, {-20, -20}));
    automation::WaitIdle();
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty());

    ASSERT_TRUE(automation::Click(cancel, Middle(cancel)));
    automation::WaitIdle();
    EXPECT_EQ(State().result, 8);
}

TEST_F(DialogTest, WithoutADefaultButtonEnterGoesToTheList) {
    Open(kNoDefault);
    Press(VK_DOWN);
    Press(VK_NEWLINE);
    std::vector<USHORT> notes;
    for (const Seen& s : SeenOf(WM_CONTROL)) {
        EXPECT_EQ(SHORT1FROMMP(s.mp1), kList);
        notes.push_back(SHORT2FROMMP(s.mp1));
    }
    EXPECT_EQ(notes, (std::vector<USHORT>{LN_SELECT, LN_ENTER}));
    EXPECT_TRUE(automation::IsShowing(dialog));
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty());
}

TEST_F(DialogTest, TheOwnersEarlierEnabledStateComesBack) {
    WinEnableWindow(frame, FALSE);
    Open();
    Press(VK_ESC);
    EXPECT_EQ(State().result, 8);
    EXPECT_FALSE(automation::IsEnabled(frame));
    WinEnableWindow(frame, TRUE);
    automation::WaitIdle();
    EXPECT_TRUE(automation::IsEnabled(frame));
}

// A message box raised by a thread without a queue (as the decoder raises
// its reports) while the window thread runs a dialog.
std::atomic<USHORT> gAnswer{0};
void RaiseBox(void*) {
    gAnswer = WinMessageBox(HWND_DESKTOP, State().client, "The file could not be read to its end", "File Error", 0,
                            MB_OK);
}

TEST_F(DialogTest, AMessageBoxFromAnotherThreadRunsOnTheOwnersThreadOverTheDialog) {
    Open();
    const HWND list = Item(kList);
    static std::array<unsigned char, 16384> stack;
    const int tid = _beginthread(RaiseBox, stack.data(), stack.size(), nullptr);
    ASSERT_GT(tid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::host::OpenMessageBoxes().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    automation::WaitIdle();
    const auto boxes = platform::host::OpenMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "File Error");
    EXPECT_EQ(boxes[0].text, "The file could not be read to its end");
    EXPECT_EQ(boxes[0].owner, client);
    EXPECT_EQ(automation::NativeTitle(boxes[0].box), "File Error");
    // Its caption in the window manager's title bar, with only a close;
    // nothing of the manager's around the dialog under it.
    EXPECT_EQ(automation::NativeFrameParts(boxes[0].box), ULONG{FCF_TITLEBAR | FCF_SYSMENU});
    EXPECT_EQ(automation::NativeFrameParts(WinQueryWindow(list, QW_PARENT, FALSE)), 0u);
    EXPECT_EQ(automation::ActiveWindow(), boxes[0].box);
    // The caller waits as a stopped thread would.
    EXPECT_EQ(platform::host::QueryThreadStatus(static_cast<TID>(tid)), platform::host::ThreadStatus::waiting);
    EXPECT_EQ(gAnswer, 0);

    const HWND ok = Find("#BUTTON", MBID_OK, boxes[0].box);
    ASSERT_TRUE(automation::Click(ok, Middle(ok)));
    automation::WaitIdle();
    while (platform::host::QueryThreadStatus(static_cast<TID>(tid)) != platform::host::ThreadStatus::finished &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(gAnswer, MBID_OK);
    EXPECT_TRUE(platform::host::OpenMessageBoxes().empty());
    // The dialog is still up: the frame stays disabled, the dialog has the focus back.
    EXPECT_FALSE(automation::IsEnabled(frame));
    EXPECT_EQ(automation::FocusWindow(), list);
    Press(VK_ESC);
    EXPECT_EQ(State().result, 8);
    EXPECT_TRUE(automation::IsEnabled(frame));
}

// A thread without a queue raises a run of one box, ends it with a post (as
// the decoder ends a file), then raises another box.
constexpr int kRun = 50;
std::atomic<int> gAnsweredOk{0};
void RaiseARun(void*) {
    for (int i = 0; i < kRun; ++i) {
        if (WinMessageBox(HWND_DESKTOP, State().client, "Bad Code Size", "GIF Decoder Error", 0, MB_OK) == MBID_OK)
            ++gAnsweredOk;
    }
    WinPostMsg(State().client, kPing, 0, 0);
    if (WinMessageBox(HWND_DESKTOP, State().client, "Read Past End Of File", "File Error", 0, MB_OK) == MBID_OK)
        ++gAnsweredOk;
}

TEST_F(DialogTest, ARunOfIdenticalBoxesShowsItsFirstFewThenOneThatCountsTheRest) {
    static std::array<unsigned char, 16384> stack;
    const int tid = _beginthread(RaiseARun, stack.data(), stack.size(), nullptr);
    ASSERT_GT(tid, 0);
    std::vector<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::host::QueryThreadStatus(static_cast<TID>(tid)) != platform::host::ThreadStatus::finished &&
           std::chrono::steady_clock::now() < deadline) {
        automation::WaitIdle();
        const auto boxes = platform::host::OpenMessageBoxes();
        if (boxes.empty()) continue;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, client);
        seen.push_back(boxes[0].caption + ": " + boxes[0].text);
        Press(VK_NEWLINE);
    }
    const std::string bad = "GIF Decoder Error: Bad Code Size";
    EXPECT_EQ(seen, (std::vector<std::string>{bad, bad, bad,
                                              bad + "\n\n47 more messages like this one were not shown.",
                                              "File Error: Read Past End Of File"}));
    EXPECT_EQ(gAnsweredOk, kRun + 1);

    // Every box is reported, and the record tells which came up.
    const auto reports = platform::host::Reports();
    ASSERT_EQ(reports.size(), size_t{kRun + 1});
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].shown, i < 3 || i == size_t{kRun}) << i;
    }
    EXPECT_EQ(State().pings, 1);
}

TEST_F(DialogTest, EveryKeyAnswersAMessageBoxOwnedByTheDialog) {
    for (USHORT key : {USHORT{VK_NEWLINE}, USHORT{VK_SPACE}, USHORT{VK_ESC}}) {
        Open();
        const HWND list = Item(kList);
        std::atomic<USHORT> answer{0};
        std::thread raiser([&] { answer = WinMessageBox(HWND_DESKTOP, dialog, "No name given", "Open", 0, MB_OK); });
        while (platform::host::OpenMessageBoxes().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        automation::WaitIdle();
        EXPECT_FALSE(automation::IsEnabled(dialog)) << key;
        Press(key);
        raiser.join();
        EXPECT_EQ(answer, MBID_OK) << key;
        // The dialog is enabled again and has its focus back; it is still up.
        EXPECT_TRUE(automation::IsEnabled(dialog)) << key;
        EXPECT_EQ(automation::FocusWindow(), list) << key;
        EXPECT_TRUE(automation::IsShowing(dialog)) << key;
        Press(VK_ESC);
    }
}

}  // namespace

namespace {

// The program's own templates (resources/dialogs.cpp) under this dialog
// procedure: every item is made, the first focus is where the program's
// procedures leave it to the platform, and Enter goes where each template
// says. Snapshots are written beside the test for a person to look at.
TEST_F(DialogTest, TheProgramsTemplatesComeUpWithTheirFirstFocusAndEnterPath) {
    struct Case {
        USHORT id;
        size_t items;
        const char* focusClass;
        USHORT focus;
        const char* png;
    };
    const Case cases[] = {
        {100, 13, "#LISTBOX", 103, "template_100.png"},
        {200, 15, "#BUTTON", DID_OK, "template_200.png"},
        {300, 11, "#BUTTON", 301, "template_300.png"},  // the button, not the static that shares its id
    };
    for (const Case& c : cases) {
        ClearSeen();
        State().result = -1;
        Open(c.id);
        automation::WindowQuery children;
        children.parent = dialog;
        EXPECT_EQ(automation::FindWindows(children).size(), c.items) << c.id;
        EXPECT_EQ(automation::FocusWindow(), Find(c.focusClass, c.focus, dialog)) << c.id;
        if (const auto pels = automation::SnapshotWindow(dialog)) automation::WritePng(*pels, c.png);

        Press(VK_NEWLINE);
        if (c.id == 100) {
            // No default button: the list, which has the focus, takes Enter.
            ASSERT_EQ(SeenOf(WM_CONTROL).size(), 1u);
            EXPECT_EQ(SeenOf(WM_CONTROL)[0].mp1, MPFROM2SHORT(103, LN_ENTER));
        } else {
            ASSERT_EQ(SeenOf(WM_COMMAND).size(), 1u) << c.id;
            EXPECT_EQ(SHORT1FROMMP(SeenOf(WM_COMMAND)[0].mp1), c.focus) << c.id;
        }
        if (c.id == 200) {
            EXPECT_EQ(State().result, 7);
            continue;
        }
        EXPECT_TRUE(automation::IsShowing(dialog)) << c.id;
        Press(VK_ESC);
        EXPECT_EQ(State().result, 8) << c.id;
    }
}

}  // namespace
}  // namespace kelvo::test
