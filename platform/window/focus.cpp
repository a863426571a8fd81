// Focus, activation and capture, and their C entry points. The state sits
// under one small lock that is never held while a message is sent; each
// change records the new state first, then tells the windows concerned. The
// desktop argument of the entry points must be HWND_DESKTOP (or 0).
#include "window/focus.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "common/anchor.h"
#include "common/no_destructor.h"
#include "display/display.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "window/dispatch.h"
#include "window/geometry.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

// Activation, focus and capture live in one shared record, copied out or changed in short locked
// sections. Activate and SetFocus each swap in the new handle, keep the old one in a local, and
// send their messages once the lock is released. A procedure that hears such a message may change
// the state again, so both functions read it back before going on. The window table has its own
// lock, and the two are taken one after the other, never nested.
struct State {
    std::mutex mutex;
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    HWND implicitCapture = 0;
    std::map<HWND, HWND> lastFocus;  // top-level window -> the window in it that had the focus last
    std::deque<display::WindowId> echoes;  // native activations asked for, oldest first
};

// A bound on activations still waiting for their echo. Without it, requests the display never
// echoes would make the queue grow for as long as the process runs.
constexpr size_t kMaxEchoes = 16;

State& state() {
    static NoDestructor<State> instance;
    return *instance;
}

struct TopInfo {
    bool exists = false;
    display::WindowKind kind = display::WindowKind::Frame;
    display::WindowId native = 0;
    HWND owner = 0;
};

// Copies out what callers need, so they can send messages after the table lock is released. A
// stale handle and a window that is not top-level both give exists == false.
TopInfo DescribeTop(HWND top) {
    auto windows = Windows().Lock();
    const Window* w = windows.Find(top);
    if (w == nullptr || w->topLevel == nullptr) return {};
    return {true, w->topLevel->kind, w->topLevel->native, w->owner};
}

// A top-level window counts as inside itself. The test for 0 matters because TopLevelWindow also
// returns 0 when it fails.
bool IsInside(const WindowTable::Access& windows, HWND hwnd, HWND top) {
    return hwnd != 0 && TopLevelWindow(windows, hwnd) == top;
}

// The window that should get the focus when `top` is activated.
HWND FocusTarget(HWND top) {
    HWND remembered = 0;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (const auto found = s.lastFocus.find(top); found != s.lastFocus.end()) remembered = found->second;
    }
    auto windows = Windows().Lock();
    // The remembered window may have been hidden or moved under another top-level window since it
    // was noted, so both are checked again before it is preferred to the client.
    if (IsInside(windows, remembered, top) && Showing(windows, remembered)) return remembered;
    for (HWND child : windows.Find(top)->children) {
        if (windows.Find(child)->id == FID_CLIENT) return child;
    }
    return top;
}

// The top-level window to activate after `gone`: its owner's, else the
// topmost showing and enabled one that is not a pull-down.
HWND Successor(HWND goneOwner) {
    auto windows = Windows().Lock();
    // The owner may be a child window, so it is first mapped to its top-level window. An owner of
    // 0 gives 0 here and falls through to the search.
    const HWND ownerTop = TopLevelWindow(windows, goneOwner);
    if (ownerTop != 0 && Showing(windows, ownerTop) && EnabledForInput(windows, ownerTop)) return ownerTop;
    for (HWND top : *windows.ChildrenOf(HWND_DESKTOP)) {
        const Window* w = windows.Find(top);
        // Windows being destroyed are still in the table at this point and would otherwise be
        // picked.
        if (w->destroying || w->topLevel == nullptr || w->topLevel->kind == display::WindowKind::PopupMenu) continue;
        if (Showing(windows, top) && EnabledForInput(windows, top)) return top;
    }
    return 0;
}

// Asks the display to activate `native`, first noting the activation it will
// echo back so that the echo is not taken for the user's own.
void ActivateNative(display::Display& d, display::WindowId native) {
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        // At the limit the oldest entry gives way, so the newest request is always recorded.
        if (s.echoes.size() == kMaxEchoes) s.echoes.pop_front();
        s.echoes.push_back(native);
    }
    // Called after the entry is queued and the lock released, so an echo that arrives during the
    // call finds its entry and can take the lock.
    d.Activate(native);
}

}  // namespace

HWND FocusWindow() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.focus;
}

HWND ActiveWindow() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.active;
}

HWND CaptureWindow() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // An explicit capture hides the implicit one without erasing it; once the explicit one is
    // released, the implicit holder shows through again.
    return s.capture != 0 ? s.capture : s.implicitCapture;
}

void Activate(HWND top, bool giveFocus) {
    const TopInfo info = DescribeTop(top);
    if (!info.exists || info.kind == display::WindowKind::PopupMenu) return;
    HWND old;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        old = s.active;
        s.active = top;
    }
    // Activating the window that is already active sends no message and asks nothing of the
    // display, but the focus step below still runs.
    if (old != top) {
        if (old != 0) SendMessage(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(top));
        if (display::Display* d = display::Current(); d != nullptr && info.native != 0) ActivateNative(*d, info.native);
        SendMessage(top, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
    }
    // A WM_ACTIVATE handler may have activated another window meanwhile. Moving the focus then
    // would pull activation back to this one, so the call stops here.
    if (!giveFocus || ActiveWindow() != top) return;
    bool focusInside;
    {
        const HWND focus = FocusWindow();
        auto windows = Windows().Lock();
        focusInside = IsInside(windows, focus, top);
    }
    if (!focusInside) SetFocus(FocusTarget(top));
}

