// Where top-level windows become pels and where input comes from. The window
// system draws each top-level window into a Surface and presents it here; the
// display hands back input and native requests as InputEvents. Two backends:
// headless (in memory, for tests and tools) and sdl (native windows).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/rect.h"
#include "graphics/surface.h"
#include "platform/host/display.h"
#include "platform/types.h"
#include "platform/window.h"

namespace platform::display {

using host::DisplayKind;

// A native top-level window of a display; 0 is none. Ids are never reused
// within a process.
using WindowId = uint32_t;

enum class WindowKind {
    Frame,       // the main window: decorated and resizable by the native window manager
    Dialog,      // takes the native input focus when shown or activated
    MessageBox,  // likewise
    PopupMenu,   // an open pull-down: undecorated, never takes the input focus
};

// The keys the window system knows by name; the values are the platform's VK_
// codes. Keys without one (letters, digits, punctuation) are None and come
// with their character only.
enum class VirtualKey : uint16_t {
    None = 0,
    Backspace = VK_BACKSPACE,
    Tab = VK_TAB,
    Backtab = VK_BACKTAB,
    Newline = VK_NEWLINE,  // the main Enter key
    Shift = VK_SHIFT,
    Ctrl = VK_CTRL,
    Alt = VK_ALT,
    Esc = VK_ESC,
    Space = VK_SPACE,
    PageUp = VK_PAGEUP,
    PageDown = VK_PAGEDOWN,
    End = VK_END,
    Home = VK_HOME,
    Left = VK_LEFT,
    Up = VK_UP,
    Right = VK_RIGHT,
    Down = VK_DOWN,
    Insert = VK_INSERT,
    Delete = VK_DELETE,
    Enter = VK_ENTER,  // the keypad's Enter
    F1 = VK_F1,
    F2 = VK_F2,
    F3 = VK_F3,
    F4 = VK_F4,
    F5 = VK_F5,
    F6 = VK_F6,
    F7 = VK_F7,
    F8 = VK_F8,
    F9 = VK_F9,
    F10 = VK_F10,
    F11 = VK_F11,
    F12 = VK_F12,
};

enum class EventType {
    KeyDown,
    KeyUp,
    ButtonDown,
    ButtonUp,
    ButtonDoubleClick,  // the second press of a double click, in place of its ButtonDown
    MouseMove,
    Close,        // the native close button or menu
    Resize,       // resized by the native window manager: the new place (x, y as for Move) and size
    Move,         // moved by the native window manager: x, y of the lower-left corner on the desktop
    Maximise,     // the native maximise request; a Resize to the final size follows
    Minimise,
    Restore,
    FocusGained,  // the native input focus
    FocusLost,
    Expose,       // the native window lost its pels: present it again
    Wheel,        // the mouse wheel at x, y: scrollX, scrollY notches
};

struct InputEvent {
    EventType type = EventType::Expose;
    WindowId window = 0;
    // Keys. character is what the key types (0 for none): a letter key
    // gives exactly one KeyDown carrying it. Enter, Tab, Backspace, Esc and
    // Space give '\r', '\t', 0x08, 0x1B and ' ' besides their virtual key.
    VirtualKey key = VirtualKey::None;
    char32_t character = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool repeat = false;  // a key-down repeated by holding the key
    // Mouse: button 1 left, 2 right, 3 middle; window-relative pels with the
    // origin at the window's lower-left corner, y upwards. Move: the new
    // position on the desktop.
    int button = 0;
    int x = 0;
    int y = 0;
    // Resize: the new size (and x, y its place).
    int width = 0;
    int height = 0;
    // Wheel: notches up (positive) or down, and right (positive) or left.
    int scrollY = 0;
    int scrollX = 0;
};

// The frame creation flags whose parts the native window manager draws: the
// title bar, the system menu (with its close), the minimise and maximise
// buttons and the sizing border. Every other part is the window system's.
inline constexpr ULONG kNativeFrameParts = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SIZEBORDER;

struct WindowSpec {
    WindowKind kind = WindowKind::Frame;
    // Of kNativeFrameParts, those the window has (a pull-down has none).
    ULONG frameParts = kNativeFrameParts;
    // Desktop coordinates: pels from the desktop's lower-left corner, y up;
    // lower-left corner included, upper-right excluded.
    graphics::Rect bounds{};
    std::string title{};  // bytes; shown as UTF-8 with invalid bytes replaced
    // A dialog's, message box's or pull-down's owner: the native window
    // manager keeps the window above it, and a dialog or message box is modal.
    WindowId owner = 0;
};

// An icon for the native window: 0xAARRGGBB pels, row 0 at the bottom.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb{};
};

// Every call that names a window fails cleanly (false / 0) for an id the
// display does not know. Wake and Inject may be called from any thread; the
// sdl display wants every other call on the process's main thread.
class Display {
public:
    virtual ~Display() = default;

    virtual DisplayKind Kind() const = 0;
    // In native pels, as is every size, place and input position here.
    virtual SIZEL DesktopSize() const = 0;
    // The desktop's UI scale: how many native pels a side each pel of a
    // window is shown as (1 on a 96-dpi screen, 2 at 192 dpi). The window
    // system multiplies by it on the way to the display and divides on the
    // way back.
    virtual int Scale() const { return 1; }

    // A new native window, hidden; 0 with the reason in *error on failure.
    virtual WindowId CreateWindow(const WindowSpec& wanted, std::string* error) = 0;
    virtual bool DestroyWindow(WindowId window) = 0;
    virtual bool SetTitle(WindowId window, std::string_view title) = 0;
    virtual bool SetIcon(WindowId window, const Icon& icon) = 0;
    // Showing a dialog or message box also activates it.
    virtual bool Show(WindowId window, bool visible) = 0;
    // New position and size in desktop coordinates. Reports no Resize or Move:
    // those events tell only of changes the window system did not ask for.
    virtual bool SetBounds(WindowId window, const graphics::Rect& bounds) = 0;
    // Puts the window's pels on screen: the surface covers the window (pel
    // (x, y) of the surface is pel (x, y) of the window, y up), and only the
    // part inside damage is pushed.
    virtual bool Present(WindowId window, const graphics::Surface& surface, const graphics::Rect& damage) = 0;
    // To the top of the stacking order.
    virtual bool Raise(WindowId window) = 0;
    // Raise and take the native input focus (a popup menu is only raised).
    virtual bool Activate(WindowId window) = 0;
    // Whether a native window manager runs to draw the title bars windows
    // ask for; without one (a bare X server) a message box draws its caption
    // itself. The headless display shows windows as a window manager would
    // frame them.
    virtual bool WindowManagerDrawsTitles() = 0;

    // Blocks until an event may be ready for Poll, a Wake arrived (since the
    // last Wait, so none is lost), or the timeout passed; false on timeout.
    virtual bool Wait(std::chrono::milliseconds timeout) = 0;
    virtual void Wake() = 0;
    virtual std::optional<InputEvent> Poll() = 0;
    // Queues an event for Poll as if it came from the user.
    virtual void Inject(const InputEvent& event) = 0;
};

// The display of this process: the one SelectDisplay chose (sdl unless a test
// or tool chose headless), opened on the first call and kept for good. nullptr
// with the reason in *error when it cannot be opened (sdl without an X server).
Display* Open(std::string* error);
// The open display, or nullptr before Open succeeded.
Display* Current();

}  // namespace platform::display
