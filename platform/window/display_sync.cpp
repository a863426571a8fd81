// The window tree on the display. Native windows are made lazily, at the
// first show of a top-level window of a size the display accepts, and from
// then on follow its place, size, title and visibility; changes inside a
// top-level window only invalidate, and the paints that follow redraw.
#include "window/display_sync.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "common/anchor.h"
#include "display/display.h"
#include "display/pels.h"
#include "graphics/device_caps.h"
#include "graphics/scale.h"
#include "graphics/window_target.h"
#include "window/event_source.h"
#include "window/focus.h"
#include "window/geometry.h"
#include "window/paint.h"
#include "window/queue.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

// Every entry point below works in two steps: it copies what it needs out of the window table
// under the lock, then calls the display, wakes queues or activates with the lock released. A
// shared_ptr to the TopLevel carries the native id across that gap, so the window may leave the
// table meanwhile. A native id of 0 means "no native window yet"; ShowNative sets it and
// WindowsRemoved takes it back.
std::atomic<HMQ> gInputQueue{0};
std::mutex gOpenMutex;

graphics::Rect RectInParent(const Window& w) { return {w.x, w.y, w.x + w.cx, w.y + w.cy}; }

// Makes the calling thread's queue the input queue, unless another live one is.
void TakeInput(display::Display* d) {
    const HMQ own = CurrentQueue();
    HMQ current = gInputQueue.load();
    // A thread without a queue cannot take input. A recorded queue that FindQueue no longer knows
    // counts as free, so input passes to the next thread that calls EnsureDisplay.
    if (own == 0 || current == own || (current != 0 && FindQueue(current) != nullptr)) return;
    // When two threads both find the old queue gone, the exchange lets one win; the other leaves
    // without attaching its source.
    if (!gInputQueue.compare_exchange_strong(current, own)) return;
    if (const auto queue = FindQueue(own)) {
        // Only a DisplayEventSource can wait on the display; a source from an installed factory
        // stays as it is.
        if (auto* source = dynamic_cast<DisplayEventSource*>(&queue->Source())) source->Attach(d);
    }
}

struct NativeSpec {
    bool ok = false;
    std::shared_ptr<TopLevel> topLevel;
    display::WindowSpec wanted;
};

NativeSpec Describe(HWND top) {
    auto windows = Windows().Lock();
    const Window* w = windows.Find(top);
    NativeSpec n;
    // A stale handle or a child window gives a spec with ok false, which callers treat as nothing
    // to do.
    if (w == nullptr || w->topLevel == nullptr) return n;
    n.topLevel = w->topLevel;
    n.wanted.kind = w->topLevel->kind;
    n.wanted.frameParts = w->topLevel->frameParts;
    // The table holds desktop units; the display wants them multiplied by the UI scale.
    n.wanted.bounds = graphics::ScaleRect(DesktopRect(windows, top), UiScale());
    n.wanted.title = w->text;
    // The owner may be a child window, so its top-level window is looked up. The native owner
    // stays 0 if that one has not been shown yet.
    if (const Window* owner = windows.Find(TopLevelWindow(windows, w->owner)); owner != nullptr && owner->topLevel)
        n.wanted.owner = owner->topLevel->native.load();
    n.ok = display::IsSaneWindowRect(n.wanted.bounds);
    return n;
}

// The native window of a showing top-level window, made if it has none yet.
void ShowNative(HWND top) {
    display::Display* d = EnsureDisplay();
    NativeSpec n = Describe(top);
    // A refused rectangle is not final: WindowPlaced tries again when a showing window is next
    // placed.
    if (!n.ok) return;
    TopLevel& t = *n.topLevel;
    if (t.native.load() == 0) {
        std::string error;
        const display::WindowId id = d->CreateWindow(n.wanted, &error);
        if (id == 0) {
            std::fprintf(stderr, "kelvo: %s\n", error.c_str());
            return;
        }
        RegisterNative(id, top);
        t.native.store(id);
        // An icon set before the first show has only been stored in the TopLevel, so it is handed
        // over here.
        if (t.icon) d->SetIcon(id, *t.icon);
    } else {
        d->SetBounds(t.native.load(), n.wanted.bounds);
    }
    // Presenting comes before Show, so the window appears with what has already been drawn.
    t.PresentAll();
    d->Show(t.native.load(), true);
}

}  // namespace

display::Display* EnsureDisplay() {
    // Held across the check and the opening, so two threads creating their first windows at once
    // do not open two displays.
    std::lock_guard lock(gOpenMutex);
    display::Display* d = display::Current();
    if (d == nullptr) {
        std::string error;
        d = display::Open(&error);
        if (d == nullptr) {
            std::fprintf(stderr, "kelvo: %s\n", error.empty() ? "cannot open the display" : error.c_str());
            std::exit(EXIT_FAILURE);
        }
        const SIZEL native = d->DesktopSize();
        // The lower bound of 1 also keeps the divisions below from dividing by zero. A native
        // desktop of 2560 by 1440 at scale 2 becomes 1280 by 720 for the program.
        const int scale = std::clamp(d->Scale(), 1, graphics::kMaxScale);
        const SIZEL size{native.cx / scale, native.cy / scale};
        Windows().Lock().SetDesktopSize(size);
        graphics::SetDisplaySize(size.cx, size.cy);
    }
    TakeInput(d);
    return d;
}

