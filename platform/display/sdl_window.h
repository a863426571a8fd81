// One native SDL window of the sdl display: its creation from a WindowSpec
// (with what the window manager is told of it), and the backing copy of its
// pels that every present and expose pushes to the screen.
#pragma once

#include <SDL_video.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/display.h"
#include "display/sdl_shm.h"

namespace platform::display {

struct SdlWindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

struct SdlWindow {
    WindowKind kind = WindowKind::Frame;
    std::unique_ptr<SDL_Window, SdlWindowDeleter> native;
    int left = 0;  // SDL's top-left position on the desktop, y down
    int top = 0;
    WindowId owner = 0;  // the window it is transient for, 0 for none
    int width = 0;
    int height = 0;
    graphics::Surface backing;  // rows from the bottom, as the window system counts them
    // Activated before it was viewable: it takes the input focus once exposed.
    bool focusWanted = false;
};

// The title the window manager is given for a window's text: valid UTF-8,
// with U+FFFD for each invalid byte and for each C0 control and DEL, so that
// a file name holding a newline or an escape still gives one plain line. The
// window's own text keeps its bytes.
std::string NativeTitle(std::string_view text);

// A hidden native window as `wanted` describes it, on a desktop of the given
// height, made transient for (and, for a dialog or message box, modal for)
// owner when there is one. nullopt, with SDL's reason in *error, when SDL
// cannot make it.
std::optional<SdlWindow> OpenSdlWindow(const WindowSpec& wanted, int desktopHeight, const SdlWindow* owner,
                                       std::string* error);

// Sets the icon the window manager shows; false for an icon out of bounds
// (1 to 256 pels on each side) or one SDL cannot take.
bool SetWindowIcon(SdlWindow& window, const Icon& icon);

// Gives the backing copy the window's new size, keeping its top-left pels.
void ResizeBacking(SdlWindow& window, int width, int height);

// Copies the area of the backing copy to the screen: through `shared` when
// given and it takes the window, else through SDL's window surface (rows
// flipped: both count from the top).
bool PushToScreen(SdlWindow& window, const graphics::Rect& area, SharedImage* shared);

}  // namespace platform::display
