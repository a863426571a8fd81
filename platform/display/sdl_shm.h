// Pels onto X11 windows through one image in memory shared with the X server
// (MIT-SHM), made once at the desktop's size and kept. SDL's own window
// surface is such an image too, but SDL makes it anew at every size change of
// the window, and a new one costs its pages afresh on both sides of the
// connection: more than the whole repaint that follows. Kept apart from
// sdl_native for the same reason: the X11 headers' names.
#pragma once

#include <memory>

#include "graphics/rect.h"
#include "graphics/surface.h"

struct SDL_Window;

namespace platform::display {

class SharedImage {
public:
    // An image of width x height pels for windows like `window`; nullptr when
    // it is no X11 window, the server offers no shared memory (a remote one)
    // or its pels are not 32-bit XRGB, where SDL's window surface serves.
    static std::unique_ptr<SharedImage> Open(SDL_Window* window, int width, int height);
    virtual ~SharedImage() = default;

    // Puts `area` of `pels` (window coordinates, rows from the bottom as the
    // window system counts them) on the window, in pieces of the image's size
    // when it is larger. Returns once the server has taken the pels.
    virtual bool Put(SDL_Window* window, const graphics::Surface& pels, const graphics::Rect& area) = 0;
};

}  // namespace platform::display
