// Bringing up the window system: its own classes first, then the built-in
// parts (the control classes and their hooks), then the loop hooks and event
// sources that connect it to the display.
#pragma once

namespace platform::window {

// Once per process; every later call returns at once.
void EnsureWindowSystem();

// Registers every built-in control class and installs the hooks the controls
// bring; the list is controls/builtin_parts.cpp.
void RegisterBuiltInParts();

}  // namespace platform::window
