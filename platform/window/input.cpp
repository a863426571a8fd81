// From display events to messages: WM_CHAR with its flags, mouse messages in
// the target window's coordinates, and the native requests (close, resize,
// move, maximise) turned into what a frame expects.
#include "window/input.h"

#include <algorithm>
#include <atomic>

#include "graphics/scale.h"
#include "window/control.h"
#include "window/dispatch.h"
#include "window/focus.h"
#include "window/geometry.h"
#include "window/display_sync.h"
#include "window/queue.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

// Either hook may be null, which RouteKey takes as not installed. They are atomic because the
// install functions store them without a lock while RouteKey loads them.
std::atomic<KeyHook> gMenuHook{nullptr};
std::atomic<KeyHook> gAcceleratorHook{nullptr};
// One bit per held button, 1u << button for buttons 1 to 3. The first press starts the implicit
// capture in RouteMouse and the release that brings this back to zero ends it.
unsigned gButtonsDown = 0;  // input thread only

USHORT Modifiers(const display::InputEvent& e) {
    return static_cast<USHORT>((e.shift ? KC_SHIFT : 0) | (e.ctrl ? KC_CTRL : 0) | (e.alt ? KC_ALT : 0));
}

// The 64-bit parameter lets callers subtract two 32-bit coordinates without overflow. Out-of-range
// values stick at the limit instead of wrapping: 40000 becomes 32767, not -25536.
SHORT Clamp16(int64_t v) { return static_cast<SHORT>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A copy of what routing needs to know about a top-level window, taken under the table lock so
// that messages can go out after it is released. The defaults mean no such window.
struct TopFacts {
    bool exists = false;
    bool enabled = false;
    bool isFrame = false;
    display::WindowKind kind = display::WindowKind::Frame;
    graphics::Rect rect{};  // desktop
};

// A handle that is gone, or that names a child window, gives exists = false and enabled = false.
// The facts can be outdated once the lock is released, so code that needs the record itself looks
// it up again.
TopFacts FactsOf(HWND top) {
    auto windows = Windows().Lock();
    const Window* w = windows.Find(top);
    if (w == nullptr || w->topLevel == nullptr) return {};
    return {true, EnabledForInput(windows, top), w->windowClass->name == WC_FRAME, w->topLevel->kind,
            DesktopRect(windows, top)};
}

void RouteKey(const display::InputEvent& e) {
    const bool up = e.type == display::EventType::KeyUp;
    USHORT flags = Modifiers(e);
    if (up) flags |= KC_KEYUP;
    if (e.repeat && !up) flags |= KC_PREVDOWN;
    if (e.key != display::VirtualKey::None) flags |= KC_VIRTUALKEY;
    if (e.character != 0) flags |= KC_CHAR;
    // The message has only 16 bits for the character, so one above 0xFFFF becomes the replacement
    // character: 0x1F600 arrives as 0xFFFD, still with KC_CHAR set.
    const auto character = static_cast<USHORT>(e.character > 0xFFFF ? 0xFFFD : e.character);
    const auto vk = static_cast<USHORT>(e.key);

    HWND target = FocusWindow();
    const HWND active = ActiveWindow();
    // Without a focus window the active window gets the key. With neither, the key is dropped
    // before a hook sees it.
    if (target == 0) target = active;
    if (target == 0) return;
    const QMSG qmsg{target, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(character, vk), MessageTime(), {0, 0}};
    if (active != 0) {
        const TopFacts facts = FactsOf(active);
        if (facts.exists && facts.enabled && facts.isFrame && facts.kind == display::WindowKind::Frame) {
            // The menu hook comes before the accelerator hook, and the first to return true
            // consumes the key. Both pointers are loaded before either runs, so a hook installed
            // during the call counts from the next key. The hook gets the active frame, while qmsg
            // names the focus window.
            for (const KeyHook hook : {gMenuHook.load(), gAcceleratorHook.load()}) {
                if (hook != nullptr && hook(active, qmsg)) return;
            }
        }
    }
    PostMessage(target, WM_CHAR, qmsg.mp1, qmsg.mp2);
}

// Zero means that no message is posted. A double click of button 2 arrives as a plain
// WM_BUTTON2DOWN, and button 3 has no message although RouteMouse still counts it as held.
USHORT MouseMessage(const display::InputEvent& e) {
    using display::EventType;
    switch (e.type) {
    case EventType::MouseMove: return WM_MOUSEMOVE;
    case EventType::ButtonDown:
    case EventType::ButtonDoubleClick:
        if (e.button == 1) return e.type == EventType::ButtonDown ? WM_BUTTON1DOWN : WM_BUTTON1DBLCLK;
        return e.button == 2 ? WM_BUTTON2DOWN : 0;
    case EventType::ButtonUp:
        if (e.button == 1) return WM_BUTTON1UP;
        return e.button == 2 ? WM_BUTTON2UP : 0;
    default: return 0;
    }
}

void RouteMouse(HWND top, const display::InputEvent& e) {
    const TopFacts facts = FactsOf(top);
    if (!facts.exists) return;
    const bool press = e.type == display::EventType::ButtonDown || e.type == display::EventType::ButtonDoubleClick;
    const bool release = e.type == display::EventType::ButtonUp;
    const unsigned bit = e.button >= 1 && e.button <= 3 ? 1u << e.button : 0;
    // Activation comes before the capture and target lookups below, so these see whatever it
    // changed. A popup menu is left out: pressing on it must not take activation from the window
    // that has it.
    if (press && facts.enabled && facts.kind != display::WindowKind::PopupMenu && ActiveWindow() != top)
        Activate(top, true);
    // A press on a window its modal dialog has disabled brings that dialog up.
    if (press && !facts.enabled && ActiveWindow() != top) ReassertActive();

    // Event positions are relative to the top-level window's lower left corner. Going through
    // desktop coordinates also serves a capture window elsewhere: with the top at (100, 50), an
    // event at (10, 20) is (110, 70) on the desktop, and a target at (105, 60) receives (5, 10).
    const graphics::Point desktop{facts.rect.left + e.x, facts.rect.bottom + e.y};
    HWND target = CaptureWindow();
    graphics::Rect targetRect{};
    bool usable = false;
    {
        auto windows = Windows().Lock();
        // A capture handle whose window is gone counts as no capture.
        if (target == 0 || windows.Find(target) == nullptr) target = WindowAt(windows, top, {e.x, e.y});
        if (target != 0) {
            targetRect = DesktopRect(windows, target);
            usable = EnabledForInput(windows, target);
        }
    }
    if (press) {
        // Only the first button of a chord sets the capture, so a second press during a drag
        // cannot move it to another window.
        if (gButtonsDown == 0 && usable) SetImplicitCapture(target);
        gButtonsDown |= bit;
    }
    if (release) {
        // The target was chosen above while the capture still held, so the last button-up goes to
        // the window that had the drag. Clearing comes before the early return below, so a target
        // disabled meanwhile does not keep the capture.
        gButtonsDown &= ~bit;
        if (gButtonsDown == 0) SetImplicitCapture(0);
    }
    const USHORT msg = MouseMessage(e);
    if (target == 0 || !usable || msg == 0) return;
    const MPARAM mp1 = MPFROM2SHORT(Clamp16(int64_t{desktop.x} - targetRect.left),
                                    Clamp16(int64_t{desktop.y} - targetRect.bottom));
    PostMessage(target, msg, mp1, MPFROM2SHORT(0, Modifiers(e)));
}

bool IsScrollBar(const Window& w, bool vertical) {
    return w.windowClass->name == WC_SCROLLBAR && ((w.style & SBS_VERT) != 0) == vertical;
}

// The wheel scrolls the scroll bar under the pointer; anywhere else the
// nearest bar of its axis that a window on the way up to the top-level window
// holds (a list box's own bar, the frame's bar beside the client). Vertical
// notches with Shift scroll across.
void RouteWheel(HWND top, const display::InputEvent& e) {
    const bool across = e.scrollX != 0 || e.shift;
    // Horizontal scroll wins over vertical and has its sign turned: scrollX = 3 gives -3 notches,
    // while scrollY = -2 with Shift stays -2 and goes to a horizontal bar.
    const int notches = e.scrollX != 0 ? -e.scrollX : e.scrollY;
    HWND bar = 0;
    {
        auto windows = Windows().Lock();
        const HWND target = WindowAt(windows, top, {e.x, e.y});
        if (target == 0 || !EnabledForInput(windows, target)) return;
        // A bar directly under the pointer is taken whatever its axis.
        if (const Window* w = windows.Find(target); w != nullptr && w->windowClass->name == WC_SCROLLBAR) bar = target;
        // The search starts with the target's own children, then climbs to its parent's, and so
        // on. Among siblings the first visible bar of the right axis wins.
        for (HWND at = target; bar == 0 && at != 0 && !IsRoot(at);) {
            const Window* w = windows.Find(at);
            if (w == nullptr) break;
            for (HWND child : w->children) {
                const Window* c = windows.Find(child);
                if (c != nullptr && IsScrollBar(*c, !across) && (c->style & WS_VISIBLE) != 0) {
                    bar = child;
                    break;
                }
            }
            at = w->parent;
        }
        // The bar can be disabled while the target is not. The wheel is then ignored; no bar
        // further up is tried.
        if (bar == 0 || !EnabledForInput(windows, bar)) return;
    }
    PostMessage(bar, WM_WHEELNOTCHES, MPFROMSHORT(static_cast<SHORT>(std::clamp(notches, -100, 100))), 0);
}

void ResizeFromNative(const display::InputEvent& e, HWND top) {
    WinSetWindowPos(top, 0, Clamp16(e.x), Clamp16(e.y), Clamp16(e.width), Clamp16(e.height), SWP_MOVE | SWP_SIZE);
}

// The initialiser follows the field order of SWP: height before width, bottom before left.
void MinMax(HWND top, USHORT fs) {
    const TopFacts facts = FactsOf(top);
    if (!facts.exists) return;
    SWP swp{fs,
            Clamp16(facts.rect.Height()),
            Clamp16(facts.rect.Width()),
            Clamp16(facts.rect.bottom),
            Clamp16(facts.rect.left),
            0,
            top};
    // This must be sent, not posted: mp1 points to swp on this stack frame, which is gone once the
    // function returns.
    SendMessage(top, WM_MINMAXFRAME, MPFROMP(&swp), 0);
}

}  // namespace

