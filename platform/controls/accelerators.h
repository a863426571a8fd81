// The frame's accelerator table at work: a key hook of the window system that
// turns a key of the active frame into the WM_COMMAND its table names, posted
// to the frame (which passes it to its client) in place of the WM_CHAR. The
// matching itself is pure, so that it is tested without a window. Only
// key-downs match; a key-up never gives a command.
#pragma once

#include <optional>

#include "platform/resource.h"

namespace platform::controls::accel {

// The command of the first entry the key matches. A virtual-key entry matches
// a WM_CHAR with KC_VIRTUALKEY and that key; a character entry one whose
// character is the same, letters in either case. Ctrl and Alt must be down
// exactly when the entry asks for them; Shift too for a virtual key, while a
// character entry asks for Shift only with AF_SHIFT (the character itself
// already tells the shifted keys apart).
std::optional<USHORT> Translate(const ACCELTABLEDEF& table, MPARAM mp1, MPARAM mp2);

}  // namespace platform::controls::accel
