// C entry points that read and change one window's properties: its place in
// the tree, its text, rectangle, enabled and visible state, position and
// procedure. A change that a window hears about (WM_ENABLE, WM_SHOW, WM_SIZE)
// is sent after the table has been let go, and only when something actually
// changed; so is the notice that keeps the screen in step (display_sync.h).
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/anchor.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "window/control.h"
#include "window/dispatch.h"
#include "window/focus.h"
#include "window/geometry.h"
#include "window/input.h"
#include "window/display_sync.h"
#include "window/window_table.h"

using namespace platform::window;
using platform::RecordError;

namespace {

// The window, or null with the error recorded.
Window* Lookup(const WindowTable::Access& windows, HWND hwnd) {
    Window* window = windows.Find(hwnd);
    if (window == nullptr) RecordError(PMERR_INVALID_HWND);
    return window;
}

// Sets or clears `flag` in the window's style; false for a stale handle.
bool ChangeStyle(HWND hwnd, ULONG flag, bool set, bool& changed) {
    auto windows = Windows().Lock();
    Window* window = Lookup(windows, hwnd);
    if (window == nullptr) return false;
    const ULONG style = set ? (window->style | flag) : (window->style & ~flag);
    changed = style != window->style;
    window->style = style;
    return true;
}

// Moves `hwnd` in its parent's z-order: to the top, to the bottom or right
// below a sibling.
bool Reorder(const WindowTable::Access& windows, const Window& window, HWND insertBehind) {
    std::vector<HWND>* siblings = windows.ChildrenOf(window.parent);
    if (siblings == nullptr || insertBehind == window.handle) return false;
    if (insertBehind != HWND_TOP && insertBehind != HWND_BOTTOM &&
        std::find(siblings->begin(), siblings->end(), insertBehind) == siblings->end()) {
        return false;
    }
    std::erase(*siblings, window.handle);
    auto at = siblings->begin();
    if (insertBehind == HWND_BOTTOM) {
        at = siblings->end();
    } else if (insertBehind != HWND_TOP) {
        at = std::find(siblings->begin(), siblings->end(), insertBehind) + 1;
    }
    siblings->insert(at, window.handle);
    return true;
}

}  // namespace

extern "C" {

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    platform::kernel::SuspensionPoint();
    bool changed = false;
    if (!ChangeStyle(hwnd, WS_VISIBLE, fShow != FALSE, changed)) return FALSE;
    if (changed) {
        SendMessage(hwnd, WM_SHOW, MPFROMSHORT(fShow != FALSE), 0);
        WindowShown(hwnd, fShow != FALSE);
    }
    return TRUE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    platform::kernel::SuspensionPoint();
    bool changed = false;
    if (!ChangeStyle(hwnd, WS_DISABLED, fEnable == FALSE, changed)) return FALSE;
    if (changed) {
        SendMessage(hwnd, WM_ENABLE, MPFROMSHORT(fEnable != FALSE), 0);
        WindowEnabledChanged(hwnd);
        if (fEnable != FALSE) PostKeptClose(hwnd);
    }
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    platform::kernel::SuspensionPoint();
    auto windows = Windows().Lock();
    const Window* window = Lookup(windows, hwnd);
    return window != nullptr && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// The text is kept byte for byte; null sets it empty.
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    platform::kernel::SuspensionPoint();
    const std::string_view text = pszText == nullptr ? "" : pszText;
    {
        auto windows = Windows().Lock();
        Window* window = Lookup(windows, hwnd);
        if (window == nullptr) return FALSE;
        if (window->text == text) return TRUE;
        window->text = text;
    }
    WindowTextChanged(hwnd);
    return TRUE;
}

// Copies as much of the text as fits with its terminator and returns the
// count of bytes copied.
SHORT WinQueryWindowText(HWND hwnd, SHORT cchBufferMax, PCH pchBuffer) {
    platform::kernel::SuspensionPoint();
    if (pchBuffer == nullptr || cchBufferMax <= 0) return 0;
    pchBuffer[0] = '\0';
    auto windows = Windows().Lock();
    const Window* window = Lookup(windows, hwnd);
    if (window == nullptr) return 0;
    const size_t count = std::min(window->text.size(), static_cast<size_t>(cchBufferMax) - 1);
    std::memcpy(pchBuffer, window->text.data(), count);
    pchBuffer[count] = '\0';
    return static_cast<SHORT>(count);
}

// The first of the direct children of `hwndParent` with the id, in z-order.
HWND WinWindowFromID(HWND hwndParent, USHORT id) {
    platform::kernel::SuspensionPoint();
    auto windows = Windows().Lock();
    const std::vector<HWND>* children = windows.ChildrenOf(hwndParent);
    if (children == nullptr) {
        RecordError(PMERR_INVALID_HWND);
        return 0;
    }
    const auto it = std::find_if(children->begin(), children->end(),
                                 [&](HWND child) { return windows.Find(child)->id == id; });
    return it == children->end() ? 0 : *it;
}

// QW_TOP and QW_BOTTOM also take the desktop and the object window. An owner
// that is gone reads as 0.
HWND WinQueryWindow(HWND hwnd, SHORT cmd, BOOL) {
    platform::kernel::SuspensionPoint();
    auto windows = Windows().Lock();
    if (cmd == QW_TOP || cmd == QW_BOTTOM) {
        const std::vector<HWND>* children = windows.ChildrenOf(hwnd);
        if (children == nullptr) {
            RecordError(PMERR_INVALID_HWND);
            return 0;
        }
        if (children->empty()) return 0;
        return cmd == QW_TOP ? children->front() : children->back();
    }
    const Window* window = Lookup(windows, hwnd);
    if (window == nullptr) return 0;
    switch (cmd) {
        case QW_PARENT:
            return window->parent;
        case QW_OWNER:
            return windows.Find(window->owner) != nullptr ? window->owner : 0;
        case QW_NEXT:
        case QW_PREV: {
            const std::vector<HWND>& siblings = *windows.ChildrenOf(window->parent);
            const auto it = std::find(siblings.begin(), siblings.end(), hwnd);
            if (cmd == QW_NEXT) return it + 1 == siblings.end() ? 0 : *(it + 1);
            return it == siblings.begin() ? 0 : *(it - 1);
        }
        default:
            RecordError(PMERR_INVALID_PARAMETER);
            return 0;
    }
}

