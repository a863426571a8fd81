// What the sdl display needs of X11 itself, kept apart because the X11
// headers define names (None, Expose, ...) that clash with the display's own.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::display {

// The X11 window id, or 0 when the window is not an X11 one.
uint64_t X11WindowOf(SDL_Window* window);

// Maps the window and leaves the X input focus where it was. With no window
// manager running, SDL gives the focus to every window it maps; an open
// pull-down must not take it.
void ShowWithoutFocus(SDL_Window* window);

// What the X event behind an SDL_SYSWMEVENT was. While SDL handles a change
// of the X input focus it makes up key presses and releases, to bring its
// own key map in line with the server's; they follow a FocusChange, where
// every key the server sent follows a Key.
enum class NativeEvent { Other, Key, FocusChange };
NativeEvent KindOfNativeEvent(const SDL_SysWMmsg* message);

// Lets a wake event that SDL sends to a window already gone be lost quietly
// instead of ending the process; call once the video subsystem is up.
void TolerateLostWakeEvents();

}  // namespace platform::display
