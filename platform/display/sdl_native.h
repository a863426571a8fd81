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

// Gives the window the X input focus if the server reports it viewable and
// says whether it did. A window manager maps a new window's frame on its own
// time, and a focus set on a window that is mapped but not yet viewable
// fails; the caller tries again once the window is exposed.
bool FocusIfViewable(SDL_Window* window);

// Whether the X server is Xwayland. There the compositor alone moves the
// input focus: a focus the program sets is put back at once, and after a
// window closes the compositor hands the focus on only once Xwayland lets
// the closed window's surface go, about a second later.
bool ServerIsXwayland(SDL_Window* window);

// Takes every key the server receives for the window, wherever its input
// focus is, and says whether the server granted that (the window must be
// viewable); ReleaseKeyboard gives the keys back to the focus. SDL lets go
// of the keyboard whenever it handles a change of focus: the holder takes it
// again after each pass over the events.
bool HoldKeyboard(SDL_Window* window);
void ReleaseKeyboard(SDL_Window* window);

// Whether the X event behind an SDL_SYSWMEVENT gives the input focus to the
// window while it holds the keyboard: the compositor's own focus, which the
// hold waited for.
bool IsFocusGivenTo(const SDL_SysWMmsg* message, SDL_Window* window);

// Whether the native window is still there: another client may destroy it
// behind the display's back. True for a window that is not an X11 one.
bool NativeWindowExists(SDL_Window* window);

// For a window another client destroyed: SDL's hide (which its destroy also
// does) may wait for ever for the server to report the window unmapped. The
// report is put in front of the event queue, so that the wait ends at once.
void QueueUnmapReport(SDL_Window* window);

// Whether a window manager runs on the window's screen: the root names a
// check window that names itself.
bool WindowManagerRuns(SDL_Window* window);

// Where the window's top-left pel is on the root window, as the server has
// it now; false when the window is not an X11 one.
bool RootPosition(SDL_Window* window, int* left, int* top);

// Maps the window and waits until the server has it mapped, so that SDL's
// show, which waits for that without end, returns at once. A window manager
// may read a map request and answer it only when its next event comes
// (openbox 3.6 does, at its start): while the window stays unmapped it is
// asked again to raise it, which is such an event. False when the window is
// gone or no window manager mapped it within a few seconds: the caller then
// leaves it to the window manager, which shows it when it maps it.
bool MapAndWait(SDL_Window* window);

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

// No X protocol error ends the process: each kind (request and error code)
// is written to stderr once and the display goes on. A lost connection ends
// the process with a message and status 1. Call once the video subsystem is
// up.
void InstallXErrorHandlers();

// Ends the process as a lost connection does: `why` on stderr after the
// program's name, and status 1.
[[noreturn]] void EndDisplay(const char* why);

}  // namespace platform::display
