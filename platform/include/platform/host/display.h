// Host hooks for tests and tools (C++ only, not part of the program's API):
// which display the platform opens. The program itself always gets the real
// one; a test or tool picks the in-memory one before it starts the program.
#ifndef KELVO_PLATFORM_HOST_DISPLAY_H
#define KELVO_PLATFORM_HOST_DISPLAY_H

namespace platform::host {

enum class DisplayKind {
    Sdl,       // real native windows through SDL2
    Headless,  // in memory: fixed desktop, injected input, snapshots
};

// Chooses the display that the platform opens on first use. False, and no
// change, once a display is open.
bool SelectDisplay(DisplayKind kind);

}  // namespace platform::host

#endif
