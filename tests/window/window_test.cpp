// Windows: creation with WM_CREATE inside it, destruction with WM_DESTROY
// over the tree, stale and foreign handles, text, state changes and their
// notifications, z-order and ids, and class registration.
#include <cstring>
#include <string>
#include <thread>

#include "platform/host/window.h"
#include "window/classes.h"
#include "window_fixture.h"

namespace kelvo::test {
namespace {

// The cases call the window functions directly and compare return values with what the window
// procedure saw. A handler set through TheHandler looks at the system from inside a message, while
// the log shows afterwards which messages came and in what order. Handlers here answer 0 to
// WM_CREATE unless creation is meant to fail, since another answer refuses the window. Window
// counts cover the whole process, so a case that compares them depends on earlier cases having
// cleaned up.
TEST(Window, WmCreateArrivesInsideCreationWithTheWindowInPlace) {
    Connection c;
    const HWND owner = MakeWindow();
    const HWND parent = MakeWindow();
    struct {
        HWND self = 0, parent = 0, owner = 0, fromId = 0;
        MPARAM ctlData = 0;
        std::string text, queriedText;
        USHORT id = 0;
        SHORT cx = 0;
    } inside;
    TheHandler() = [&](HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        // The parent test singles out the child under examination, since owner and parent
        // themselves sit on the desktop.
        if (msg == WM_CREATE && WinQueryWindow(hwnd, QW_PARENT, FALSE) == parent) {
            const auto* create = static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
            inside.self = hwnd;
            inside.parent = create->hwndParent;
            inside.owner = WinQueryWindow(hwnd, QW_OWNER, FALSE);
            // Finding id 77 here shows that the window is already linked into its parent before
            // WM_CREATE is answered.
            inside.fromId = WinWindowFromID(parent, 77);
            inside.ctlData = mp1;
            inside.text = create->pszText;
            inside.id = create->id;
            inside.cx = create->cx;
            char buffer[16];
            WinQueryWindowText(hwnd, sizeof buffer, buffer);
            // The buffer ends with this call of the handler, so the text is copied into a string
            // that outlives it.
            inside.queriedText = buffer;
        }
        return 0;
    };
    int ctlData = 5;
    const HWND child =
        WinCreateWindow(parent, kClass, "child", 0, 1, 2, 30, 40, owner, HWND_TOP, 77, &ctlData, nullptr);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(inside.self, child);
    EXPECT_EQ(inside.parent, parent);
    EXPECT_EQ(inside.owner, owner);
    EXPECT_EQ(inside.fromId, child);
    // mp1 is the address passed as control data. The pointer is compared and the 5 behind it is
    // not read.
    EXPECT_EQ(inside.ctlData, MPFROMP(&ctlData));
    EXPECT_EQ(inside.text, "child");
    EXPECT_EQ(inside.queriedText, "child");
    EXPECT_EQ(inside.id, 77);
    EXPECT_EQ(inside.cx, 30);
    EXPECT_EQ(WinQueryWindow(parent, QW_PARENT, FALSE), HWND_DESKTOP);
}

TEST(Window, ANonzeroAnswerToWmCreateAbortsCreation) {
    Connection c;
    HWND grandchild = 0;
    TheHandler() = [&](HWND hwnd, USHORT msg, MPARAM, MPARAM mp2) -> MRESULT {
        // The grandchild has an empty text, so its own WM_CREATE, nested in this one, falls
        // through to 0 and it is really created.
        if (msg == WM_CREATE && std::strcmp(static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2))->pszText, "no") == 0) {
            grandchild = MakeWindow(hwnd);
            return TRUE;
        }
        return 0;
    };
    const auto before = platform::host::QueryWindowCounts().windows;
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, kClass, "no", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
    // An unchanged count means that the refused window and the grandchild made inside it are both
    // gone.
    EXPECT_EQ(platform::host::QueryWindowCounts().windows, before);
    ASSERT_NE(grandchild, 0u);
    EXPECT_EQ(TheLog().Messages(grandchild), (std::vector<USHORT>{WM_CREATE, WM_DESTROY}));
    // The refused window gets no WM_DESTROY of its own: any that was logged must belong to the
    // grandchild.
    for (const Seen& seen : TheLog().All()) EXPECT_FALSE(seen.msg == WM_DESTROY && seen.hwnd != grandchild);
}

