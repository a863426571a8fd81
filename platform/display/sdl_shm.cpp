#include "display/sdl_shm.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace platform::display {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool X11Of(SDL_Window* window, ::Display** display, ::Window* xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

// The server refuses to attach a segment it cannot reach (a remote server
// that still offers the extension): the error comes back on the round trip
// after the attach, and only marks the attach as failed.
::Display* attaching = nullptr;
bool attachFailed = false;
XErrorHandler beforeAttach = nullptr;

int NoteAttachError(::Display* display, XErrorEvent* error) {
    if (display == attaching) {
        attachFailed = true;
        return 0;
    }
    return beforeAttach != nullptr ? beforeAttach(display, error) : 0;
}

class X11SharedImage final : public SharedImage {
public:
    ~X11SharedImage() override {
        if (attached_) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
        }
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        if (segment_.shmaddr != nullptr && segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
        if (gc_ != nullptr) XFreeGC(display_, gc_);
    }

    bool Start(::Display* display, ::Window xwindow, int width, int height) {
        display_ = display;
        if (XShmQueryExtension(display) != True) return false;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, xwindow, &attributes) == 0 || attributes.visual == nullptr) return false;
        const Visual* visual = attributes.visual;
        visual_ = visual->visualid;
        // The window system's pels as they are: 0x00RRGGBB, 4 bytes, least
        // significant first.
        if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
            visual->blue_mask != 0xFF || ImageByteOrder(display) != LSBFirst)
            return false;
        image_ = XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr, &segment_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image_ == nullptr || image_->bits_per_pixel != 32) return false;
        const size_t bytes = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height);
        segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment_.shmid < 0) return false;
        segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(segment_.shmid, IPC_RMID, nullptr);
            return false;
        }
        image_->data = segment_.shmaddr;
        segment_.readOnly = False;
        XSync(display, False);
        attaching = display;
        attachFailed = false;
        beforeAttach = XSetErrorHandler(NoteAttachError);
        const bool sent = XShmAttach(display, &segment_) == True;
        XSync(display, False);
        XSetErrorHandler(beforeAttach);
        attaching = nullptr;
        // Marked for removal at once: it goes when both sides have let go,
        // also when the process ends without a word.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (!sent || attachFailed) return false;
        attached_ = true;
        gc_ = XCreateGC(display, xwindow, 0, nullptr);
        return gc_ != nullptr;
    }

    bool Put(SDL_Window* window, const graphics::Surface& pels, const graphics::Rect& area) override {
        ::Display* display = nullptr;
        ::Window xwindow = 0;
        if (!X11Of(window, &display, &xwindow) || display != display_ || !Fits(xwindow)) return false;
        const graphics::Rect part = graphics::Intersect(area, pels.Bounds());
        const int32_t tileWidth = image_->width, tileHeight = image_->height;
        auto* const base = reinterpret_cast<uint8_t*>(image_->data);
        const auto pitch = static_cast<size_t>(image_->bytes_per_line);
        // Top to bottom in tiles of the image's size, each row flipped: X
        // counts rows from the top.
        for (int32_t top = part.top; top > part.bottom; top -= tileHeight) {
            const int32_t bottom = std::max(part.bottom, top - tileHeight);
            for (int32_t left = part.left; left < part.right; left += tileWidth) {
                const int32_t right = std::min(part.right, left + tileWidth);
                const auto count = static_cast<size_t>(right - left);
                for (int32_t y = top - 1; y >= bottom; --y)
                    std::memcpy(base + static_cast<size_t>(top - 1 - y) * pitch, pels.Row(y) + left,
                                count * sizeof(uint32_t));
                XShmPutImage(display, xwindow, gc_, image_, 0, 0, left, pels.height - top,
                             static_cast<unsigned>(count), static_cast<unsigned>(top - bottom), False);
                // The image is written again only once the server has read it.
                XSync(display, False);
            }
        }
        return true;
    }

private:
    // Whether the window shows pels as the image holds them; asked once a
    // window (a put onto another kind would end the process with BadMatch).
    bool Fits(::Window xwindow) {
        if (const auto known = fits_.find(xwindow); known != fits_.end()) return known->second;
        XWindowAttributes attributes{};
        const bool fits = XGetWindowAttributes(display_, xwindow, &attributes) != 0 && attributes.depth == 24 &&
                          attributes.visual != nullptr && attributes.visual->visualid == visual_;
        fits_[xwindow] = fits;
        return fits;
    }

    ::Display* display_ = nullptr;
    VisualID visual_ = 0;
    std::unordered_map<::Window, bool> fits_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
    GC gc_ = nullptr;
};

}  // namespace

std::unique_ptr<SharedImage> SharedImage::Open(SDL_Window* window, int width, int height) {
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    if (width < 1 || height < 1 || !X11Of(window, &display, &xwindow)) return nullptr;
    auto image = std::make_unique<X11SharedImage>();
    if (!image->Start(display, xwindow, width, height)) return nullptr;
    return image;
}
#else
std::unique_ptr<SharedImage> SharedImage::Open(SDL_Window*, int, int) { return nullptr; }
#endif

}  // namespace platform::display
