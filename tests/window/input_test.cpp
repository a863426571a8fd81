// Input through the display: WM_CHAR as the focus window gets it, key-ups
// that act on nothing, the accelerator hook, mouse messages under the pointer
// and under the capture, the native resize and maximise, and a post from
// another thread ending a wait on the display.
#include <gtest/gtest.h>

#include <thread>

#include "display_fixture.h"
#include "window/queue.h"

namespace kelvo::test {
namespace {

// Copies the matching entries in log order. The log keeps growing until Clear is called, so a
// later count in the same test still includes what earlier steps produced.
std::vector<Seen> SeenBy(HWND hwnd, USHORT msg) {
    std::vector<Seen> out;
    for (const Seen& s : TheLog().All()) {
        if (s.hwnd == hwnd && s.msg == msg) out.push_back(s);
    }
    return out;
}

// Arrow keys go on to the frame's vertical scroll bar, as the program does.
MRESULT ForwardArrows(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    // The virtual key is the high half of mp2. Key-ups are forwarded as well as key-downs, with
    // mp1 unchanged, so the scroll bar itself has to tell them apart by KC_KEYUP.
    if (msg == WM_CHAR && (SHORT2FROMMP(mp2) == VK_DOWN || SHORT2FROMMP(mp2) == VK_UP)) {
        const HWND frame = WinQueryWindow(hwnd, QW_PARENT, FALSE);
        return WinSendMsg(WinWindowFromID(frame, FID_VERTSCROLL), WM_CHAR, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Five messages are due: a down and an up from PressChar, a lone down from KeyDown, and a down and
// an up from PressKey.
TEST(Keys, WmCharCarriesFlagsCharacterAndVirtualKey) {
    Desktop d;
    HWND client = 0;
    MakeStdFrame(&client);
    automation::PressChar(U'a');
    automation::KeyDown(VK_LEFT, 0, {.shift = true});
    automation::PressKey(VK_NEWLINE);
    automation::RunUntilIdle();
    const std::vector<Seen> chars = SeenBy(client, WM_CHAR);
    ASSERT_EQ(chars.size(), 5u);
    struct Expect {
        USHORT flags, character, vk;
    };
    // The entries follow the order of the calls above. A character key has virtual key 0, Left has
    // character 0 and no KC_CHAR, and VK_NEWLINE fills both fields and sets both flags.
    const Expect expected[] = {
        {KC_CHAR, 'a', 0},
        {KC_CHAR | KC_KEYUP, 'a', 0},
        {KC_VIRTUALKEY | KC_SHIFT, 0, VK_LEFT},
        {KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE},
        {KC_VIRTUALKEY | KC_CHAR | KC_KEYUP, '\r', VK_NEWLINE},
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        EXPECT_EQ(SHORT1FROMMP(chars[i].mp1), expected[i].flags) << i;
        // The repeat count is the low byte of this half. The mask drops the scan code above it,
        // which is not checked here.
        EXPECT_EQ((SHORT2FROMMP(chars[i].mp1) & 0xFF), 1) << "repeat count";
        EXPECT_EQ(SHORT1FROMMP(chars[i].mp2), expected[i].character) << i;
        EXPECT_EQ(SHORT2FROMMP(chars[i].mp2), expected[i].vk) << i;
    }
}

TEST(Keys, KeyUpsActOnNothingWhileKeyDownsScrollAndCommand) {
    Desktop d;
    TheHandler() = ForwardArrows;
    HWND client = 0;
    const HWND frame = MakeStdFrame(&client);
    const HWND vert = WinWindowFromID(frame, FID_VERTSCROLL);
    // Position 0 in a range of 0 to 10 leaves room below, so that a line down has somewhere to go.
    WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 10));
    automation::RunUntilIdle();

    // These ups have no downs before them. Had either one acted, a WM_VSCROLL or the F3
    // accelerator's WM_COMMAND would show up in the client's log.
    automation::KeyUp(VK_DOWN);
    automation::KeyUp(VK_F3);
    automation::RunUntilIdle();
    EXPECT_TRUE(SeenBy(client, WM_VSCROLL).empty());
    EXPECT_TRUE(SeenBy(client, WM_COMMAND).empty());
    EXPECT_EQ(SeenBy(client, WM_CHAR).size(), 2u) << "key-ups still reach the focus window";

    automation::KeyDown(VK_DOWN);
    automation::KeyDown(VK_F3);
    automation::RunUntilIdle();
    const std::vector<Seen> scrolls = SeenBy(client, WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 1u);
    // The scroll command is in the high half of mp2. The message reaches the client by way of the
    // bar: the client forwards the key, and the bar turns it into a line down.
    EXPECT_EQ(SHORT2FROMMP(scrolls[0].mp2), SB_LINEDOWN);
    const std::vector<Seen> commands = SeenBy(client, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u) << "the accelerator, in place of the key";
    // 201 is the command that the test module's accelerator table gives for F3.
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), 201);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_ACCELERATOR);
    // Two key-ups from before plus the Down key. The F3 press is missing because it became the
    // WM_COMMAND.
    EXPECT_EQ(SeenBy(client, WM_CHAR).size(), 3u);
    // Takes ForwardArrows out again, so that it does not answer for windows made after this test.
    TheHandler() = nullptr;
}