// WM_DESTROY goes parent first, then down the tree topmost child first, while
// every handle of the tree still answers; destroying again from inside is
// harmless; afterwards the whole tree is gone.
TEST(Window, DestroySendsWmDestroyParentFirstThenTheHandlesGo) {
    Connection c;
    const HWND root = MakeWindow();
    const HWND top = MakeWindow(root, 1);
    // The tree is root with top above bottom, and deep under top. The expected order root, top,
    // deep, bottom therefore finishes top's subtree before moving on to its sibling.
    const HWND bottom = WinCreateWindow(root, kClass, "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 2, nullptr, nullptr);
    const HWND deep = MakeWindow(top, 3);
    std::vector<HWND> order;
    TheHandler() = [&](HWND hwnd, USHORT msg, MPARAM, MPARAM) -> MRESULT {
        if (msg != WM_DESTROY) return 0;
        order.push_back(hwnd);
        EXPECT_NE(WinQueryWindow(hwnd, QW_PARENT, FALSE), 0u);
        EXPECT_EQ(WinWindowFromID(root, 2), bottom);
        EXPECT_TRUE(WinDestroyWindow(root));
        // During root's message deep has not had its own WM_DESTROY yet. The call still returns
        // TRUE and sends nothing extra, or deep would appear early or twice in order.
        EXPECT_TRUE(WinDestroyWindow(deep));
        return 0;
    };
    EXPECT_TRUE(WinDestroyWindow(root));
    EXPECT_EQ(order, (std::vector<HWND>{root, top, deep, bottom}));
    for (HWND gone : {root, top, bottom, deep}) EXPECT_EQ(WinQueryWindow(gone, QW_PARENT, FALSE), 0u);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP, FALSE), 0u);
    EXPECT_EQ(platform::host::QueryWindowCounts().windows, 0u);
}

TEST(Window, StaleAndForeignHandlesFailCleanly) {
    Connection c;
    const HWND gone = MakeWindow();
    ASSERT_TRUE(WinDestroyWindow(gone));
    const HWND live = MakeWindow();  // may reuse the slot, never the handle
    EXPECT_NE(live, gone);

    // The list holds zero, a destroyed window, a number that is no window here, handles of other
    // kinds (queue and hab) and HWND_TOP, which names a place in the z-order and not a window.
    for (const HWND bad : {HWND{0}, gone, HWND{0x12345678}, HWND{c.hmq}, HWND{c.hab}, HWND_TOP}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(WinSendMsg(bad, WM_USER, 0, 0), 0u);
        // Zero is left out here and as the message box's owner below, so the case claims nothing
        // about it in those two places.
        if (bad != 0) {
            EXPECT_FALSE(WinPostMsg(bad, WM_USER, 0, 0));
        }
        EXPECT_FALSE(WinDestroyWindow(bad));
        EXPECT_EQ(WinQueryWindow(bad, QW_PARENT, FALSE), 0u);
        EXPECT_EQ(WinWindowFromID(bad, 0), 0u);
        EXPECT_FALSE(WinSetWindowText(bad, "x"));
        // The buffer starts filled so that the check can tell an emptied buffer from an untouched
        // one: a failing query still writes the terminator.
        char buffer[4] = "abc";
        EXPECT_EQ(WinQueryWindowText(bad, sizeof buffer, buffer), 0);
        EXPECT_STREQ(buffer, "");
        RECTL rect{};
        EXPECT_FALSE(WinQueryWindowRect(bad, &rect));
        EXPECT_FALSE(WinEnableWindow(bad, FALSE));
        EXPECT_FALSE(WinIsWindowEnabled(bad));
        EXPECT_FALSE(WinShowWindow(bad, TRUE));
        EXPECT_FALSE(WinSetWindowPos(bad, HWND_TOP, 0, 0, 5, 5, SWP_SIZE));
        QMSG qmsg{bad, WM_USER, 0, 0, 0, {0, 0}};
        EXPECT_EQ(WinDispatchMsg(c.hab, &qmsg), 0u);
        if (bad != 0) {
            EXPECT_EQ(WinMessageBox(HWND_DESKTOP, bad, "t", "c", 0, MB_OK), MBID_ERROR);
        }
        EXPECT_EQ(WinCreateWindow(bad, kClass, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
    }
    EXPECT_TRUE(platform::host::Reports().empty());
    // A stale handle is refused as owner and, in the next call, as the sibling to be placed
    // behind.
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, kClass, "", 0, 0, 0, 0, 0, gone, HWND_TOP, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, kClass, "", 0, 0, 0, 0, 0, 0, gone, 0, nullptr, nullptr), 0u);

    QMSG qmsg;
    // Nothing is queued, so these calls have to fail on their arguments instead of waiting for a
    // message.
    EXPECT_FALSE(WinGetMsg(0, &qmsg, 0, 0, 0));
    EXPECT_FALSE(WinGetMsg(c.hab, nullptr, 0, 0, 0));
    // Not from another thread: one without a queue cannot create, and one
    // that does not own a window cannot destroy it.
    std::thread([&] {
        EXPECT_EQ(MakeWindow(), 0u);
        EXPECT_FALSE(WinDestroyWindow(live));
    }).join();
    EXPECT_EQ(WinQueryWindow(live, QW_PARENT, FALSE), HWND_DESKTOP);
}

