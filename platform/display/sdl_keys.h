// How SDL's keys and mouse buttons map onto the display's own: pure tables,
// usable without a display.
#pragma once

#include <SDL_keycode.h>
#include <SDL_stdinc.h>

#include "display/display.h"

namespace platform::display {

// The virtual key of an SDL key; Tab held with Shift is Backtab. None for a
// key the window system has no virtual key for.
VirtualKey VirtualKeyOf(SDL_Keycode key, bool shift);

// The character of a key that SDL sends no text for: the control keys, and a
// printable key held with Ctrl (SDL drops the control character it types).
// 0 when the key types nothing without its text.
char32_t FallbackCharacter(VirtualKey key, SDL_Keycode code, bool ctrl);

// The window system's number of an SDL mouse button (1 left, 2 right,
// 3 middle), 0 for one it does not use.
int MouseButtonOf(Uint8 button);

}  // namespace platform::display
