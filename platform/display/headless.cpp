// The in-memory display. One mutex guards the window table, the stacking
// order, the focus and the event queue; Wait sleeps on a condition variable
// that every queued event and every Wake signals.
#include "display/headless.h"

#include <algorithm>

#include "display/pels.h"

namespace platform::display {
namespace {

// Longer waits are cut to this, so the deadline never overflows the clock.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24 * 365);

// Activate asks this before moving the focus, so activating a pull-down raises it and leaves the
// focus where it was.
bool TakesFocus(WindowKind kind) { return kind != WindowKind::PopupMenu; }

// The sides are range-checked before the product is formed, so a negative side never reaches the
// cast to size_t. A 32 by 32 icon must bring exactly 1024 pels.
bool IsSaneIcon(const Icon& icon) {
    return icon.width >= 1 && icon.height >= 1 && icon.width <= 256 && icon.height <= 256 &&
           icon.argb.size() == static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
}

}  // namespace

// The caller holds mutex_ and must keep it while using the pointer, which leads into windows_
// itself. Map entries stay in place when others come or go, so it holds until this window is
// erased.
HeadlessDisplay::Window* HeadlessDisplay::Find(WindowId window) {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

const HeadlessDisplay::Window* HeadlessDisplay::Find(WindowId window) const {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

// The loss is queued before the gain: moving from window 3 to 5 gives FocusLost for 3, then
// FocusGained for 5. From or to 0 only one of the two is queued, and moving to the present holder
// queues nothing.
void HeadlessDisplay::MoveFocus(WindowId to) {
    if (to == focus_) return;
    if (focus_ != 0) events_.push_back({.type = EventType::FocusLost, .window = focus_});
    focus_ = to;
    if (to != 0) events_.push_back({.type = EventType::FocusGained, .window = to});
    changed_.notify_all();
}

WindowId HeadlessDisplay::CreateWindow(const WindowSpec& wanted, std::string* error) {
    if (!IsSaneWindowRect(wanted.bounds)) {
        if (error != nullptr) *error = "a window must be 1 to 32767 pels on each side";
        return 0;
    }
    std::lock_guard lock(mutex_);
    // Ids count up from 1, which leaves 0 to mean none, and DestroyWindow gives no id back.
    const WindowId id = nextId_++;
    Window& window = windows_[id];
    window.state = {.kind = wanted.kind,
                    .frameParts = wanted.frameParts,
                    .bounds = wanted.bounds,
                    .title = wanted.title,
                    .owner = wanted.owner};
    // The upper and right edges are excluded, so plain differences are the size: left 10 and right
    // 110 make 100 pels.
    window.pels = graphics::Surface(wanted.bounds.right - wanted.bounds.left, wanted.bounds.top - wanted.bounds.bottom,
                                    kUnpaintedColour);
    // A new window joins the order while still hidden. SnapshotDesktop passes over it until Show
    // makes it visible, which also moves it to the top.
    stacking_.push_back(id);
    return id;
}

bool HeadlessDisplay::DestroyWindow(WindowId window) {
    std::lock_guard lock(mutex_);
    if (windows_.erase(window) == 0) return false;
    std::erase(stacking_, window);
    // The focus is cleared directly, not through MoveFocus, so no FocusLost is queued for an id
    // that is already gone. Events queued earlier for the window stay and still come out of Poll.
    if (focus_ == window) focus_ = 0;
    return true;
}

bool HeadlessDisplay::SetTitle(WindowId window, std::string_view title) {
    std::lock_guard lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return false;
    w->state.title = title;
    return true;
}

bool HeadlessDisplay::SetIcon(WindowId window, const Icon& icon) {
    if (!IsSaneIcon(icon)) return false;
    std::lock_guard lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return false;
    w->state.icon = icon;
    return true;
}

bool HeadlessDisplay::Show(WindowId window, bool visible) {
    std::lock_guard lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return false;
    // Showing a visible window again neither restacks it nor moves the focus; Raise and Activate
    // are for that.
    if (w->state.visible == visible) return true;
    w->state.visible = visible;
    if (visible) {
        // Mapping a window puts it on top; a dialog or message box also takes the focus.
        std::erase(stacking_, window);
        stacking_.push_back(window);
        if (w->state.kind == WindowKind::Dialog || w->state.kind == WindowKind::MessageBox) MoveFocus(window);
    } else if (focus_ == window) {
        // No other window inherits the focus: it rests at 0 until a later Show or Activate moves
        // it.
        MoveFocus(0);
    }
    return true;
}

bool HeadlessDisplay::SetBounds(WindowId window, const graphics::Rect& bounds) {
    if (!IsSaneWindowRect(bounds)) return false;
    std::lock_guard lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return false;
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.top - bounds.bottom;
    // A mere move leaves the pels alone. A new size keeps the old picture against the top-left
    // corner until the next Present, and queues no Resize event.
    if (width != w->pels.width || height != w->pels.height)
        w->pels = ResizedKeepingTopLeft(w->pels, width, height, kUnpaintedColour);
    w->state.bounds = bounds;
    return true;
}

bool HeadlessDisplay::Present(WindowId window, const graphics::Surface& surface, const graphics::Rect& damage) {
    // CopyPels relies on the pel count matching the sides, so a malformed surface is turned away
    // before anything is copied.
    if (!IsWellFormed(surface)) return false;
    std::lock_guard lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return false;
    // The copy is clipped to both surfaces, so a surface still at the window's former size does no
    // harm to the rest of its pels. A hidden window is updated too.
    CopyPels(w->pels, surface, damage, 0, 0);
    return true;
}

bool HeadlessDisplay::Raise(WindowId window) {
    std::lock_guard lock(mutex_);
    if (Find(window) == nullptr) return false;
    std::erase(stacking_, window);
    stacking_.push_back(window);
    return true;
}

bool HeadlessDisplay::Activate(WindowId window) {
    std::lock_guard lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return false;
    std::erase(stacking_, window);
    stacking_.push_back(window);
    // Like X, the focus goes only to a window that is on screen.
    if (TakesFocus(w->state.kind) && w->state.visible) MoveFocus(window);
    return true;
}

bool HeadlessDisplay::Wait(std::chrono::milliseconds timeout) {
    // A negative timeout becomes 0, which makes the call a plain look at the present state.
    timeout = std::clamp(timeout, std::chrono::milliseconds(0), kLongestWait);
    std::unique_lock lock(mutex_);
    // The condition is tested under the mutex before sleeping, so a Wake or an event that came
    // before this call ends the wait at once.
    const bool ready = changed_.wait_for(lock, timeout, [&] { return woken_ || !events_.empty(); });
    // One Wait uses up every Wake before it, so three Wakes in a row end one wait, not three.
    // Events are left for Poll, and while some remain the next Wait returns immediately.
    woken_ = false;
    return ready;
}

void HeadlessDisplay::Wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

std::optional<InputEvent> HeadlessDisplay::Poll() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    InputEvent event = events_.front();
    events_.pop_front();
    return event;
}

void HeadlessDisplay::Inject(const InputEvent& event) {
    std::lock_guard lock(mutex_);
    // The event is queued as given: its window id is not looked up, and an injected focus event
    // leaves focus_ unchanged.
    events_.push_back(event);
    changed_.notify_all();
}

std::optional<HeadlessDisplay::WindowState> HeadlessDisplay::Query(WindowId window) const {
    std::lock_guard lock(mutex_);
    const Window* w = Find(window);
    if (w == nullptr) return std::nullopt;
    // The state goes out as a copy, so the caller can read it after the lock is released.
    return w->state;
}

std::vector<WindowId> HeadlessDisplay::StackingOrder() const {
    std::lock_guard lock(mutex_);
    return stacking_;
}

size_t HeadlessDisplay::PendingEventCount() const {
    std::lock_guard lock(mutex_);
    // Focus events queued by MoveFocus count here as well as injected ones.
    return events_.size();
}

WindowId HeadlessDisplay::FocusWindow() const {
    std::lock_guard lock(mutex_);
    return focus_;
}

std::optional<graphics::Surface> HeadlessDisplay::SnapshotWindow(WindowId window) const {
    std::lock_guard lock(mutex_);
    const Window* w = Find(window);
    if (w == nullptr) return std::nullopt;
    return w->pels;
}

graphics::Surface HeadlessDisplay::SnapshotDesktop() const {
    graphics::Surface desktop(kDesktopWidth * scale_, kDesktopHeight * scale_, kDesktopColour);
    std::lock_guard lock(mutex_);
    for (const WindowId id : stacking_) {
        // The lookup relies on windows_ and stacking_ holding the same ids; CreateWindow and
        // DestroyWindow change both under one lock.
        const Window& w = windows_.at(id);
        // Painting bottom first lets higher windows cover lower ones. A window whose left is -20
        // loses its first 20 columns to the clipping in CopyPels.
        if (w.state.visible) CopyPels(desktop, w.pels, w.pels.Bounds(), w.state.bounds.left, w.state.bounds.bottom);
    }
    return desktop;
}

}  // namespace platform::display