TEST(Window, TextIsKeptByteForByteAndCutToTheBuffer) {
    Connection c;
    const HWND w = MakeWindow();
    // The text mixes a two-byte UTF-8 character, a lone 0xFF and control characters. The result
    // counts bytes without the terminator, 14 here, so any conversion would show up in the length
    // or the comparison.
    const char bytes[] = "C:\\\xC3\xA9t\xFF\x01\x7F name";
    ASSERT_TRUE(WinSetWindowText(w, bytes));
    char whole[64];
    EXPECT_EQ(WinQueryWindowText(w, sizeof whole, whole), static_cast<SHORT>(std::strlen(bytes)));
    EXPECT_STREQ(whole, bytes);

    char cut[8];
    std::memset(cut, '#', sizeof cut);
    // A size of 4 leaves room for three bytes and the terminator. The '#' after them shows that
    // nothing was written past the size given.
    EXPECT_EQ(WinQueryWindowText(w, 4, cut), 3);
    EXPECT_EQ(std::string(cut, 5), std::string("C:\\\0#", 5));
    // With size 0 not even a terminator is written, so the 'C' from the call before is still
    // there.
    EXPECT_EQ(WinQueryWindowText(w, 0, cut), 0);
    EXPECT_EQ(cut[0], 'C');

    ASSERT_TRUE(WinSetWindowText(w, nullptr));
    EXPECT_EQ(WinQueryWindowText(w, sizeof whole, whole), 0);
    EXPECT_STREQ(whole, "");
}

TEST(Window, StateChangesAreNotifiedOnlyWhenSomethingChanges) {
    Connection c;
    const HWND w = MakeWindow();
    EXPECT_TRUE(WinIsWindowEnabled(w));
    EXPECT_TRUE(WinEnableWindow(w, FALSE));
    // Repeating a state succeeds but must not add a second WM_ENABLE. The repeated WinShowWindow
    // and the last WinSetWindowPos below are checked the same way.
    EXPECT_TRUE(WinEnableWindow(w, FALSE));
    EXPECT_FALSE(WinIsWindowEnabled(w));
    EXPECT_TRUE(WinEnableWindow(w, TRUE));
    EXPECT_TRUE(WinShowWindow(w, TRUE));
    EXPECT_TRUE(WinShowWindow(w, TRUE));
    EXPECT_TRUE(WinSetWindowPos(w, 0, 3, 4, 0, 0, SWP_MOVE));
    // One call that both resizes and hides gives WM_SIZE first, with the old size 10 by 10 in mp1
    // and the new 30 by 20 in mp2, and then WM_SHOW with FALSE.
    EXPECT_TRUE(WinSetWindowPos(w, 0, 0, 0, 30, 20, SWP_SIZE | SWP_HIDE));
    EXPECT_TRUE(WinSetWindowPos(w, 0, 0, 0, 30, 20, SWP_SIZE));

    std::vector<std::tuple<USHORT, MPARAM, MPARAM>> notices;
    for (const Seen& seen : TheLog().All()) {
        const bool notice = seen.msg == WM_ENABLE || seen.msg == WM_SHOW || seen.msg == WM_SIZE;
        if (seen.hwnd == w && notice) notices.emplace_back(seen.msg, seen.mp1, seen.mp2);
    }
    const std::vector<std::tuple<USHORT, MPARAM, MPARAM>> expected{
        {WM_ENABLE, FALSE, 0},
        {WM_ENABLE, TRUE, 0},
        {WM_SHOW, TRUE, 0},
        {WM_SIZE, MPFROM2SHORT(10, 10), MPFROM2SHORT(30, 20)},
        {WM_SHOW, FALSE, 0},
    };
    EXPECT_EQ(notices, expected);
    RECTL rect{};
    ASSERT_TRUE(WinQueryWindowRect(w, &rect));
    // The rectangle is in the window's own coordinates, so the earlier move to 3, 4 does not show
    // in it.
    EXPECT_EQ(std::tuple(rect.xLeft, rect.yBottom, rect.xRight, rect.yTop), std::tuple(0, 0, 30, 20));
}

