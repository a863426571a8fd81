// What the sdl display needs of X11 itself, kept apart because the X11
// headers define names (None, Expose, ...) that clash with the display's own.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::display {

// The X11 window id, or 0 when the window is not an X11 one.
uint64_t X11WindowOf(SDL_Window* window);

// What a window manager is told of a window before it is first mapped.
struct WindowManagerHints {
    bool dialog = false;  // a dialog or message box, not a main window
    bool modal = false;   // it keeps the input from its owner (transient-for) while it is up
    // The parts of the frame the window manager draws; with all of them,
    // SDL's own hints stand.
    bool title = false;
    bool systemMenu = false;  // and with it the close button
    bool minimise = false;
    bool maximise = false;
    bool sizeBorder = false;
};
void DescribeToWindowManager(SDL_Window* window, const WindowManagerHints& hints);

// Asks the window manager to bring the window back and activate it, also
// from its minimised state (where SDL's raise does nothing).
void RequestActivation(SDL_Window* window);

// Maps the window and leaves the X input focus where it was. With no window
// manager running, SDL gives the focus to every window it maps; an open
// pull-down must not take it.
void ShowWithoutFocus(SDL_Window* window);

// Whether the X event behind an SDL_SYSWMEVENT is a change of the X input
// focus. While SDL handles one it makes up key presses and releases, to bring
// its own key map in line with the server's; they follow such an event, where
// every key the server sent follows another one.
bool IsFocusChange(const SDL_SysWMmsg* message);

// A round trip to the X server: once it returns, every event the server sent
// before it has been read (SDL's next pump takes them). False when the window
// is not an X11 one.
bool SyncWithServer(SDL_Window* window);

// Lets a wake event that SDL sends to a window already gone be lost quietly
// instead of ending the process; call once the video subsystem is up.
void TolerateLostWakeEvents();

}  // namespace platform::display