void InstallMenuKeyHook(KeyHook hook) { gMenuHook.store(hook); }
void InstallAcceleratorHook(KeyHook hook) { gAcceleratorHook.store(hook); }

void PostKeptClose(HWND hwnd) {
    std::shared_ptr<TopLevel> t;
    {
        auto windows = Windows().Lock();
        if (const Window* w = windows.Find(hwnd)) t = w->topLevel;
    }
    // The exchange takes the flag and clears it in one step, so several close requests kept under
    // one dialog yield a single WM_CLOSE. The shared pointer keeps the record alive after the lock
    // is released.
    if (t != nullptr && t->closeKept.exchange(false)) PostMessage(hwnd, WM_CLOSE, 0, 0);
}

// An event of the display in the window system's pels: a native pel at
// scale N lies in the window pel whose square holds it.
display::InputEvent InWindowPels(display::InputEvent e) {
    const int scale = UiScale();
    if (scale == 1) return e;
    e.x = graphics::Unscale(e.x, scale);
    e.y = graphics::Unscale(e.y, scale);
    if (e.type == display::EventType::Resize) {
        // Rounding down could leave nothing: at scale 2, a width of 801 becomes 400, but a width
        // of 1 would become 0 and is held at 1.
        e.width = std::max(1, e.width / scale);
        e.height = std::max(1, e.height / scale);
    }
    return e;
}