HMQ InputQueue() { return gInputQueue.load(); }

void WindowCreated(HWND hwnd) {
    bool visible;
    {
        auto windows = Windows().Lock();
        const Window* w = windows.Find(hwnd);
        if (w == nullptr) return;
        // Copied out because WindowShown locks the table itself.
        visible = (w->style & WS_VISIBLE) != 0;
    }
    Invalidate(hwnd, std::nullopt, false);
    if (visible) WindowShown(hwnd, true);
}

void WindowShown(HWND hwnd, bool visible) {
    bool topLevel;
    display::WindowKind kind = display::WindowKind::Frame;
    std::vector<HMQ> wake;
    {
        auto windows = Windows().Lock();
        const Window* w = windows.Find(hwnd);
        if (w == nullptr) return;
        topLevel = w->topLevel != nullptr;
        if (topLevel) kind = w->topLevel->kind;
        if (visible) {
            InvalidateLocked(windows, hwnd, std::nullopt, true, wake);
        } else if (!topLevel && !IsRoot(w->parent)) {
            // A hidden child leaves a hole that its parent has to repaint. Top-level windows have
            // no such parent.
            InvalidateLocked(windows, w->parent, RectInParent(*w), true, wake);
        }
    }
    WakeQueues(wake);
    if (!topLevel) return;
    if (visible) {
        ShowNative(hwnd);
        // A popup menu is shown without activation, so the active window and the focus stay where
        // they were.
        if (kind != display::WindowKind::PopupMenu) Activate(hwnd, true);
        return;
    }
    std::shared_ptr<TopLevel> t;
    {
        auto windows = Windows().Lock();
        if (const Window* w = windows.Find(hwnd)) t = w->topLevel;
    }
    if (t != nullptr && t->native.load() != 0) {
        // Hiding keeps the native window and its id; the next show reuses them.
        if (display::Display* d = display::Current()) d->Show(t->native.load(), false);
    }
    TopLevelHidden(hwnd);
}

void WindowPlaced(HWND hwnd, const graphics::Rect& before, bool sized) {
    std::shared_ptr<TopLevel> t;
    bool showing = false;
    int32_t cx = 0, cy = 0;
    std::vector<HMQ> wake;
    {
        auto windows = Windows().Lock();
        const Window* w = windows.Find(hwnd);
        if (w == nullptr) return;
        t = w->topLevel;
        showing = Showing(windows, hwnd);
        cx = w->cx;
        cy = w->cy;
        InvalidateLocked(windows, hwnd, std::nullopt, true, wake);
        // The child's new place was invalidated above; `before` covers the part of the parent that
        // it left.
        if (t == nullptr && !IsRoot(w->parent)) InvalidateLocked(windows, w->parent, before, true, wake);
    }
    WakeQueues(wake);
    if (t == nullptr) return;
    // The surface takes its new size before the native window does.
    if (sized) t->Resize(cx, cy);
    if (t->native.load() != 0) {
        const NativeSpec n = Describe(hwnd);
        if (n.ok) {
            if (display::Display* d = display::Current()) d->SetBounds(t->native.load(), n.wanted.bounds);
        }
    } else if (showing) {
        ShowNative(hwnd);
    }
}

void WindowTextChanged(HWND hwnd) {
    Invalidate(hwnd, std::nullopt, false);
    std::shared_ptr<TopLevel> t;
    std::string title;
    {
        auto windows = Windows().Lock();
        const Window* w = windows.Find(hwnd);
        if (w == nullptr) return;
        t = w->topLevel;
        title = w->text;
    }
    // Nothing is lost without a native window: Describe reads the current text when one is made.
    if (t == nullptr || t->native.load() == 0) return;
    // What a paint drew before it names a file reaches the screen first.
    if (std::this_thread::get_id() == t->owner) t->Flush();
    if (display::Display* d = display::Current()) d->SetTitle(t->native.load(), title);
}

void WindowEnabledChanged(HWND hwnd) { Invalidate(hwnd, std::nullopt, false); }

// The table no longer knows these windows, so everything is read from the records, which the
// caller keeps alive.
void WindowsRemoved(const std::vector<std::shared_ptr<Window>>& records) {
    if (records.empty()) return;
    std::vector<HWND> gone;
    gone.reserve(records.size());
    for (const auto& record : records) {
        gone.push_back(record->handle);
        if (record->hdc != 0) graphics::CloseWindowDC(record->hdc);
        if (const auto& t = record->topLevel) {
            // The exchange hands the id to one caller only, so it is destroyed once. It is
            // unregistered first, so that it no longer leads to a window that is gone.
            if (const display::WindowId native = t->native.exchange(0); native != 0) {
                UnregisterNative(native);
                if (display::Display* d = display::Current()) d->DestroyWindow(native);
            }
            ForgetTopLevel(t.get());
        }
    }
    const Window& root = *records.front();
    if (root.topLevel == nullptr && !IsRoot(root.parent)) Invalidate(root.parent, RectInParent(root), true);
    // Runs last, when the native windows are gone, with the root's owner as the hint for which
    // window to activate next.
    WindowsGone(gone, root.owner);
}

}  // namespace platform::window
