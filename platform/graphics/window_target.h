// How a window device context reaches its window. The window system opens a
// window DC on a WindowTarget: the surface the window is drawn into, where the
// window lies on it and which parts of it may be drawn, plus a notice of each
// change so that the display can present it at once. WinBeginPaint and
// WinEndPaint narrow a presentation space to the update area with the paint
// clip hooks below.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "graphics/rect.h"
#include "graphics/surface.h"
#include "platform/types.h"

namespace platform::graphics {

struct DrawingArea {
    Surface& surface;
    // The whole window on `surface`; its lower-left pel is the window's (0, 0).
    Rect window;
    // The parts of the window that may be drawn, in surface coordinates (for
    // instance the window less the children it clips). Drawing stays inside
    // both `window` and these.
    std::span<const Rect> visible;
    // On a screen of a UI scale above 1, the window's native pels: `scale`
    // times the size of `surface`, which stays in the window's own pels.
    // Whatever a drawing call changes on `surface` is shown here with
    // ScaleUp (Shown below); text is drawn here again at the scaled size.
    Surface* device = nullptr;
    int scale = 1;

    // Brings what changed inside `rect` (surface coordinates) to `device`.
    void Shown(const Rect& rect) const;
};

class WindowTarget {
public:
    virtual ~WindowTarget() = default;

    // Calls `draw` once with the window's current drawing area, holding
    // whatever guards the surface for the length of the call, and returns
    // true; returns false without calling it when the window cannot be drawn
    // (it is gone). Graphics takes a bitmap's lock before calling this, never
    // after, and makes no call back into the target from `draw`.
    virtual bool Draw(const std::function<void(const DrawingArea&)>& draw) = 0;

    // The pels inside `rect` (surface coordinates) have changed. Called after
    // Draw has returned, once per drawing call that changed anything.
    virtual void Damaged(const Rect& rect) = 0;
};

// A window device context drawing through `target`; errors are recorded on
// `hab`. Returns 0 when `hab` is not an anchor block or `target` is null.
HDC OpenWindowDC(HAB hab, std::shared_ptr<WindowTarget> target);

// Closes a window device context when its window goes. A presentation space
// still associated with it stays valid for GpiDestroyPS, but draws nothing.
bool CloseWindowDC(HDC hdc);

// A presentation space on `hdc` and its end, as GpiCreatePS (with
// PU_PELS | GPIA_ASSOC) and GpiDestroyPS make and end one, for the one that
// WinBeginPaint lends and WinEndPaint takes back: a suspended thread stops at
// the start of those, never halfway through (kernel/suspension.h).
HPS CreatePS(HAB hab, HDC hdc);
bool DestroyPS(HPS hps);

// The device context a presentation space is associated with (0 if none).
HDC DeviceOfPS(HPS hps);

// Limits all drawing through `hps` to `rect` (presentation space
// coordinates, that is the window's own) until ClearPaintClip.
bool SetPaintClip(HPS hps, const Rect& rect);
bool ClearPaintClip(HPS hps);

}  // namespace platform::graphics
