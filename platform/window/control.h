// The window system's internal API for its built-in parts (menus, scroll
// bars, accelerators, dialogs, controls, message boxes): class registration,
// per-window state, painting, top-level windows, geometry and key hooks; the
// shared look of everything the window system draws itself (one font for
// menus and controls, the sizes the frame gives its menu bar and scroll bars,
// and the colours, 0x00RRGGBB, so that every control matches); and the tilde
// mnemonics of control texts ("~Open", "E~xit": "~~" stands for one tilde, a
// tilde at the end marks nothing, only the first mark counts).
// platform/window/README.md describes how they fit together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "display/display.h"
#include "graphics/rect.h"
#include "platform/resource.h"
#include "platform/window.h"
#include "text/font.h"
#include "window/canvas.h"
#include "window/pointer.h"

namespace platform::window {

namespace look {

inline constexpr int kUiFontPixelSize = 13;

// DejaVu Sans at kUiFontPixelSize; the process ends with a message on stderr
// when the font cannot be opened, since nothing could be drawn.
const text::Font& UiFont();

// The height of the frame's menu bar: one line of UiFont and its padding.
int MenuBarHeight();

inline constexpr int kScrollBarThickness = 16;

inline constexpr uint32_t kFace = 0x00D4D0C8;
inline constexpr uint32_t kText = 0x00000000;
inline constexpr uint32_t kDisabledText = 0x00808080;
inline constexpr uint32_t kHighlight = 0x000A246A;
inline constexpr uint32_t kHighlightText = 0x00FFFFFF;
inline constexpr uint32_t kShadow = 0x00808080;
inline constexpr uint32_t kLight = 0x00FFFFFF;
inline constexpr uint32_t kWindow = 0x00FFFFFF;
inline constexpr uint32_t kBorder = 0x00404040;

}  // namespace look

// The text without its marks; *mnemonicOffset (when given) gets the byte
// offset of the marked character in the result, text::kNoMnemonic for none.
std::string StripMnemonic(std::string_view text, size_t* mnemonicOffset = nullptr);

// The marked character, ASCII letters folded to lower case; 0 for none.
char32_t MnemonicOf(std::string_view text);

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
