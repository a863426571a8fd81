// Finding windows and reading their state, straight from the window table
// (safe from any thread), and through the controls' own query messages.
#include <optional>

#include "automation/support.h"
#include "display/display.h"
#include "platform/host/automation.h"
#include "window/control.h"
#include "window/focus.h"
#include "window/frame.h"
#include "window/geometry.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace platform::automation {
namespace {

// What the headless display holds of a top-level window's native window;
// nullopt without the headless display or without a native window.
std::optional<display::HeadlessDisplay::WindowState> NativeState(HWND topLevel) {
    display::HeadlessDisplay* d = Headless();
    const display::WindowId native = NativeOf(topLevel);
    if (d == nullptr || native == 0) return std::nullopt;
    return d->Query(native);
}

// A field left unset in the query accepts every window. The caller holds the table lock that the
// access object stands for.
bool Matches(const window::WindowTable::Access& windows, const window::Window& w, const WindowQuery& q) {
    if (q.className && w.windowClass->name != *q.className) return false;
    if (q.id && w.id != *q.id) return false;
    if (q.text && w.text != *q.text) return false;
    return !q.showingOnly || window::Showing(windows, w.handle);
}

// Walks depth first and adds a window before its children: for siblings A and C, with B inside A,
// the order is A, B, C. With deep set, children are searched even when their parent did not match.
void Collect(const window::WindowTable::Access& windows, const std::vector<HWND>& level, const WindowQuery& q,
             bool deep, std::vector<HWND>& found) {
    for (HWND hwnd : level) {
        // The result is used without a null test: this relies on child lists naming only windows
        // in the table while the lock is held.
        const window::Window* w = windows.Find(hwnd);
        if (Matches(windows, *w, q)) found.push_back(hwnd);
        if (deep) Collect(windows, w->children, q, true, found);
    }
}

}  // namespace

display::HeadlessDisplay* Headless() {
    display::Display* d = display::Current();
    // The kind test is what makes the downcast below valid.
    if (d == nullptr || d->Kind() != display::DisplayKind::Headless) return nullptr;
    return static_cast<display::HeadlessDisplay*>(d);
}

// The offset is written as soon as a top-level window is found, even if 0 is then returned because
// that window has no native one. When no top-level window is found, it is left untouched.
display::WindowId NativeOf(HWND hwnd, POINTL* offsetInTop) {
    auto windows = window::Windows().Lock();
    HWND top = 0;
    graphics::Point offset;
    if (!window::OffsetInTopLevel(windows, hwnd, top, offset)) return 0;
    if (offsetInTop != nullptr) *offsetInTop = POINTL{offset.x, offset.y};
    const window::Window* t = windows.Find(top);
    return t->topLevel == nullptr ? 0 : t->topLevel->native.load();
}

// With no parent, the whole tree below the desktop is searched; with a parent, only its direct
// children. A parent that is not in the table gives an empty list.
std::vector<HWND> FindWindows(const WindowQuery& query) {
    std::vector<HWND> found;
    auto windows = window::Windows().Lock();
    const std::vector<HWND>* level = windows.ChildrenOf(query.parent == 0 ? HWND_DESKTOP : query.parent);
    if (level != nullptr) Collect(windows, *level, query, query.parent == 0, found);
    return found;
}

// Takes the first match in Collect's order, so an outer window wins over a matching one inside it.
HWND FindWindow(const WindowQuery& query) {
    const std::vector<HWND> found = FindWindows(query);
    return found.empty() ? 0 : found.front();
}

HWND MainFrame() {
    for (HWND hwnd : FindWindows({.className = WC_FRAME, .showingOnly = true})) {
        // A frame-class window can also sit inside another window or lack a FrameState, so both
        // are checked. The table lock was released when FindWindows returned, so these lookups
        // work from the handle again.
        if (window::TopLevelOf(hwnd) == hwnd && window::ControlState<window::FrameState>(hwnd) != nullptr) return hwnd;
    }
    return 0;
}

// Returns a copy made under the lock, so it stays valid if the window goes. An unknown handle and
// an empty text look the same.
std::string WindowText(HWND hwnd) {
    auto windows = window::Windows().Lock();
    const window::Window* w = windows.Find(hwnd);
    return w == nullptr ? std::string() : w->text;
}

std::string ClassName(HWND hwnd) {
    auto windows = window::Windows().Lock();
    const window::Window* w = windows.Find(hwnd);
    return w == nullptr ? std::string() : w->windowClass->name;
}

USHORT WindowId(HWND hwnd) {
    auto windows = window::Windows().Lock();
    const window::Window* w = windows.Find(hwnd);
    return w == nullptr ? USHORT{0} : w->id;
}

bool IsEnabled(HWND hwnd) { return WinIsWindowEnabled(hwnd) != FALSE; }
bool IsShowing(HWND hwnd) { return window::IsWindowShowing(hwnd); }

RECTL DesktopRect(HWND hwnd) { return graphics::ToRectl(window::WindowRectOnDesktop(hwnd)); }

HWND FocusWindow() { return window::FocusWindow(); }
HWND ActiveWindow() { return window::ActiveWindow(); }

// Reads the title the display holds, not the text in the window table, so a test can check that
// the one reached the other.
std::string NativeTitle(HWND topLevel) {
    const auto state = NativeState(topLevel);
    return state ? state->title : std::string();
}

bool HasNativeIcon(HWND topLevel) {
    const auto state = NativeState(topLevel);
    return state && state->icon.has_value();
}

ULONG NativeFrameParts(HWND topLevel) {
    const auto state = NativeState(topLevel);
    return state ? state->frameParts : 0;
}

USHORT MenuItemAttributes(HWND menu, USHORT id, USHORT mask) {
    // TRUE makes the menu search its submenus for the id too, so the menu bar's handle is enough.
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)));
}

// Position and range come from two separate messages, so a change in between can show in one and
// not the other.
ScrollBarState ScrollBar(HWND scrollBar) {
    const MRESULT position = WinSendMsg(scrollBar, SBM_QUERYPOS, 0, 0);
    // The reply packs the first value in the low half and the last in the high half: 0x00640000 is
    // the range 0 to 100. The casts to SHORT keep negative values, so 0xFFFF reads as -1.
    const MRESULT range = WinSendMsg(scrollBar, SBM_QUERYRANGE, 0, 0);
    return {static_cast<SHORT>(SHORT1FROMMR(position)), static_cast<SHORT>(SHORT1FROMMR(range)),
            static_cast<SHORT>(SHORT2FROMMR(range))};
}

std::vector<host::Report> MessageBoxes() { return host::Reports(); }

}  // namespace platform::automation
