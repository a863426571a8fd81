// The window system's internal API for its built-in parts (menus, scroll
// bars, accelerators, dialogs, controls, message boxes): class registration,
// per-window state, painting, top-level windows, geometry and key hooks.
// platform/window/README.md describes how they fit together.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "display/display.h"
#include "graphics/rect.h"
#include "platform/resource.h"
#include "platform/window.h"
#include "window/canvas.h"
#include "window/look.h"
#include "window/mnemonic.h"
#include "window/pointer.h"

namespace platform::window {

// A class whose name the program cannot take. Registering a name again
// replaces the class for the windows created afterwards.
bool RegisterBuiltInClass(std::string_view name, PFNWP procedure, ULONG classStyle = 0, USHORT windowDataSize = 0);

// The procedure of the window's class, whatever WinSubclassWindow put in its
// place; 0 for a stale handle.
MRESULT CallClassProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Per-window state of a built-in control, released with the window's record.
bool SetControlStateErased(HWND hwnd, std::shared_ptr<void> state, const std::type_info& type);
std::shared_ptr<void> ControlStateErased(HWND hwnd, const std::type_info& type);

template <typename T>
bool SetControlState(HWND hwnd, std::shared_ptr<T> state) {
    return SetControlStateErased(hwnd, std::static_pointer_cast<void>(std::move(state)), typeid(T));
}

// Null when the window has none, or state of another type.
template <typename T>
std::shared_ptr<T> ControlState(HWND hwnd) {
    return std::static_pointer_cast<T>(ControlStateErased(hwnd, typeid(T)));
}

// Inside WM_PAINT: takes the window's update area, calls `draw` with a canvas
// clipped to it and puts the changes on screen. False for a stale handle.
bool Paint(HWND hwnd, const std::function<void(Canvas&)>& draw);

// Posted by input routing to the scroll bar a turn of the mouse wheel scrolls:
// mp1 the notches towards the start of the bar (up, left; negative towards its
// end). The bar answers as if its arrow had been clicked kWheelLines times a
// notch.
inline constexpr USHORT WM_WHEELNOTCHES = 0x0F10;
inline constexpr int kWheelLines = 3;

// A top-level window (parent HWND_DESKTOP) of the given kind; its native
// window appears when it is first shown.
HWND CreateTopLevel(display::WindowKind kind, const CREATESTRUCT& create);

// The native window manager draws the parts of the frame that `createFlags`
// (FCF_*) name among display::kNativeFrameParts; before the first show.
void SetNativeFrame(HWND top, ULONG createFlags);

// Empty for a stale handle.
graphics::Rect WindowRectOnDesktop(HWND hwnd);
// The ancestor whose parent is the desktop (the window itself for a top-level
// one); 0 for a stale handle or a window under HWND_OBJECT.
HWND TopLevelOf(HWND hwnd);
// It and every ancestor WS_VISIBLE.
bool IsWindowShowing(HWND hwnd);
// It and every ancestor enabled.
bool IsEnabledForInput(HWND hwnd);

// Key hooks of the active frame: called on the window thread for every key
// event, with the WM_CHAR it would become, before it is posted; true means
// the key was used and no WM_CHAR is posted. The menu hook runs first.
using KeyHook = bool (*)(HWND frame, const QMSG& wmChar);
void InstallMenuKeyHook(KeyHook hook);
void InstallAcceleratorHook(KeyHook hook);

// The accelerator table the frame was created with (FCF_ACCELTABLE), or null.
const ACCELTABLEDEF* FrameAccelTable(HWND frame);

}  // namespace platform::window
