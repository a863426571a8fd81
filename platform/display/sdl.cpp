// The SDL2 display. Each window keeps a backing copy of its pels for SDL's
// software window surface (rows flipped: SDL counts from the top), so an expose
// is repaired at once. A key-down waits for the text event SDL sends right
// behind it, so that a letter key gives one event carrying its character.
#include "display/sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <climits>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "display/pels.h"
#include "display/sdl_native.h"
#include "text/utf8.h"

namespace platform::display {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kUnpaintedColour = 0x00FFFFFF;
// A native resize is held this long, so that a maximise that the window
// manager reports after the new size still comes first.
constexpr std::chrono::milliseconds kResizeSettle(40);

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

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

VirtualKey VirtualKeyOf(SDL_Keycode key, bool shift) {
    switch (key) {
    case SDLK_BACKSPACE: return VirtualKey::Backspace;
    case SDLK_TAB: return shift ? VirtualKey::Backtab : VirtualKey::Tab;
    case SDLK_RETURN: return VirtualKey::Newline;
    case SDLK_KP_ENTER: return VirtualKey::Enter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VirtualKey::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VirtualKey::Ctrl;
    case SDLK_LALT:
    case SDLK_RALT: return VirtualKey::Alt;
    case SDLK_ESCAPE: return VirtualKey::Esc;
    case SDLK_SPACE: return VirtualKey::Space;
    case SDLK_PAGEUP: return VirtualKey::PageUp;
    case SDLK_PAGEDOWN: return VirtualKey::PageDown;
    case SDLK_END: return VirtualKey::End;
    case SDLK_HOME: return VirtualKey::Home;
    case SDLK_LEFT: return VirtualKey::Left;
    case SDLK_UP: return VirtualKey::Up;
    case SDLK_RIGHT: return VirtualKey::Right;
    case SDLK_DOWN: return VirtualKey::Down;
    case SDLK_INSERT: return VirtualKey::Insert;
    case SDLK_DELETE: return VirtualKey::Delete;
    default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<VirtualKey>(VK_F1 + static_cast<int>(key - SDLK_F1));
    return VirtualKey::None;
}

// The character of a key that SDL sends no text for: the control keys, and a
// printable key held with Ctrl (SDL drops the control character it types).
char32_t FallbackCharacter(VirtualKey key, SDL_Keycode code, bool ctrl) {
    switch (key) {
    case VirtualKey::Newline:
    case VirtualKey::Enter: return U'\r';
    case VirtualKey::Tab:
    case VirtualKey::Backtab: return U'\t';
    case VirtualKey::Backspace: return 0x08;
    case VirtualKey::Esc: return 0x1B;
    case VirtualKey::Space: return U' ';
    default: break;
    }
    if (ctrl && code >= 0x21 && code < 0x7F) return static_cast<char32_t>(code);
    return 0;
}

int ButtonOf(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

class SdlDisplay final : public Display {
public:
    bool Start(std::string* error);

    DisplayKind Kind() const override { return DisplayKind::Sdl; }
    SIZEL DesktopSize() const override { return desktop_; }
    WindowId CreateWindow(const WindowSpec& wanted, std::string* error) override;
    bool DestroyWindow(WindowId window) override;
    bool SetTitle(WindowId window, std::string_view title) override;
    bool SetIcon(WindowId window, const Icon& icon) override;
    bool Show(WindowId window, bool visible) override;
    bool SetBounds(WindowId window, const graphics::Rect& bounds) override;
    bool Present(WindowId window, const graphics::Surface& surface, const graphics::Rect& damage) override;
    bool Raise(WindowId window) override;
    bool Activate(WindowId window) override;
    bool Wait(std::chrono::milliseconds timeout) override;
    void Wake() override;
    std::optional<InputEvent> Poll() override;
    void Inject(const InputEvent& event) override;
    uint64_t NativeWindow(WindowId window) const override;

private:
    struct Window {
        WindowKind kind = WindowKind::Frame;
        std::unique_ptr<SDL_Window, WindowDeleter> native;
        int left = 0;  // SDL's top-left position on the desktop, y down
        int top = 0;
        int width = 0;
        int height = 0;
        graphics::Surface backing;
    };
    // A native size change not yet reported; the record holds the size.
    struct PendingResize {
        Clock::time_point due;
    };

    Window* Find(WindowId window);
    Window* FindNative(Uint32 sdlId, WindowId* id);
    void Resize(Window& w, int width, int height);
    bool Push(Window& w, const graphics::Rect& area);
    void Drain();
    void Handle(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleKey(const SDL_KeyboardEvent& event);
    void HandleText(const SDL_TextInputEvent& event);
    void HandleButton(const SDL_MouseButtonEvent& event);
    void ReleaseHeldKey();
    void ReleaseResize(WindowId id);
    bool ReleaseDueResizes();
    bool TakeInjected();

    VideoSubsystem video_;  // first member: torn down after every window
    Uint32 wakeEvent_ = SDL_USEREVENT;
    SIZEL desktop_{};
    std::map<WindowId, Window> windows_;
    std::unordered_map<Uint32, WindowId> bySdlId_;
    WindowId nextId_ = 1;

    std::deque<InputEvent> ready_;
    std::optional<InputEvent> heldKey_;  // a key-down waiting for its text
    int heldScancode_ = 0;
    std::unordered_map<int, char32_t> downCharacters_;  // by scancode, for the key-up
    // Whether the X event SDL handles now is a focus change. SDL then makes
    // up presses of the modifiers held in the server's key map and releases
    // of every key it had down, whenever one of our windows loses or gains
    // the X focus (as when a pull-down takes it on a bare server and hands it
    // back). Passed on, a made-up Alt press would make the real release that
    // follows look like Alt pressed alone, which closes the menu; they are
    // dropped, so the window system sees the keys as typed.
    bool inFocusChange_ = false;
    std::map<WindowId, PendingResize> resizes_;
    bool woken_ = false;

    std::atomic<bool> wakeQueued_{false};
    std::mutex injectedMutex_;
    std::deque<InputEvent> injected_;
};

bool SdlDisplay::Start(std::string* error) {
    // SDL would turn SIGINT and SIGTERM into a quit event, which no window
    // asks for; the process keeps the default handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The plain software surface: no GL to go wrong under Xvfb, and the pels
    // land exactly as presented.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    if (std::strcmp(driver, "x11") == 0) {
        TolerateLostWakeEvents();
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
    if (const Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1)) wakeEvent_ = type;
    SDL_StartTextInput();
    return true;
}

SdlDisplay::Window* SdlDisplay::Find(WindowId window) {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

SdlDisplay::Window* SdlDisplay::FindNative(Uint32 sdlId, WindowId* id) {
    auto found = bySdlId_.find(sdlId);
    if (found == bySdlId_.end()) return nullptr;
    *id = found->second;
    return Find(found->second);
}

WindowId SdlDisplay::CreateWindow(const WindowSpec& wanted, std::string* error) {
    const graphics::Rect& b = wanted.bounds;
    if (!IsSaneWindowRect(b)) {
        if (error != nullptr) *error = "a window must be 1 to 32767 pels on each side";
        return 0;
    }
    const ULONG parts = wanted.kind == WindowKind::PopupMenu ? 0 : wanted.frameParts & kNativeFrameParts;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (parts == 0) flags |= SDL_WINDOW_BORDERLESS;
    if ((parts & FCF_SIZEBORDER) != 0) flags |= SDL_WINDOW_RESIZABLE;
    switch (wanted.kind) {
    case WindowKind::Frame: break;
    case WindowKind::Dialog:
    case WindowKind::MessageBox: flags |= SDL_WINDOW_SKIP_TASKBAR; break;
    case WindowKind::PopupMenu: flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR; break;
    }
    Window w;
    w.kind = wanted.kind;
    w.left = b.left;
    w.top = desktop_.cy - b.top;
    w.width = b.right - b.left;
    w.height = b.top - b.bottom;
    w.native.reset(SDL_CreateWindow(text::ToValidUtf8(wanted.title).c_str(), w.left, w.top, w.width, w.height, flags));
    if (!w.native) {
        if (error != nullptr) *error = std::string("cannot create a window: ") + SDL_GetError();
        return 0;
    }
    // Transient for its owner, so that the window manager keeps it above;
    // a dialog or message box is also modal for it.
    const bool dialog = wanted.kind == WindowKind::Dialog || wanted.kind == WindowKind::MessageBox;
    Window* owner = wanted.owner != 0 && wanted.kind != WindowKind::Frame ? Find(wanted.owner) : nullptr;
    if (owner != nullptr) SDL_SetWindowModalFor(w.native.get(), owner->native.get());
    if (wanted.kind != WindowKind::PopupMenu)
        DescribeToWindowManager(w.native.get(), {.dialog = dialog,
                                                 .modal = dialog && owner != nullptr,
                                                 .title = (parts & FCF_TITLEBAR) != 0,
                                                 .systemMenu = (parts & FCF_SYSMENU) != 0,
                                                 .minimise = (parts & FCF_MINBUTTON) != 0,
                                                 .maximise = (parts & FCF_MAXBUTTON) != 0,
                                                 .sizeBorder = (parts & FCF_SIZEBORDER) != 0});
    w.backing = graphics::Surface(w.width, w.height, kUnpaintedColour);
    const WindowId id = nextId_++;
    bySdlId_[SDL_GetWindowID(w.native.get())] = id;
    windows_.emplace(id, std::move(w));
    return id;
}

bool SdlDisplay::DestroyWindow(WindowId window) {
    auto found = windows_.find(window);
    if (found == windows_.end()) return false;
    bySdlId_.erase(SDL_GetWindowID(found->second.native.get()));
    resizes_.erase(window);
    windows_.erase(found);
    return true;
}

bool SdlDisplay::SetTitle(WindowId window, std::string_view title) {
    Window* w = Find(window);
    if (w == nullptr) return false;
    SDL_SetWindowTitle(w->native.get(), text::ToValidUtf8(title).c_str());
    return true;
}

bool SdlDisplay::SetIcon(WindowId window, const Icon& icon) {
    Window* w = Find(window);
    if (w == nullptr || icon.width < 1 || icon.height < 1 || icon.width > 256 || icon.height > 256 ||
        icon.argb.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
        return false;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
        SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return false;
    const auto width = static_cast<size_t>(icon.width);
    for (int row = 0; row < icon.height; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(row) * static_cast<size_t>(surface->pitch));
        const auto in = icon.argb.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(icon.height - 1 - row) * width);
        std::copy(in, in + static_cast<std::ptrdiff_t>(width), out);
    }
    SDL_SetWindowIcon(w->native.get(), surface.get());
    return true;
}

bool SdlDisplay::Show(WindowId window, bool visible) {
    Window* w = Find(window);
    if (w == nullptr) return false;
    if (!visible) {
        SDL_HideWindow(w->native.get());
        return true;
    }
    if (w->kind == WindowKind::PopupMenu)
        ShowWithoutFocus(w->native.get());
    else
        SDL_ShowWindow(w->native.get());
    Push(*w, w->backing.Bounds());
    if (w->kind == WindowKind::Dialog || w->kind == WindowKind::MessageBox) Activate(window);
    return true;
}

void SdlDisplay::Resize(Window& w, int width, int height) {
    if (width == w.backing.width && height == w.backing.height) return;
    w.backing = ResizedKeepingTopLeft(w.backing, width, height, kUnpaintedColour);
}

bool SdlDisplay::SetBounds(WindowId window, const graphics::Rect& bounds) {
    Window* w = Find(window);
    if (w == nullptr || !IsSaneWindowRect(bounds)) return false;
    const int width = bounds.right - bounds.left;
    const int height = bounds.top - bounds.bottom;
    // The record changes first, so that SDL's own report of the change is
    // known for what it is and not passed on as the user's.
    const int left = bounds.left;
    const int top = desktop_.cy - bounds.top;
    if (width != w->width || height != w->height) {
        w->width = width;
        w->height = height;
        Resize(*w, w->width, w->height);
        resizes_.erase(window);
        SDL_SetWindowSize(w->native.get(), w->width, w->height);
    }
    if (left != w->left || top != w->top) {
        w->left = left;
        w->top = top;
        SDL_SetWindowPosition(w->native.get(), left, top);
    }
    return true;
}

bool SdlDisplay::Push(Window& w, const graphics::Rect& area) {
    SDL_Surface* screen = SDL_GetWindowSurface(w.native.get());
    if (screen == nullptr) return false;
    const graphics::Rect part =
        graphics::Intersect(graphics::Intersect(area, w.backing.Bounds()), graphics::Rect{0, 0, screen->w, screen->h});
    if (part.IsEmpty()) return true;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return false;
    const int count = part.right - part.left;
    const int bytesPerPel = screen->format->BytesPerPixel;
    const auto backingWidth = static_cast<size_t>(w.backing.width);
    for (int32_t y = part.bottom; y < part.top; ++y) {
        const uint32_t* in = w.backing.pels.data() + static_cast<size_t>(y) * backingWidth + static_cast<size_t>(part.left);
        auto* out = static_cast<uint8_t*>(screen->pixels) +
                    static_cast<size_t>(screen->h - 1 - y) * static_cast<size_t>(screen->pitch) +
                    static_cast<size_t>(part.left) * static_cast<size_t>(bytesPerPel);
        SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_XRGB8888, in, count * 4, screen->format->format, out, screen->pitch);
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    const SDL_Rect rect{part.left, screen->h - part.top, count, part.top - part.bottom};
    return SDL_UpdateWindowSurfaceRects(w.native.get(), &rect, 1) == 0;
}

bool SdlDisplay::Present(WindowId window, const graphics::Surface& surface, const graphics::Rect& damage) {
    Window* w = Find(window);
    if (w == nullptr || !IsWellFormed(surface)) return false;
    CopyPels(w->backing, surface, damage, 0, 0);
    return Push(*w, damage);
}

bool SdlDisplay::Raise(WindowId window) {
    Window* w = Find(window);
    if (w == nullptr) return false;
    SDL_RaiseWindow(w->native.get());
    return true;
}

bool SdlDisplay::Activate(WindowId window) {
    Window* w = Find(window);
    if (w == nullptr) return false;
    SDL_RaiseWindow(w->native.get());
    // Raising asks the window manager for the focus; with none (Xvfb) only
    // setting it directly moves it.
    if (w->kind != WindowKind::PopupMenu) SDL_SetWindowInputFocus(w->native.get());
    return true;
}

uint64_t SdlDisplay::NativeWindow(WindowId window) const {
    auto found = windows_.find(window);
    return found == windows_.end() ? 0 : X11WindowOf(found->second.native.get());
}

void SdlDisplay::ReleaseHeldKey() {
    if (!heldKey_) return;
    ready_.push_back(*heldKey_);
    heldKey_.reset();
}

void SdlDisplay::ReleaseResize(WindowId id) {
    auto found = resizes_.find(id);
    if (found == resizes_.end()) return;
    resizes_.erase(found);
    const Window* w = Find(id);
    if (w == nullptr) return;
    // The place and size the native window has now: moves made meanwhile
    // come with it.
    ready_.push_back({.type = EventType::Resize, .window = id, .x = w->left, .y = desktop_.cy - w->top - w->height,
                      .width = w->width, .height = w->height});
}

bool SdlDisplay::ReleaseDueResizes() {
    const auto now = Clock::now();
    bool released = false;
    for (auto it = resizes_.begin(); it != resizes_.end();) {
        const WindowId id = it->first;
        const bool due = it->second.due <= now;
        ++it;
        if (due) {
            ReleaseResize(id);
            released = true;
        }
    }
    return released;
}

void SdlDisplay::HandleKey(const SDL_KeyboardEvent& event) {
    if (inFocusChange_) return;
    ReleaseHeldKey();
    WindowId id = 0;
    FindNative(event.windowID, &id);
    const Uint16 mod = event.keysym.mod;
    InputEvent key{.type = event.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp,
                   .window = id,
                   .shift = (mod & KMOD_SHIFT) != 0,
                   .ctrl = (mod & KMOD_CTRL) != 0,
                   .alt = (mod & KMOD_ALT) != 0,
                   .repeat = event.repeat != 0};
    key.key = VirtualKeyOf(event.keysym.sym, key.shift);
    const int scancode = static_cast<int>(event.keysym.scancode);
    if (key.type == EventType::KeyUp) {
        if (auto found = downCharacters_.find(scancode); found != downCharacters_.end()) {
            key.character = found->second;
            downCharacters_.erase(found);
        }
        ready_.push_back(key);
        return;
    }
    key.character = FallbackCharacter(key.key, event.keysym.sym, key.ctrl);
    heldKey_ = key;
    heldScancode_ = scancode;
    downCharacters_[scancode] = key.character;
}

void SdlDisplay::HandleText(const SDL_TextInputEvent& event) {
    const std::string_view text(event.text);
    for (size_t offset = 0; offset < text.size();) {
        const text::Decoded decoded = text::DecodeAt(text, offset);
        offset += decoded.length;
        if (heldKey_) {
            // The text of the key just pressed: one event carries both.
            heldKey_->character = decoded.codePoint;
            downCharacters_[heldScancode_] = decoded.codePoint;
            ReleaseHeldKey();
            continue;
        }
        WindowId id = 0;
        FindNative(event.windowID, &id);
        const SDL_Keymod mod = SDL_GetModState();
        ready_.push_back({.type = EventType::KeyDown,
                          .window = id,
                          .character = decoded.codePoint,
                          .shift = (mod & KMOD_SHIFT) != 0,
                          .ctrl = (mod & KMOD_CTRL) != 0,
                          .alt = (mod & KMOD_ALT) != 0});
    }
}

void SdlDisplay::HandleButton(const SDL_MouseButtonEvent& event) {
    WindowId id = 0;
    Window* w = FindNative(event.windowID, &id);
    const int button = ButtonOf(event.button);
    if (w == nullptr || button == 0) return;
    EventType type = EventType::ButtonUp;
    if (event.type == SDL_MOUSEBUTTONDOWN)
        type = event.clicks >= 2 && event.clicks % 2 == 0 ? EventType::ButtonDoubleClick : EventType::ButtonDown;
    ready_.push_back({.type = type, .window = id, .button = button, .x = event.x, .y = w->height - 1 - event.y});
}

void SdlDisplay::HandleWindowEvent(const SDL_WindowEvent& event) {
    WindowId id = 0;
    Window* w = FindNative(event.windowID, &id);
    if (w == nullptr) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.data1 == w->width && event.data2 == w->height) break;
        // However large the screen, the backing copy stays within the bound.
        w->width = static_cast<int>(std::clamp<int64_t>(event.data1, 1, kMaxWindowSide));
        w->height = static_cast<int>(
            std::clamp<int64_t>(event.data2, 1, std::min(kMaxWindowSide, kMaxWindowPels / w->width)));
        Resize(*w, w->width, w->height);
        // A move not yet taken would put the old size back: the resize
        // carries the place too.
        std::erase_if(ready_, [id](const InputEvent& e) { return e.type == EventType::Move && e.window == id; });
        resizes_[id] = {Clock::now() + kResizeSettle};
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (event.data1 == w->left && event.data2 == w->top) break;
        w->left = event.data1;
        w->top = event.data2;
        if (resizes_.count(id) == 0)
            ready_.push_back({.type = EventType::Move, .window = id, .x = w->left, .y = desktop_.cy - w->top - w->height});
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
        Push(*w, w->backing.Bounds());
        ready_.push_back({.type = EventType::Expose, .window = id});
        break;
    // A popup menu never holds the focus, even for the moment SDL lends it.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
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
    if (event.type == wakeEvent_) {
        // acq_rel: whatever the waker did before its Wake is seen from here on.
        wakeQueued_.exchange(false, std::memory_order_acq_rel);
        woken_ = true;
        return;
    }
    if (event.type == SDL_SYSWMEVENT) {
        inFocusChange_ = KindOfNativeEvent(event.syswm.msg) == NativeEvent::FocusChange;
        return;
    }
    if (event.type != SDL_TEXTINPUT) ReleaseHeldKey();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(event.key); break;
    case SDL_TEXTINPUT: HandleText(event.text); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: HandleButton(event.button); break;
    case SDL_MOUSEMOTION: {
        WindowId id = 0;
        if (Window* w = FindNative(event.motion.windowID, &id))
            ready_.push_back({.type = EventType::MouseMove, .window = id, .x = event.motion.x,
                              .y = w->height - 1 - event.motion.y});
        break;
    }
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_MOUSEWHEEL: {
        WindowId id = 0;
        const Window* w = FindNative(event.wheel.windowID, &id);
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
    // SDL queues a key's text right behind the key; once the queue is empty
    // no text is coming for a key still held.
    ReleaseHeldKey();
}

bool SdlDisplay::TakeInjected() {
    std::lock_guard lock(injectedMutex_);
    if (injected_.empty()) return false;
    ready_.insert(ready_.end(), injected_.begin(), injected_.end());
    injected_.clear();
    return true;
}

bool SdlDisplay::Wait(std::chrono::milliseconds timeout) {
    Drain();
    ReleaseDueResizes();
    TakeInjected();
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
    if (!resizes_.empty()) {
        Clock::time_point due = Clock::time_point::max();
        for (const auto& [id, resize] : resizes_) due = std::min(due, resize.due);
        const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
        wait = std::clamp(untilDue, std::chrono::milliseconds(0), wait.value_or(std::chrono::milliseconds(INT_MAX)));
    }
    SDL_Event event;
    const bool got =
        (wait ? SDL_WaitEventTimeout(&event, static_cast<int>(wait->count())) : SDL_WaitEvent(&event)) == 1;
    if (got) {
        Handle(event);
        Drain();
    }
    const bool resized = ReleaseDueResizes();
    const bool injected = TakeInjected();
    const bool ready = got || resized || injected || woken_;
    woken_ = false;
    return ready;
}

void SdlDisplay::Wake() {
    // One wake event in SDL's queue at a time serves any number of wakes, and
    // keeps a flood of posts from filling the queue.
    if (wakeQueued_.exchange(true, std::memory_order_acq_rel)) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    if (SDL_PushEvent(&event) != 1) wakeQueued_.store(false, std::memory_order_release);
}

std::optional<InputEvent> SdlDisplay::Poll() {
    if (ready_.empty()) {
        Drain();
        ReleaseDueResizes();
        TakeInjected();
    }
    if (ready_.empty()) return std::nullopt;
    InputEvent event = ready_.front();
    ready_.pop_front();
    return event;
}

void SdlDisplay::Inject(const InputEvent& event) {
    {
        std::lock_guard lock(injectedMutex_);
        injected_.push_back(event);
    }
    Wake();
}

}  // namespace

std::unique_ptr<Display> OpenSdlDisplay(std::string* error) {
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Start(error)) return nullptr;
    return display;
}

}  // namespace platform::display
