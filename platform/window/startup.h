// Bringing up the window system: its own frame class, then the parts the
// layers above bring (their classes and hooks, which WinInitialize hands in),
// then the loop hooks and event sources that connect it to the display.
#pragma once

namespace platform::window {

// Once per process; every later call returns at once. `registerParts`
// registers the classes and installs the hooks of the layers above.
void EnsureWindowSystem(void (*registerParts)());

}  // namespace platform::window
