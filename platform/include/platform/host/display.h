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

// The UI scale the headless display has (1 to 8, 1 unless set): its desktop
// has this many native pels a side for each of the window system's, as a
// screen of 96 x scale dpi. False, and no change, out of range or once a
// display is open.
bool SetHeadlessScale(int scale);

}  // namespace platform::host

#endif