TEST(Window, ZOrderAndIds) {
    Connection c;
    const HWND parent = MakeWindow();
    const HWND a = MakeWindow(parent, 7);
    const HWND b = MakeWindow(parent, 7);  // on top of a
    const HWND d = WinCreateWindow(parent, kClass, "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 8, nullptr, nullptr);
    // Passing a sibling puts the new window directly behind it. The order grows from b, a to b, a,
    // d with d at the bottom, and then to b, m, a, d.
    const HWND m = WinCreateWindow(parent, kClass, "", 0, 0, 0, 0, 0, 0, b, 9, nullptr, nullptr);
    MakeWindow(a, 10);

    auto order = [&] {
        std::vector<HWND> seen;
        for (HWND h = WinQueryWindow(parent, QW_TOP, FALSE); h != 0; h = WinQueryWindow(h, QW_NEXT, FALSE))
            seen.push_back(h);
        return seen;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{b, m, a, d}));
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM, FALSE), d);
    EXPECT_EQ(WinQueryWindow(m, QW_PREV, FALSE), b);
    // Both a and b have id 7, and the search returns the topmost. Once b has moved to the bottom,
    // the same search finds a.
    EXPECT_EQ(WinWindowFromID(parent, 7), b);
    EXPECT_EQ(WinWindowFromID(parent, 10), 0u);  // a grandchild

    // Moving b to the bottom gives m, a, d, b, and putting d behind m gives m, d, a, b. The third
    // call names the parent, which is no sibling, and leaves the order alone.
    EXPECT_TRUE(WinSetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_TRUE(WinSetWindowPos(d, m, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_FALSE(WinSetWindowPos(d, parent, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(order(), (std::vector<HWND>{m, d, a, b}));
    EXPECT_EQ(WinWindowFromID(parent, 7), a);
}

// Answers 2 to WM_USER, where LoggingProc without a handler gives 0, so the result of a send tells
// which procedure a window has. The 0 for other messages lets WM_CREATE succeed.
MRESULT OtherProc(HWND, USHORT msg, MPARAM, MPARAM) { return msg == WM_USER ? 2 : 0; }

TEST(Window, ClassesAreReplacedForNewWindowsAndBuiltInsAreKept) {
    Connection c;
    EXPECT_FALSE(WinRegisterClass(0, "A", LoggingProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(c.hab, nullptr, LoggingProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(c.hab, "A", nullptr, 0, 0));
    EXPECT_FALSE(WinRegisterClass(c.hab, "", LoggingProc, 0, 0));
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NOSUCH", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u);

    const HWND before = MakeWindow();
    // A window keeps the procedure its class had when it was created, so before still answers 0.
    // The next Connection registers kClass with LoggingProc again.
    ASSERT_TRUE(WinRegisterClass(c.hab, kClass, OtherProc, 0, 0));
    const HWND after = MakeWindow();
    EXPECT_EQ(WinSendMsg(before, WM_USER, 0, 0), 0u);
    EXPECT_EQ(WinSendMsg(after, WM_USER, 0, 0), 2u);

    // The final true marks the class as built in, which makes WinRegisterClass refuse the name
    // afterwards. The send below shows that OtherProc stayed in place.
    ASSERT_TRUE(platform::window::RegisterClass({"#BUILTIN", OtherProc, 0, 0, true}));
    EXPECT_FALSE(WinRegisterClass(c.hab, "#BUILTIN", LoggingProc, 0, 0));
    const HWND builtIn =
        WinCreateWindow(HWND_OBJECT, "#BUILTIN", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    EXPECT_EQ(WinSendMsg(builtIn, WM_USER, 0, 0), 2u);
    EXPECT_EQ(WinQueryWindow(builtIn, QW_PARENT, FALSE), HWND_OBJECT);
}

}  // namespace
}  // namespace kelvo::test
