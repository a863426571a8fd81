// Native handles and the X input focus, through SDL's system-specific window
// information.
#include "display/sdl_native.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace platform::display {
namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window != nullptr && SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

#if defined(SDL_VIDEO_DRIVER_X11)
XErrorHandler previousHandler = nullptr;

// SDL wakes a wait from another thread by sending an X event to one of the
// program's windows, which may have just been destroyed; the server then
// answers BadWindow, and Xlib's default handler would end the process. Such a
// wake costs nothing: SDL sends it only after the event is in its queue, and
// its waiting thread, already awake to destroy the window, looks at that
// queue again before it sleeps.
int TolerateLostWakes(::Display* display, XErrorEvent* error) {
    if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}
#endif

}  // namespace

void TolerateLostWakeEvents() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (previousHandler == nullptr) previousHandler = XSetErrorHandler(TolerateLostWakes);
#endif
}

NativeEvent KindOfNativeEvent(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return NativeEvent::Other;
    switch (message->msg.x11.event.type) {
    case KeyPress:
    case KeyRelease: return NativeEvent::Key;
    case FocusIn:
    case FocusOut:
    case KeymapNotify: return NativeEvent::FocusChange;
    default: return NativeEvent::Other;
    }
#else
    (void)message;
    return NativeEvent::Other;
#endif
}

uint64_t X11WindowOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (X11Info(window, &info)) return static_cast<uint64_t>(info.info.x11.window);
#endif
    return 0;
}

void ShowWithoutFocus(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (X11Info(window, &info)) {
        ::Display* display = info.info.x11.display;
        ::Window before = 0;
        int revert = RevertToParent;
        XGetInputFocus(display, &before, &revert);
        SDL_ShowWindow(window);
        ::Window after = 0;
        XGetInputFocus(display, &after, &revert);
        if (after == info.info.x11.window && before != after && before != None && before != PointerRoot) {
            XSetInputFocus(display, before, RevertToParent, CurrentTime);
            XFlush(display);
        }
        return;
    }
#endif
    SDL_ShowWindow(window);
}

}  // namespace platform::display
