// The SDL2 display: it opens SDL's video, keeps the windows by id and
// translates SDL's events into InputEvents. The native windows and their
// pels are sdl_window's, the key tables sdl_keys', and the translation's own
// state (keys paired with their text, resizes held until they settle, wakes
// from other threads) sdl_events'.
#include "display/sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "display/backends.h"
#include "display/pels.h"
#include "display/sdl_events.h"
#include "display/sdl_keys.h"
#include "display/sdl_native.h"
#include "display/sdl_scale.h"
#include "display/sdl_window.h"
#include "graphics/scale.h"

namespace platform::display {
namespace {

// SDL's video subsystem, for as long as the display exists.
class VideoSubsystem {
public:
    VideoSubsystem() = default;
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    ~VideoSubsystem() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    bool Start() {
        started_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        return started_;
    }

private:
    bool started_ = false;
};

class SdlDisplay final : public Display {
public:
    bool Start(std::string* error);

    DisplayKind Kind() const override { return DisplayKind::Sdl; }
    SIZEL DesktopSize() const override { return desktop_; }
    int Scale() const override { return scale_; }
    WindowId CreateWindow(const WindowSpec& wanted, std::string* error) override;
    bool DestroyWindow(WindowId window) override;
    bool SetTitle(WindowId window, std::string_view title) override;
    bool SetIcon(WindowId window, const Icon& icon) override;
    bool Show(WindowId window, bool visible) override;
    bool SetBounds(WindowId window, const graphics::Rect& bounds) override;
    bool Present(WindowId window, const graphics::Surface& surface, const graphics::Rect& damage) override;
    bool Raise(WindowId window) override;
    bool Activate(WindowId window) override;
    bool WindowManagerDrawsTitles() override;
    bool Wait(std::chrono::milliseconds timeout) override;
    void Wake() override { crossThread_.Wake(); }
    std::optional<InputEvent> Poll() override;
    void Inject(const InputEvent& event) override { crossThread_.Inject(event); }
    uint64_t NativeWindow(WindowId window) const;

private:
    SdlWindow* Find(WindowId window);
    bool Push(SdlWindow& w, const graphics::Rect& area);
    SdlWindow* FindNative(Uint32 sdlId, WindowId* id);
    void Drain();
    void Handle(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleButton(const SDL_MouseButtonEvent& event);
    void ReportResize(const ResizeSettling::Held& held);
    void ReleaseResize(WindowId id);
    bool ReleaseDueResizes();
    bool OnXwayland(SdlWindow& w);
    void HoldKeyboardUntilFocused(WindowId id, SdlWindow& w);
    void PutBesideOwner(WindowId id, SdlWindow& popup);
    void ReleaseHeldKeyboard();
    // The window's lower edge as the platform counts it, up from the
    // desktop's bottom.
    int BottomOf(const SdlWindow& w) const { return desktop_.cy - w.top - w.height; }

    VideoSubsystem video_;  // first member: torn down after every window
    SIZEL desktop_{};
    int scale_ = 1;
    std::map<WindowId, SdlWindow> windows_;
    std::unordered_map<Uint32, WindowId> bySdlId_;
    WindowId nextId_ = 1;

    std::deque<InputEvent> ready_;
    KeyPairing keys_;
    ResizeSettling resizes_;
    bool woken_ = false;
    CrossThreadEvents crossThread_;
    // Made at the first push, at the desktop's size; none where the server
    // offers no shared memory.
    std::unique_ptr<SharedImage> shared_;
    bool sharedTried_ = false;
    // Under Xwayland, the window activated before the compositor gave it the
    // input focus holds the keyboard until it comes, so that no key typed
    // meanwhile is lost; the hold ends at the latest at holdEnds_.
    static constexpr std::chrono::seconds kHoldLimit{3};
    std::optional<bool> xwayland_;
    WindowId keyboardHolder_ = 0;
    std::chrono::steady_clock::time_point holdEnds_;
};

bool SdlDisplay::Start(std::string* error) {
    // SDL would turn SIGINT and SIGTERM into a quit event, which no window
    // asks for; the process keeps the default handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The plain software surface: no GL to go wrong under Xvfb, and the pels
    // land exactly as presented.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL 2.26's own Wayland windows cannot serve the display (no window
    // surface without GL, pull-downs without a parent, no focus handed back
    // after a dialog): where a Wayland session offers Xwayland, the viewer
    // uses it and says so once.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const char* x = SDL_getenv("DISPLAY");
    const bool xAvailable = x != nullptr && x[0] != '\0';
    if (asked != nullptr && SDL_strcasecmp(asked, "wayland") == 0 && xAvailable)
        std::fprintf(stderr, "%s: native Wayland windows are not supported; using Xwayland on %s\n",
                     program_invocation_short_name, x);
    if (xAvailable) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // A click that activates a window is also a click inside it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!video_.Start()) {
        if (error != nullptr) *error = std::string("cannot open the display: ") + SDL_GetError();
        return false;
    }
    // Without an X or Wayland server SDL falls back on drivers that show
    // nothing (offscreen, a bare console): a viewer no one can see is no
    // display at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
        if (error != nullptr)
            *error = std::string("cannot open the display: no X or Wayland server (DISPLAY and WAYLAND_DISPLAY name "
                                 "none); SDL offers only the ") +
                     (driver != nullptr ? driver : "no") + " video driver";
        return false;
    }
    if (std::strcmp(driver, "wayland") == 0) {
        if (error != nullptr)
            *error = "cannot open the display: native Wayland windows are not supported and DISPLAY names no X "
                     "server (start Xwayland in the Wayland session)";
        return false;
    }
    if (std::strcmp(driver, "x11") == 0) {
        InstallXErrorHandlers();
        // Each X event comes first as an SDL_SYSWMEVENT, so that the keys SDL
        // makes up on a focus change are known for what they are.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        if (error != nullptr) *error = std::string("cannot query the display: ") + SDL_GetError();
        return false;
    }
    desktop_ = {bounds.w, bounds.h};
    scale_ = DesktopScale(std::strcmp(driver, "x11") == 0);
    crossThread_.Start();
    SDL_StartTextInput();
    return true;
}

bool SdlDisplay::Push(SdlWindow& w, const graphics::Rect& area) {
    if (!sharedTried_) {
        sharedTried_ = true;
        shared_ = SharedImage::Open(w.native.get(), desktop_.cx, desktop_.cy);
    }
    if (PushToScreen(w, area, shared_.get())) {
        w.shownOnce = true;
        return true;
    }
    if (!w.failureReported) {
        w.failureReported = true;
        std::fprintf(stderr, "%s: cannot show the window \"%s\": %s\n", program_invocation_short_name,
                     SDL_GetWindowTitle(w.native.get()), SDL_GetError());
    }
    // A main window that never showed leaves the user nothing to see or
    // close: the program ends rather than running on invisibly.
    if (w.kind == WindowKind::Frame && !w.shownOnce) EndDisplay("nothing of the program can be shown; ending");
    return false;
}

SdlWindow* SdlDisplay::Find(WindowId window) {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

SdlWindow* SdlDisplay::FindNative(Uint32 sdlId, WindowId* id) {
    auto found = bySdlId_.find(sdlId);
    if (found == bySdlId_.end()) return nullptr;
    *id = found->second;
    return Find(found->second);
}

WindowId SdlDisplay::CreateWindow(const WindowSpec& wanted, std::string* error) {
    if (!IsSaneWindowRect(wanted.bounds)) {
        if (error != nullptr) *error = "a window must be 1 to 32767 pels on each side";
        return 0;
    }
    const SdlWindow* owner = wanted.owner != 0 && wanted.kind != WindowKind::Frame ? Find(wanted.owner) : nullptr;
    std::optional<SdlWindow> w = OpenSdlWindow(wanted, desktop_.cy, owner, error);
    if (!w) return 0;
    const WindowId id = nextId_++;
    if (owner != nullptr) w->owner = wanted.owner;
    bySdlId_[SDL_GetWindowID(w->native.get())] = id;
    windows_.emplace(id, std::move(*w));
    return id;
}

bool SdlDisplay::DestroyWindow(WindowId window) {
    auto found = windows_.find(window);
    if (found == windows_.end()) return false;
    SDL_Window* native = found->second.native.get();
    if (!NativeWindowExists(native)) QueueUnmapReport(native);
    if (keyboardHolder_ == window) ReleaseHeldKeyboard();
    bySdlId_.erase(SDL_GetWindowID(native));
    resizes_.Take(window);
    windows_.erase(found);
    return true;
}

bool SdlDisplay::SetTitle(WindowId window, std::string_view title) {
    SdlWindow* w = Find(window);
    if (w == nullptr) return false;
    SDL_SetWindowTitle(w->native.get(), NativeTitle(title).c_str());
    return true;
}

bool SdlDisplay::SetIcon(WindowId window, const Icon& icon) {
    SdlWindow* w = Find(window);
    return w != nullptr && SetWindowIcon(*w, icon);
}

bool SdlDisplay::Show(WindowId window, bool visible) {
    SdlWindow* w = Find(window);
    if (w == nullptr) return false;
    // A window another client destroyed cannot be shown again, and SDL's
    // hide would wait for a report the server never sends.
    const bool exists = NativeWindowExists(w->native.get());
    if (!visible) {
        w->focusWanted = false;
        if (keyboardHolder_ == window) ReleaseHeldKeyboard();
        if (!exists) QueueUnmapReport(w->native.get());
        SDL_HideWindow(w->native.get());
        return true;
    }
    if (!exists) return false;
    if (w->kind == WindowKind::PopupMenu) {
        PutBesideOwner(window, *w);
        ShowWithoutFocus(w->native.get());
    } else if (MapAndWait(w->native.get())) {
        SDL_ShowWindow(w->native.get());
    } else if (NativeWindowExists(w->native.get())) {
        std::fprintf(stderr, "%s: the window manager has not shown the window \"%s\" yet\n",
                     program_invocation_short_name, SDL_GetWindowTitle(w->native.get()));
    }
    Push(*w, w->backing.Bounds());
    if (w->kind == WindowKind::Dialog || w->kind == WindowKind::MessageBox) Activate(window);
    return true;
}

bool SdlDisplay::SetBounds(WindowId window, const graphics::Rect& bounds) {
    SdlWindow* w = Find(window);
    if (w == nullptr || !IsSaneWindowRect(bounds)) return false;
    int width = bounds.right - bounds.left;
    int height = bounds.top - bounds.bottom;
    int left = bounds.left;
    int bottom = bounds.bottom;
    // At a scale above 1 the window system places windows in whole window
    // pels: a native side or edge that it rounded down to them stays as it
    // is, not asked back (a window manager that holds a window at an odd
    // size would answer each such request with that size again).
    if (scale_ > 1) {
        const auto same = [this](int native, int wanted) { return graphics::Unscale(native, scale_) == wanted / scale_; };
        if (same(w->left, left)) left = w->left;
        if (same(BottomOf(*w), bottom)) bottom = BottomOf(*w);
        if (same(w->width, width)) width = w->width;
        if (same(w->height, height)) height = w->height;
    }
    // The record changes first, so that SDL's own report of the change is
    // known for what it is and not passed on as the user's.
    const int top = desktop_.cy - bottom - height;
    if (width != w->width || height != w->height) {
        w->width = width;
        w->height = height;
        ResizeBacking(*w, w->width, w->height);
        resizes_.Take(window);
        SDL_SetWindowSize(w->native.get(), w->width, w->height);
    }
    if (left != w->left || top != w->top) {
        w->left = left;
        w->top = top;
        SDL_SetWindowPosition(w->native.get(), left, top);
    }
    return true;
}

bool SdlDisplay::Present(WindowId window, const graphics::Surface& surface, const graphics::Rect& damage) {
    SdlWindow* w = Find(window);
    if (w == nullptr || !IsWellFormed(surface)) return false;
    CopyPels(w->backing, surface, damage, 0, 0);
    return Push(*w, damage);
}

bool SdlDisplay::Raise(WindowId window) {
    SdlWindow* w = Find(window);
    if (w == nullptr) return false;
    SDL_RaiseWindow(w->native.get());
    return true;
}

bool SdlDisplay::Activate(WindowId window) {
    SdlWindow* w = Find(window);
    if (w == nullptr) return false;
    SDL_RaiseWindow(w->native.get());
    // Raising asks the window manager for the focus; with none (Xvfb) only
    // setting it directly moves it. A window the window manager has not made
    // viewable yet takes it once it is exposed.
    if (w->kind != WindowKind::PopupMenu) {
        for (auto& [id, other] : windows_) other.focusWanted = false;
        w->focusWanted = !FocusIfViewable(w->native.get());
        if (!w->focusWanted) HoldKeyboardUntilFocused(window, *w);
    }
    return true;
}

bool SdlDisplay::OnXwayland(SdlWindow& w) {
    if (!xwayland_) xwayland_ = ServerIsXwayland(w.native.get());
    return *xwayland_;
}

// weston tells a window it manages through Xwayland where it is inside the
// compositor's own decoration, not on the desktop, so the owner's recorded
// place can be wrong; the compositor shows a pull-down at its X position. The
// owner's place is taken from the server before a pull-down shows, and the
// pull-down moved with it; the window system learns both moves.
void SdlDisplay::PutBesideOwner(WindowId id, SdlWindow& popup) {
    SdlWindow* owner = popup.owner != 0 ? Find(popup.owner) : nullptr;
    if (owner == nullptr || !OnXwayland(popup)) return;
    int left = 0, top = 0;
    if (!RootPosition(owner->native.get(), &left, &top)) return;
    const int dx = left - owner->left, dy = top - owner->top;
    if (dx == 0 && dy == 0) return;
    owner->left = left;
    owner->top = top;
    ready_.push_back({.type = EventType::Move, .window = popup.owner, .x = owner->left, .y = BottomOf(*owner)});
    popup.left += dx;
    popup.top += dy;
    SDL_SetWindowPosition(popup.native.get(), popup.left, popup.top);
    ready_.push_back({.type = EventType::Move, .window = id, .x = popup.left, .y = BottomOf(popup)});
}

void SdlDisplay::HoldKeyboardUntilFocused(WindowId id, SdlWindow& w) {
    if (!OnXwayland(w)) return;
    ReleaseHeldKeyboard();
    if (!HoldKeyboard(w.native.get())) return;
    keyboardHolder_ = id;
    holdEnds_ = std::chrono::steady_clock::now() + kHoldLimit;
}

void SdlDisplay::ReleaseHeldKeyboard() {
    if (keyboardHolder_ == 0) return;
    if (SdlWindow* w = Find(keyboardHolder_)) ReleaseKeyboard(w->native.get());
    keyboardHolder_ = 0;
}

// Asked of the server each time (through any window, for its connection):
// a window manager may come or go while the program runs.
bool SdlDisplay::WindowManagerDrawsTitles() {
    return !windows_.empty() && WindowManagerRuns(windows_.begin()->second.native.get());
}

uint64_t SdlDisplay::NativeWindow(WindowId window) const {
    auto found = windows_.find(window);
    return found == windows_.end() ? 0 : X11WindowOf(found->second.native.get());
}

void SdlDisplay::ReportResize(const ResizeSettling::Held& held) {
    const SdlWindow* w = Find(held.window);
    if (w == nullptr) return;
    // The place and size the native window has now: moves made meanwhile
    // come with it.
    ready_.push_back({.type = EventType::Resize, .window = held.window, .x = w->left, .y = BottomOf(*w),
                      .width = w->width, .height = w->height});
    if (held.ExposeAfter(w->width, w->height)) ready_.push_back({.type = EventType::Expose, .window = held.window});
}

void SdlDisplay::ReleaseResize(WindowId id) {
    if (const auto held = resizes_.Take(id)) ReportResize(*held);
}

bool SdlDisplay::ReleaseDueResizes() {
    if (resizes_.Empty()) return false;
    // The window manager sends a maximise's state right behind its new size;
    // once the server has answered a round trip, both are in.
    bool settled = false;
    if (const SdlWindow* w = Find(resizes_.First()); w != nullptr && SyncWithServer(w->native.get())) {
        Drain();
        settled = true;
    }
    const std::vector<ResizeSettling::Held> due = resizes_.TakeDue(settled);
    for (const ResizeSettling::Held& held : due) ReportResize(held);
    return !due.empty();
}

void SdlDisplay::HandleButton(const SDL_MouseButtonEvent& event) {
    WindowId id = 0;
    SdlWindow* w = FindNative(event.windowID, &id);
    const int button = MouseButtonOf(event.button);
    if (w == nullptr || button == 0) return;
    EventType type = EventType::ButtonUp;
    if (event.type == SDL_MOUSEBUTTONDOWN)
        type = event.clicks >= 2 && event.clicks % 2 == 0 ? EventType::ButtonDoubleClick : EventType::ButtonDown;
    ready_.push_back({.type = type, .window = id, .button = button, .x = event.x, .y = w->height - 1 - event.y});
}

void SdlDisplay::HandleWindowEvent(const SDL_WindowEvent& event) {
    WindowId id = 0;
    SdlWindow* w = FindNative(event.windowID, &id);
    if (w == nullptr) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.data1 == w->width && event.data2 == w->height) break;
        resizes_.Hold(id, w->width, w->height);
        // However large the screen, the backing copy stays within the bound.
        w->width = static_cast<int>(std::clamp<int64_t>(event.data1, 1, kMaxWindowSide));
        w->height = static_cast<int>(
            std::clamp<int64_t>(event.data2, 1, std::min(kMaxWindowSide, kMaxWindowPels / w->width)));
        ResizeBacking(*w, w->width, w->height);
        // A move not yet taken would put the old size back: the resize
        // carries the place too.
        std::erase_if(ready_, [id](const InputEvent& e) { return e.type == EventType::Move && e.window == id; });
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (event.data1 == w->left && event.data2 == w->top) break;
        w->left = event.data1;
        w->top = event.data2;
        if (!resizes_.Holds(id))
            ready_.push_back({.type = EventType::Move, .window = id, .x = w->left, .y = BottomOf(*w)});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        ready_.push_back({.type = EventType::Maximise, .window = id});
        ReleaseResize(id);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // A dialog or message box has no minimise button; one a window
        // manager minimised anyway (with its owner, out of reach) is brought
        // back at once.
        if (w->kind == WindowKind::Dialog || w->kind == WindowKind::MessageBox) {
            RequestActivation(w->native.get());
            break;
        }
        ready_.push_back({.type = EventType::Minimise, .window = id});
        break;
    case SDL_WINDOWEVENT_RESTORED:
        ready_.push_back({.type = EventType::Restore, .window = id});
        ReleaseResize(id);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (w->focusWanted) w->focusWanted = !FocusIfViewable(w->native.get());
        Push(*w, w->backing.Bounds());
        if (!resizes_.NoteExpose(id)) ready_.push_back({.type = EventType::Expose, .window = id});
        break;
    // A popup menu never holds the focus, even for the moment SDL lends it.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        w->focusWanted = false;
        // SDL reports the focus the program set even where the compositor
        // puts it back; only another window's focus ends a hold here.
        if (keyboardHolder_ != id) ReleaseHeldKeyboard();
        if (w->kind != WindowKind::PopupMenu) ready_.push_back({.type = EventType::FocusGained, .window = id});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (w->kind != WindowKind::PopupMenu) ready_.push_back({.type = EventType::FocusLost, .window = id});
        break;
    case SDL_WINDOWEVENT_CLOSE: ready_.push_back({.type = EventType::Close, .window = id}); break;
    default: break;
    }
}

