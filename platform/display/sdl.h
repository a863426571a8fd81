// The display of real windows: every top-level window a native SDL2 window,
// its frame decorations the native window manager's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/display.h"

namespace platform::display {

// Starts SDL's video on the calling thread, which becomes the only thread
// that may use the display (Wake and Inject excepted). nullptr, with SDL's
// reason in *error, when there is no display to open. It lives in a library
// of its own (kelvo_display_sdl), linked only into programs that show real
// windows, and is the open of that library's row in the table of displays
// (backends.h).
std::unique_ptr<Display> OpenSdlDisplay(std::string* error);

// For the tests of real windows, which look at them with X11's own tools: the
// X window behind a window of an sdl display; 0 for a window it does not know
// or a display of another kind. The window system never needs it.
uint64_t NativeWindowOf(const Display& display, WindowId window);

}  // namespace platform::display
