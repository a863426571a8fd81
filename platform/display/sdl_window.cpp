/*
 * Opens native SDL windows and keeps for each a 32-bit copy of its pels, parts of which are pushed
 * to the screen on request. OpenSdlWindow gives the native window and its backing the same size;
 * after a size change ResizeBacking has to bring the backing along, since the push through SDL's
 * surface clips to it. Rows and positions count from the bottom outside SDL and from the top
 * inside it, so the flip recurs in the window's position, the icon and the push.
 */
#include "display/sdl_window.h"

#include <SDL.h>

#include <algorithm>

#include "display/pels.h"
#include "display/sdl_native.h"
#include "text/utf8.h"

namespace platform::display {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

}  // namespace

// The cast to unsigned matters where char is signed: bytes from 0x80 up would compare below 0x20,
// and each byte of a multi-byte character would be replaced.
std::string NativeTitle(std::string_view text) {
    const std::string valid = text::ToValidUtf8(text);
    std::string title;
    title.reserve(valid.size());
    for (const char c : valid) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            title += "\xEF\xBF\xBD";
        else
            title += c;
    }
    return title;
}

std::optional<SdlWindow> OpenSdlWindow(const WindowSpec& wanted, int desktopHeight, const SdlWindow* owner,
                                       std::string* error) {
    const graphics::Rect& b = wanted.bounds;
    // A popup menu is borderless whatever frame parts it asks for; other kinds are so only when
    // none of the native parts is wanted.
    const ULONG parts = wanted.kind == WindowKind::PopupMenu ? 0 : wanted.frameParts & kNativeFrameParts;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (parts == 0) flags |= SDL_WINDOW_BORDERLESS;
    if ((parts & FCF_SIZEBORDER) != 0) flags |= SDL_WINDOW_RESIZABLE;
    switch (wanted.kind) {
    case WindowKind::Frame: break;
    case WindowKind::Dialog:
    case WindowKind::MessageBox: flags |= SDL_WINDOW_SKIP_TASKBAR; break;
    case WindowKind::PopupMenu: flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR; break;
    }
    SdlWindow w;
    w.kind = wanted.kind;
    w.left = b.left;
    // On a desktop 768 high, a window whose top edge is at 700 from the bottom lies 68 below SDL's
    // top.
    w.top = desktopHeight - b.top;
    w.width = b.right - b.left;
    w.height = b.top - b.bottom;
    w.native.reset(SDL_CreateWindow(NativeTitle(wanted.title).c_str(), w.left, w.top, w.width, w.height, flags));
    if (!w.native) {
        if (error != nullptr) *error = std::string("cannot create a window: ") + SDL_GetError();
        return std::nullopt;
    }
    // Transient for its owner, so that the window manager keeps it above;
    // a dialog or message box is also modal for it.
    const bool dialog = wanted.kind == WindowKind::Dialog || wanted.kind == WindowKind::MessageBox;
    if (owner != nullptr) SDL_SetWindowModalFor(w.native.get(), owner->native.get());
    if (wanted.kind != WindowKind::PopupMenu)
        DescribeToWindowManager(w.native.get(), {.dialog = dialog,
                                                 .modal = dialog && owner != nullptr,
                                                 .title = (parts & FCF_TITLEBAR) != 0,
                                                 .systemMenu = (parts & FCF_SYSMENU) != 0,
                                                 .minimise = (parts & FCF_MINBUTTON) != 0,
                                                 .maximise = (parts & FCF_MAXBUTTON) != 0,
                                                 .sizeBorder = (parts & FCF_SIZEBORDER) != 0});
    w.backing = graphics::Surface(w.width, w.height, kUnpaintedColour);
    // w.owner is still 0 here, since `owner` serves only for its native handle.
    return w;
}

bool SetWindowIcon(SdlWindow& w, const Icon& icon) {
    // The sides are checked before the product, so the casts never see a negative; a 32 x 32 icon
    // must bring exactly 1024 pels.
    if (icon.width < 1 || icon.height < 1 || icon.width > 256 || icon.height > 256 ||
        icon.argb.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
        return false;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
        SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return false;
    const auto width = static_cast<size_t>(icon.width);
    for (int row = 0; row < icon.height; ++row) {
        // Rows are found through the pitch, which counts bytes and may exceed width * 4.
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(row) * static_cast<size_t>(surface->pitch));
        // The icon's rows count from the bottom: of 32 rows, SDL's row 0 is taken from row 31.
        const auto in = icon.argb.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(icon.height - 1 - row) * width);
        std::copy(in, in + static_cast<std::ptrdiff_t>(width), out);
    }
    SDL_SetWindowIcon(w.native.get(), surface.get());
    return true;
}

void ResizeBacking(SdlWindow& w, int width, int height) {
    if (width == w.backing.width && height == w.backing.height) return;
    w.backing = ResizedKeepingTopLeft(w.backing, width, height, kUnpaintedColour);
}

bool PushToScreen(SdlWindow& w, const graphics::Rect& area, SharedImage* shared) {
    if (shared != nullptr && shared->Put(w.native.get(), w.backing, area)) return true;
    // Asked for at each push, never kept: SDL replaces this surface when the window's size
    // changes.
    SDL_Surface* screen = SDL_GetWindowSurface(w.native.get());
    if (screen == nullptr) return false;
    // Window and backing can differ in size, so the area is clipped to both; nothing left counts
    // as success.
    const graphics::Rect part =
        graphics::Intersect(graphics::Intersect(area, w.backing.Bounds()), graphics::Rect{0, 0, screen->w, screen->h});
    if (part.IsEmpty()) return true;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return false;
    const int count = part.right - part.left;
    const int bytesPerPel = screen->format->BytesPerPixel;
    const auto backingWidth = static_cast<size_t>(w.backing.width);
    for (int32_t y = part.bottom; y < part.top; ++y) {
        const uint32_t* in = w.backing.pels.data() + static_cast<size_t>(y) * backingWidth + static_cast<size_t>(part.left);
        // Row y goes to h - 1 - y: on a surface 600 high, row 0 lands on 599. Conversion runs row
        // by row because the order reverses.
        auto* out = static_cast<uint8_t*>(screen->pixels) +
                    static_cast<size_t>(screen->h - 1 - y) * static_cast<size_t>(screen->pitch) +
                    static_cast<size_t>(part.left) * static_cast<size_t>(bytesPerPel);
        SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_XRGB8888, in, count * 4, screen->format->format, out, screen->pitch);
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    // With h 600 and rows 100 to 150, the rectangle starts at y 450 and is 50 high.
    const SDL_Rect rect{part.left, screen->h - part.top, count, part.top - part.bottom};
    return SDL_UpdateWindowSurfaceRects(w.native.get(), &rect, 1) == 0;
}

}  // namespace platform::display