void SdlDisplay::Handle(const SDL_Event& event) {
    if (crossThread_.IsWake(event)) {
        woken_ = true;
        return;
    }
    if (event.type == SDL_SYSWMEVENT) {
        keys_.SetInFocusChange(IsFocusChange(event.syswm.msg));
        if (SdlWindow* w = keyboardHolder_ != 0 ? Find(keyboardHolder_) : nullptr;
            w != nullptr && IsFocusGivenTo(event.syswm.msg, w->native.get()))
            ReleaseHeldKeyboard();
        return;
    }
    if (event.type != SDL_TEXTINPUT) keys_.Flush(ready_);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        WindowId id = 0;
        FindNative(event.key.windowID, &id);
        keys_.Key(event.key, id, ready_);
        break;
    }
    case SDL_TEXTINPUT: {
        WindowId id = 0;
        FindNative(event.text.windowID, &id);
        keys_.Text(event.text, id, ready_);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: HandleButton(event.button); break;
    case SDL_MOUSEMOTION: {
        WindowId id = 0;
        if (SdlWindow* w = FindNative(event.motion.windowID, &id))
            ready_.push_back({.type = EventType::MouseMove, .window = id, .x = event.motion.x,
                              .y = w->height - 1 - event.motion.y});
        break;
    }
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_MOUSEWHEEL: {
        WindowId id = 0;
        const SdlWindow* w = FindNative(event.wheel.windowID, &id);
        if (w == nullptr || (event.wheel.x == 0 && event.wheel.y == 0)) break;
        const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        ready_.push_back({.type = EventType::Wheel,
                          .window = id,
                          .shift = (SDL_GetModState() & KMOD_SHIFT) != 0,
                          .x = event.wheel.mouseX,
                          .y = w->height - 1 - event.wheel.mouseY,
                          .scrollY = sign * event.wheel.y,
                          .scrollX = sign * event.wheel.x});
        break;
    }
    default: break;  // SDL_QUIT among others: closing is the windows' own business
    }
}

