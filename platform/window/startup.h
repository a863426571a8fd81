// Bringing up the window system: its own classes first, then the start-up
// functions of the built-in parts (generated from their kelvo_window_startup
// lines), then placeholders for the frame controls no part registered, then
// the loop hooks and event sources that connect it to the display.
#pragma once

namespace platform::window {

// Once per process; every later call returns at once.
void EnsureWindowSystem();

// The generated calls of the parts' start-up functions.
void RunPartStartups();

}  // namespace platform::window