bool SetFocus(HWND hwnd) {
    HWND top = 0;
    if (hwnd != 0) {
        auto windows = Windows().Lock();
        if (windows.Find(hwnd) == nullptr) return false;
        top = TopLevelWindow(windows, hwnd);
    }
    // Passing false keeps Activate from choosing a focus of its own and calling back into SetFocus
    // before this call has stored its window.
    if (top != 0 && top != ActiveWindow()) Activate(top, false);
    HWND old;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        old = s.focus;
        if (old == hwnd) return true;
        s.focus = hwnd;
        // Remembered per top-level window, for FocusTarget to restore later. Clearing the focus
        // leaves the entry alone, so the window can still get it back.
        if (top != 0) s.lastFocus[top] = hwnd;
    }
    if (old != 0) SendMessage(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
    // The loser's handler may move the focus on. If A loses it to B and A's handler gives it to C,
    // the nested call has already told B it lost the focus and C that it gained it, so B must not
    // be told now that it has it.
    if (hwnd != 0 && FocusWindow() == hwnd) SendMessage(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
    return true;
}

bool TakeFocusEcho(display::WindowId native) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const auto found = std::find(s.echoes.begin(), s.echoes.end(), native);
    if (found == s.echoes.end()) return false;
    // Echoes are matched in order: with 5, 7, 9 waiting, an echo of 7 drops 5 and 7 and leaves 9.
    // If the same window was asked for twice, each echo uses up one entry. An unknown id leaves
    // the queue as it is and returns false.
    s.echoes.erase(s.echoes.begin(), found + 1);
    return true;
}

void ReassertActive() {
    const TopInfo info = DescribeTop(ActiveWindow());
    display::Display* d = display::Current();
    if (!info.exists || info.native == 0 || d == nullptr) return;
    // The recorded active window does not change, so no WM_ACTIVATE is sent; the request is still
    // queued, as it can be echoed like any other.
    ActivateNative(*d, info.native);
}

bool SetCapture(HWND hwnd) {
    if (hwnd != 0) {
        auto windows = Windows().Lock();
        if (windows.Find(hwnd) == nullptr) return false;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.capture = hwnd;
    return true;
}

void SetImplicitCapture(HWND hwnd) {
    // Unlike SetCapture, this stores the handle without looking it up; 0 clears it.
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.implicitCapture = hwnd;
}

void WindowsGone(const std::vector<HWND>& gone, HWND goneOwner) {
    bool activeGone = false;
    bool focusGone = false;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        const auto isGone = [&](HWND h) { return h != 0 && std::find(gone.begin(), gone.end(), h) != gone.end(); };
        if (isGone(s.focus)) {
            // Cleared before any successor is activated, so the later SetFocus sees no old window
            // and sends nothing to a handle that is gone. The active window below is treated the
            // same way.
            s.focus = 0;
            focusGone = true;
        }
        if (isGone(s.active)) {
            s.active = 0;
            activeGone = true;
        }
        if (isGone(s.capture)) s.capture = 0;
        if (isGone(s.implicitCapture)) s.implicitCapture = 0;
        // An entry goes when either side is gone: the top-level window it belongs to, or the
        // window it would give the focus back to.
        std::erase_if(s.lastFocus, [&](const auto& entry) { return isGone(entry.first) || isGone(entry.second); });
    }
    if (activeGone) {
        // Activate with true also finds a new focus, which is why a lost focus is handled
        // separately only when the active window survived. With no successor, nothing is active.
        if (const HWND next = Successor(goneOwner)) Activate(next, true);
    } else if (focusGone) {
        if (const HWND active = ActiveWindow()) SetFocus(FocusTarget(active));
    }
}

void TopLevelHidden(HWND top) {
    if (ActiveWindow() != top) return;
    HWND owner;
    {
        auto windows = Windows().Lock();
        const Window* w = windows.Find(top);
        owner = w == nullptr ? 0 : w->owner;
    }
    const HWND next = Successor(owner);
    // Here the old window still exists, so Activate tells it that it is no longer active. The
    // comparison with top covers a window that Successor still finds showing.
    if (next != 0 && next != top) {
        Activate(next, true);
        return;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Checked again under the lock, because another window may have become active since the first
    // test; that one must not be cleared.
    if (s.active == top) s.active = 0;
}

}  // namespace platform::window

using namespace platform::window;
using platform::RecordError;

namespace {

bool IsDesktop(HWND hwnd) { return hwnd == 0 || hwnd == HWND_DESKTOP; }

}  // namespace

extern "C" {

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus) {
    platform::kernel::SuspensionPoint();
    // A wrong desktop handle stops the test before SetFocus runs, so the focus stays put.
    // HWND_DESKTOP as the new focus is turned into 0, which clears it.
    if (!IsDesktop(hwndDesktop) || !SetFocus(hwndSetFocus == HWND_DESKTOP ? 0 : hwndSetFocus)) {
        RecordError(PMERR_INVALID_HWND);
        return FALSE;
    }
    return TRUE;
}

HWND WinQueryFocus(HWND hwndDesktop, BOOL) {
    platform::kernel::SuspensionPoint();
    // The BOOL is ignored. A wrong desktop handle gives 0 without recording an error, the same
    // answer as when nothing has the focus.
    return IsDesktop(hwndDesktop) ? FocusWindow() : 0;
}

HWND WinQueryActiveWindow(HWND hwndDesktop, BOOL) {
    platform::kernel::SuspensionPoint();
    return IsDesktop(hwndDesktop) ? ActiveWindow() : 0;
}

BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd) {
    platform::kernel::SuspensionPoint();
    if (!IsDesktop(hwndDesktop) || !SetCapture(hwnd)) {
        RecordError(PMERR_INVALID_HWND);
        return FALSE;
    }
    return TRUE;
}

HWND WinQueryCapture(HWND hwndDesktop, BOOL) {
    platform::kernel::SuspensionPoint();
    return IsDesktop(hwndDesktop) ? CaptureWindow() : 0;
}

}  // extern "C"