// From (0, 0) to the window's size; the desktop's for HWND_DESKTOP.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    platform::kernel::SuspensionPoint();
    if (prclDest == nullptr) return FALSE;
    auto windows = Windows().Lock();
    if (hwnd == HWND_DESKTOP) {
        const SIZEL size = windows.DesktopSize();
        *prclDest = RECTL{0, 0, size.cx, size.cy};
        return TRUE;
    }
    const Window* window = Lookup(windows, hwnd);
    if (window == nullptr) return FALSE;
    *prclDest = RECTL{0, 0, window->cx, window->cy};
    return TRUE;
}

// SWP_MOVE, SWP_SIZE (a negative side counts as 0), SWP_ZORDER, SWP_SHOW and
// SWP_HIDE; the other flags are left to the frame. A size change sends
// WM_SIZE with the old size in mp1 and the new one in mp2.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, SHORT x, SHORT y, SHORT cx, SHORT cy, USHORT fs) {
    platform::kernel::SuspensionPoint();
    LONG oldCx = 0, oldCy = 0, newCx = 0, newCy = 0;
    bool wasVisible = false, isVisible = false, moved = false;
    platform::graphics::Rect before;
    {
        auto windows = Windows().Lock();
        Window* window = Lookup(windows, hwnd);
        if (window == nullptr) return FALSE;
        if ((fs & SWP_ZORDER) != 0 && !Reorder(windows, *window, hwndInsertBehind)) {
            RecordError(PMERR_INVALID_HWND);
            return FALSE;
        }
        before = {window->x, window->y, window->x + window->cx, window->y + window->cy};
        if ((fs & SWP_MOVE) != 0) {
            moved = window->x != x || window->y != y;
            window->x = x;
            window->y = y;
        }
        oldCx = window->cx;
        oldCy = window->cy;
        if ((fs & SWP_SIZE) != 0) {
            window->cx = std::max<LONG>(cx, 0);
            window->cy = std::max<LONG>(cy, 0);
        }
        newCx = window->cx;
        newCy = window->cy;
        wasVisible = (window->style & WS_VISIBLE) != 0;
        if ((fs & SWP_SHOW) != 0) window->style |= WS_VISIBLE;
        if ((fs & SWP_HIDE) != 0) window->style &= ~ULONG{WS_VISIBLE};
        isVisible = (window->style & WS_VISIBLE) != 0;
    }
    const bool sized = oldCx != newCx || oldCy != newCy;
    if (sized || moved || (fs & SWP_ZORDER) != 0) WindowPlaced(hwnd, before, sized);
    if (sized) SendMessage(hwnd, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(newCx, newCy));
    if (wasVisible != isVisible) {
        SendMessage(hwnd, WM_SHOW, MPFROMSHORT(isVisible), 0);
        WindowShown(hwnd, isVisible);
    }
    if ((fs & SWP_ACTIVATE) != 0) Activate(TopLevelOf(hwnd), true);
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    platform::kernel::SuspensionPoint();
    if (pswp == nullptr) return FALSE;
    auto windows = Windows().Lock();
    const Window* window = Lookup(windows, hwnd);
    if (window == nullptr) return FALSE;
    *pswp = SWP{static_cast<USHORT>((window->style & WS_VISIBLE) != 0 ? SWP_SHOW : SWP_HIDE),
                static_cast<SHORT>(window->cy),
                static_cast<SHORT>(window->cx),
                static_cast<SHORT>(window->y),
                static_cast<SHORT>(window->x),
                0,
                hwnd};
    return TRUE;
}

// The window and every ancestor visible.
BOOL WinIsWindowVisible(HWND hwnd) {
    platform::kernel::SuspensionPoint();
    auto windows = Windows().Lock();
    if (Lookup(windows, hwnd) == nullptr) return FALSE;
    return Showing(windows, hwnd) ? TRUE : FALSE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL aptl, LONG cptl) {
    platform::kernel::SuspensionPoint();
    if (cptl < 0 || (cptl > 0 && aptl == nullptr)) return FALSE;
    platform::graphics::Rect from, to;
    {
        auto windows = Windows().Lock();
        const auto origin = [&](HWND hwnd, platform::graphics::Rect& rect) {
            if (hwnd == 0 || hwnd == HWND_DESKTOP) {
                rect = {};
                return true;
            }
            if (Lookup(windows, hwnd) == nullptr) return false;
            rect = DesktopRect(windows, hwnd);
            return true;
        };
        if (!origin(hwndFrom, from) || !origin(hwndTo, to)) return FALSE;
    }
    const LONG dx = from.left - to.left;
    const LONG dy = from.bottom - to.bottom;
    for (LONG i = 0; i < cptl; ++i) {
        aptl[i].x += dx;
        aptl[i].y += dy;
    }
    return TRUE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    platform::kernel::SuspensionPoint();
    if (pfnwp == nullptr) return nullptr;
    auto windows = Windows().Lock();
    Window* window = Lookup(windows, hwnd);
    if (window == nullptr) return nullptr;
    return std::exchange(window->procedure, pfnwp);
}

}  // extern "C"
