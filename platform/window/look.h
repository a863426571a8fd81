// The shared look of everything the window system draws itself: one font for
// menus and controls, the sizes the frame gives its menu bar and scroll bars,
// and the colours (0x00RRGGBB), so that every control matches.
#pragma once

#include <cstdint>

#include "text/font.h"

namespace platform::window::look {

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

}  // namespace platform::window::look
