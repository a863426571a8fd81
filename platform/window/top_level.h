// A top-level window's pels: one surface that the window and all its
// children are drawn into, the native window that shows it, and the damage
// not yet presented. Drawing may come from any thread; the native window is
// touched only on the thread that owns the top-level window (the sdl display
// wants its main thread), so damage from elsewhere waits for that thread's
// next pass through its message loop.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "display/display.h"
#include "graphics/rect.h"
#include "graphics/surface.h"
#include "platform/window.h"

namespace platform::window {

class TopLevel {
public:
    TopLevel(HWND hwnd, display::WindowKind kind, HMQ queue);

    const HWND hwnd;
    const display::WindowKind kind;
    const HMQ queue;
    const std::thread::id owner;

    // Guards the surface and the pending damage; never held while taking the
    // window table's lock.
    std::mutex mutex;
    graphics::Surface surface;  // mutex
    graphics::Rect damage{};    // mutex: changed since the last present
    // On a screen of a UI scale above 1, the native pels that are presented:
    // `surface` shown at the scale, with sharp text (mutex).
    graphics::Surface device;

    // Set and used on the owner thread; read from anywhere.
    std::atomic<display::WindowId> native{0};
    // The parts of its frame the native window manager draws (owner thread,
    // before the first show).
    ULONG frameParts = 0;
    std::optional<display::Icon> icon;
    // A close request the native window manager made while the window was
    // disabled (a modal dialog or message box over it), acted on once the
    // window is enabled again.
    std::atomic<bool> closeKept{false};

    // A new size, the old pels kept against the top-left corner, where the
    // native window keeps them; a size the displays refuse gets no pels.
    void Resize(int32_t width, int32_t height);
    // The native pels at the display's scale, made to match the surface when
    // they do not; nullptr at scale 1, and where the native size would be
    // more than a display takes (then nothing is presented; mutex held).
    graphics::Surface* Device();
    void AddDamage(const graphics::Rect& rect);
    // Presents the pending damage; owner thread only.
    void Flush();
    // Presents everything again.
    void PresentAll();
};

// The UI scale of the open display: each pel of a window is shown as a
// square of this many native pels a side (1 before the display opens).
int UiScale();

// Native window ids to top-level windows.
void RegisterNative(display::WindowId native, HWND hwnd);
void UnregisterNative(display::WindowId native);
HWND TopLevelOfNative(display::WindowId native);

// Presents the pending damage of every top-level window the calling thread
// owns.
void FlushOwnTopLevels();
// Between WinBeginPaint and WinEndPaint the owner thread's drawing waits to
// be presented at the end of the paint, in one piece: the screen never shows
// a paint half done (an erase before the picture drawn over it).
void BeginPaintPresents();
void EndPaintPresents();
void TrackTopLevel(const std::shared_ptr<TopLevel>& topLevel);
// Whether any top-level window has damage not yet presented.
bool HasUnpresentedDamage();
void ForgetTopLevel(const TopLevel* topLevel);

}  // namespace platform::window