void SdlDisplay::Drain() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) Handle(event);
    if (SdlWindow* w = keyboardHolder_ != 0 ? Find(keyboardHolder_) : nullptr) HoldKeyboard(w->native.get());
    // SDL queues a key's text right behind the key; once the queue is empty
    // no text is coming for a key still held.
    keys_.Flush(ready_);
}

bool SdlDisplay::Wait(std::chrono::milliseconds timeout) {
    Drain();
    ReleaseDueResizes();
    crossThread_.TakeInjected(ready_);
    if (woken_ || !ready_.empty()) {
        woken_ = false;
        return true;
    }
    // Nothing to do: sleep in SDL's wait until an X event, a pushed event (a
    // Wake) or the first held resize is due. SDL looks at its queue under
    // its wake lock before it blocks and a push wakes it after queueing, so
    // a Wake from another thread cannot fall between the look and the sleep.
    std::optional<std::chrono::milliseconds> wait;
    if (timeout < std::chrono::milliseconds(INT_MAX)) wait = std::max(timeout, std::chrono::milliseconds(0));
    wait = resizes_.Wait(wait);
    if (keyboardHolder_ != 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(holdEnds_ - std::chrono::steady_clock::now());
        wait = std::clamp(wait.value_or(left), std::chrono::milliseconds(0), std::max(left, std::chrono::milliseconds(0)));
    }
    SDL_Event event;
    const bool got =
        (wait ? SDL_WaitEventTimeout(&event, static_cast<int>(wait->count())) : SDL_WaitEvent(&event)) == 1;
    if (got) {
        Handle(event);
        Drain();
    }
    if (keyboardHolder_ != 0 && std::chrono::steady_clock::now() >= holdEnds_) ReleaseHeldKeyboard();
    const bool resized = ReleaseDueResizes();
    const bool injected = crossThread_.TakeInjected(ready_);
    const bool ready = got || resized || injected || woken_;
    woken_ = false;
    return ready;
}

std::optional<InputEvent> SdlDisplay::Poll() {
    if (ready_.empty()) {
        Drain();
        ReleaseDueResizes();
        crossThread_.TakeInjected(ready_);
    }
    if (ready_.empty()) return std::nullopt;
    InputEvent event = ready_.front();
    ready_.pop_front();
    return event;
}

}  // namespace

std::unique_ptr<Display> OpenSdlDisplay(std::string* error) {
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Start(error)) return nullptr;
    return display;
}

namespace {

// Linked into a program, the SDL2 display takes its row in the table of
// displays before main runs.
[[maybe_unused]] const bool kInTable = AddBackend(
    {DisplayKind::Sdl, [](const DisplaySettings&, std::string* error) { return OpenSdlDisplay(error); }});

}  // namespace

uint64_t NativeWindowOf(const Display& display, WindowId window) {
    if (display.Kind() != DisplayKind::Sdl) return 0;
    return static_cast<const SdlDisplay&>(display).NativeWindow(window);
}

}  // namespace platform::display