// The two children split their parent side by side: a covers x 0 to 49 and b covers x 50 to 99. A
// point in b is therefore 50 further right when given in a's coordinates.
TEST(Mouse, GoesUnderThePointerAndStaysWithTheButtonsWindow) {
    Desktop d;
    const HWND top = WinCreateWindow(HWND_DESKTOP, kClass, "", WS_VISIBLE, 50, 50, 100, 40, 0, HWND_TOP, 0, nullptr,
                                     nullptr);
    const HWND a = WinCreateWindow(top, kClass, "", WS_VISIBLE, 0, 0, 50, 40, 0, HWND_TOP, 1, nullptr, nullptr);
    const HWND b = WinCreateWindow(top, kClass, "", WS_VISIBLE, 50, 0, 50, 40, 0, HWND_TOP, 2, nullptr, nullptr);
    automation::RunUntilIdle();

    automation::Click(a, {5, 7});
    automation::RunUntilIdle();
    ASSERT_EQ(SeenBy(a, WM_BUTTON1DOWN).size(), 1u);
    EXPECT_EQ(SeenBy(a, WM_BUTTON1DOWN)[0].mp1, MPFROM2SHORT(5, 7));
    EXPECT_EQ(SeenBy(a, WM_BUTTON1UP).size(), 1u);

    // Pressed in a, released over b: a keeps every message, in its own
    // coordinates.
    automation::MouseDown(a, {10, 10});
    // The press in a started an implicit capture that lasts until the button is released, so this
    // move and the release below go to a although the pointer is over b.
    automation::MouseMove(b, {20, 10});
    automation::MouseUp(b, {20, 10});
    automation::RunUntilIdle();
    EXPECT_TRUE(SeenBy(b, WM_MOUSEMOVE).empty());
    EXPECT_TRUE(SeenBy(b, WM_BUTTON1UP).empty());
    // The first release is from the click above, the second from the drag. The latter was at x 20
    // in b, which is 50 + 20 = 70 in a.
    ASSERT_EQ(SeenBy(a, WM_BUTTON1UP).size(), 2u);
    EXPECT_EQ(SeenBy(a, WM_BUTTON1UP)[1].mp1, MPFROM2SHORT(70, 10));

    // Once released, b gets what is over it, unless it is disabled.
    automation::MouseMove(b, {1, 1});
    automation::RunUntilIdle();
    EXPECT_EQ(SeenBy(b, WM_MOUSEMOVE).size(), 1u);
    WinEnableWindow(b, FALSE);
    automation::Click(b, {3, 3});
    automation::DoubleClick(a, {3, 3});
    automation::RunUntilIdle();
    EXPECT_TRUE(SeenBy(b, WM_BUTTON1DOWN).empty());
    EXPECT_EQ(SeenBy(a, WM_BUTTON1DBLCLK).size(), 1u);

    // Explicit capture: b's... a's capture takes what happens over b.
    WinEnableWindow(b, TRUE);
    WinSetCapture(HWND_DESKTOP, a);
    automation::MouseMove(b, {2, 2});
    automation::RunUntilIdle();
    // Still the one move from before the capture; the move just made over b did not reach it.
    EXPECT_EQ(SeenBy(b, WM_MOUSEMOVE).size(), 1u);
    WinSetCapture(HWND_DESKTOP, 0);
}

// In WM_SETFOCUS, mp1 names the other window of the change and mp2 is TRUE for the one gaining the
// focus, FALSE for the one losing it.
TEST(Focus, MovesWithWmSetFocusToTheOldAndThenTheNew) {
    Desktop d;
    const HWND top = WinCreateWindow(HWND_DESKTOP, kClass, "", WS_VISIBLE, 0, 0, 40, 40, 0, HWND_TOP, 0, nullptr,
                                     nullptr);
    const HWND a = WinCreateWindow(top, kClass, "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    const HWND b = WinCreateWindow(top, kClass, "", WS_VISIBLE, 20, 0, 10, 10, 0, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a));
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, b));
    std::vector<std::tuple<HWND, MPARAM, MPARAM>> focus;
    for (const Seen& s : TheLog().All()) {
        // The parent's own messages are left out. It held the focus before a, as the first
        // expected entry shows.
        if (s.msg == WM_SETFOCUS && (s.hwnd == a || s.hwnd == b)) focus.emplace_back(s.hwnd, s.mp1, s.mp2);
    }
    const std::vector<std::tuple<HWND, MPARAM, MPARAM>> expected{
        {a, MPFROMHWND(top), TRUE}, {a, MPFROMHWND(b), FALSE}, {b, MPFROMHWND(a), TRUE}};
    EXPECT_EQ(focus, expected);
    // The focus goes with its window.
    WinDestroyWindow(b);
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP, FALSE), b);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP, FALSE), top);
}