void RouteEvent(const display::InputEvent& native) {
    using display::EventType;
    const display::InputEvent e = InWindowPels(native);
    const HWND top = TopLevelOfNative(e.window);
    switch (e.type) {
    case EventType::KeyDown:
    // Keys ignore the native window they came from; the focus and the active window decide.
    case EventType::KeyUp: RouteKey(e); break;
    case EventType::ButtonDown:
    case EventType::ButtonUp:
    case EventType::ButtonDoubleClick:
    case EventType::MouseMove:
        if (top != 0) RouteMouse(top, e);
        break;
    case EventType::Wheel:
        if (top != 0 && (e.scrollX != 0 || e.scrollY != 0)) RouteWheel(top, e);
        break;
    case EventType::Close:
        // Under a modal dialog the request is kept, not lost: the window
        // closes once the dialog has ended and enabled it again.
        if (top != 0 && FactsOf(top).enabled) {
            PostMessage(top, WM_CLOSE, 0, 0);
        } else if (top != 0) {
            auto windows = Windows().Lock();
            // FactsOf also answers not enabled for a window that has just gone, hence the second
            // lookup. PostKeptClose later turns the flag into the message.
            if (const Window* w = windows.Find(top); w != nullptr && w->topLevel != nullptr)
                w->topLevel->closeKept = true;
        }
        break;
    case EventType::Resize:
        if (top != 0) ResizeFromNative(e, top);
        break;
    case EventType::Move:
        if (top != 0) WinSetWindowPos(top, 0, Clamp16(e.x), Clamp16(e.y), 0, 0, SWP_MOVE);
        break;
    case EventType::Maximise:
        if (top != 0) MinMax(top, SWP_MAXIMIZE);
        break;
    case EventType::Minimise:
        if (top != 0) MinMax(top, SWP_MINIMIZE);
        break;
    case EventType::Restore:
        if (top != 0) MinMax(top, SWP_RESTORE);
        break;
    case EventType::FocusGained:
        // The native focus follows the window system's activation; only a
        // change it did not ask for (the window manager's, the user's)
        // activates a window here.
        if (TakeFocusEcho(e.window)) break;
        // The echo is taken before this test, so it is used up even when the native window has no
        // top-level window here.
        if (top != 0 && top != ActiveWindow()) {
            const TopFacts facts = FactsOf(top);
            if (facts.enabled && facts.kind != display::WindowKind::PopupMenu) {
                Activate(top, true);
            } else if (!facts.enabled) {
                // The frame under a modal dialog must not look active, nor
                // take keys: the dialog has the focus back.
                ReassertActive();
            }
        }
        break;
    case EventType::FocusLost: break;
    case EventType::Expose: {
        std::shared_ptr<TopLevel> t;
        {
            auto windows = Windows().Lock();
            if (const Window* w = windows.Find(top)) t = w->topLevel;
        }
        // Presenting happens after the table lock is released, on a shared pointer that outlives a
        // removal from the table.
        if (t != nullptr) t->PresentAll();
        break;
    }
    }
}

void PumpInput(HMQ hmq) {
    // This runs for whichever queue's loop calls, before the test that restricts event polling to
    // the input queue.
    FlushOwnTopLevels();
    if (hmq == 0 || hmq != InputQueue()) return;
    display::Display* d = display::Current();
    const auto queue = FindQueue(hmq);
    if (d == nullptr || queue == nullptr) return;
    // The count is read again after each event. One that posts to this queue ends the loop and
    // leaves the rest with the display; one that posts nothing, such as FocusLost, lets the next
    // be polled at once.
    while (queue->PostedCount() == 0) {
        const std::optional<display::InputEvent> event = d->Poll();
        if (!event) break;
        RouteEvent(*event);
    }
}

}  // namespace platform::window