TEST(Native, MaximiseGivesWmMinMaxFrameThenOneWmSizeOfTheFinalSize) {
    Desktop d;
    HWND client = 0;
    const HWND frame = MakeStdFrame(&client);
    automation::RunUntilIdle();
    // Drops what creating the frame logged, so that the sizes counted below come from the maximise
    // alone.
    TheLog().Clear();
    ASSERT_TRUE(automation::MaximiseNative(frame));
    automation::RunUntilIdle();
    // The whole sequence is compared, so an intermediate WM_SIZE, or one ahead of WM_MINMAXFRAME,
    // would fail.
    EXPECT_EQ(MessagesOf(client, {WM_MINMAXFRAME, WM_SIZE}), (std::vector<USHORT>{WM_MINMAXFRAME, WM_SIZE}));
    const std::vector<Seen> minmax = SeenBy(client, WM_MINMAXFRAME);
    ASSERT_EQ(minmax.size(), 1u);
    RECTL desktop{}, frameRect{}, clientRect{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    WinQueryWindowRect(frame, &frameRect);
    WinQueryWindowRect(client, &clientRect);
    // A window rectangle starts at (0, 0), so its right and top are the width and height.
    EXPECT_EQ(std::tuple(frameRect.xRight, frameRect.yTop), std::tuple(desktop.xRight, desktop.yTop));
    EXPECT_EQ(SeenBy(client, WM_SIZE)[0].mp2, MPFROM2SHORT(clientRect.xRight, clientRect.yTop));
    const RECTL onDesktop = automation::DesktopRect(frame);
    EXPECT_EQ(std::tuple(onDesktop.xLeft, onDesktop.yBottom), std::tuple(0, 0));
}

TEST(Native, AResizeKeepsTheTopEdgeAndRepaintsTheClient) {
    Desktop d;
    HWND client = 0;
    const HWND frame = MakeStdFrame(&client);
    automation::RunUntilIdle();
    const RECTL before = automation::DesktopRect(frame);
    TheLog().Clear();
    ASSERT_TRUE(automation::ResizeNative(frame, 500, 300));
    automation::RunUntilIdle();
    const RECTL after = automation::DesktopRect(frame);
    // Since y grows upwards, keeping the top edge means that the bottom one moves: it must end up
    // 300 below the old top.
    EXPECT_EQ(std::tuple(after.xLeft, after.yTop, after.xRight - after.xLeft, after.yTop - after.yBottom),
              std::tuple(before.xLeft, before.yTop, 500, 300));
    EXPECT_EQ(SeenBy(client, WM_SIZE).size(), 1u);
    EXPECT_EQ(SeenBy(client, WM_PAINT).size(), 1u);
    RECTL c{};
    WinQueryWindowRect(client, &c);
    // Right and top are exclusive, so this is the last pel inside the top right corner. PelAt
    // gives 0xFF000000 outside the window, which cannot match the client colour.
    EXPECT_EQ(PelAt(client, c.xRight - 1, c.yTop - 1), static_cast<uint32_t>(kClientColour));

    // The native close asks the frame, which asks the client.
    ASSERT_TRUE(automation::CloseNative(frame));
    automation::RunUntilIdle();
    EXPECT_EQ(SeenBy(client, WM_CLOSE).size(), 1u);

    // Disabled (under a modal dialog), the frame keeps the request until it
    // is enabled again; once only.
    WinEnableWindow(frame, FALSE);
    ASSERT_TRUE(automation::CloseNative(frame));
    automation::RunUntilIdle();
    EXPECT_EQ(SeenBy(client, WM_CLOSE).size(), 1u) << "closed while disabled";
    WinEnableWindow(frame, TRUE);
    automation::RunUntilIdle();
    EXPECT_EQ(SeenBy(client, WM_CLOSE).size(), 2u) << "the kept close was lost";
    // A second round of disabling and enabling shows that the first enable used the request up.
    WinEnableWindow(frame, FALSE);
    WinEnableWindow(frame, TRUE);
    automation::RunUntilIdle();
    EXPECT_EQ(SeenBy(client, WM_CLOSE).size(), 2u) << "the kept close came twice";
}

TEST(Loop, APostFromAnotherThreadEndsTheWaitOnTheDisplay) {
    Desktop d;
    const HWND w = WinCreateWindow(HWND_DESKTOP, kClass, "", WS_VISIBLE, 0, 0, 20, 20, 0, HWND_TOP, 0, nullptr,
                                   nullptr);
    // Empties the queue first, the pending paint included; otherwise WinGetMsg could return at
    // once and no wait would take place.
    automation::RunUntilIdle();
    const auto queue = platform::window::FindQueue(d.hmq);
    // Holds the post back until the queue reports that it is waiting, so that the message has to
    // wake the main thread and is not already there when WinGetMsg looks.
    std::thread poster([&] {
        while (!queue->IsWaiting()) std::this_thread::yield();
        WinPostMsg(w, WM_USER + 5, 0, 0);
    });
    QMSG qmsg;
    ASSERT_TRUE(WinGetMsg(d.hab, &qmsg, 0, 0, 0));
    poster.join();
    EXPECT_EQ(qmsg.msg, WM_USER + 5);
}

}  // namespace
}  // namespace kelvo::test
