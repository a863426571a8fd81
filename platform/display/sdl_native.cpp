// Native handles and the X input focus, through SDL's system-specific window
// information.
#include "display/sdl_native.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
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

bool IsFocusChange(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
    const int type = message->msg.x11.event.type;
    return type == FocusIn || type == FocusOut || type == KeymapNotify;
#else
    (void)message;
    return false;
#endif
}

void DescribeToWindowManager(SDL_Window* window, const WindowManagerHints& hints) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    ::Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    const auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
    const auto bytes = [](const auto* value) { return reinterpret_cast<const unsigned char*>(value); };
    if (hints.dialog) {
        const Atom dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty(display, xwindow, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace, bytes(&dialog), 1);
    }
    if (hints.modal) {
        // Beside the states SDL set (not in the taskbar, ...).
        const Atom modal = atom("_NET_WM_STATE_MODAL");
        XChangeProperty(display, xwindow, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend, bytes(&modal), 1);
    }
    const bool some = hints.title || hints.systemMenu || hints.minimise || hints.maximise || hints.sizeBorder;
    const bool all = hints.title && hints.systemMenu && hints.minimise && hints.maximise && hints.sizeBorder;
    if (!all) {
        // The Motif hints: the functions the window manager offers and the
        // decorations it draws for them. A close request is always let
        // through (the window answers it as WM_CLOSE); minimising and
        // maximising only with their buttons.
        constexpr unsigned long kFunctions = 1, kDecorations = 2;
        constexpr unsigned long kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32;
        constexpr unsigned long kBorder = 2, kResizeHandle = 4, kTitle = 8, kMenu = 16, kMinimizeButton = 32,
                                kMaximizeButton = 64;
        const unsigned long functions = kMove | kClose | (hints.minimise ? kMinimize : 0UL) |
                                        (hints.maximise ? kMaximize : 0UL) | (hints.sizeBorder ? kResize : 0UL);
        const unsigned long decorations =
            some ? kBorder | (hints.title ? kTitle : 0UL) | (hints.systemMenu ? kMenu : 0UL) |
                       (hints.minimise ? kMinimizeButton : 0UL) | (hints.maximise ? kMaximizeButton : 0UL) |
                       (hints.sizeBorder ? kResizeHandle : 0UL)
                 : 0UL;
        const unsigned long motif[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
        const Atom motifHints = atom("_MOTIF_WM_HINTS");
        XChangeProperty(display, xwindow, motifHints, motifHints, 32, PropModeReplace, bytes(motif), 5);
    }
    XFlush(display);
#else
    (void)window;
    (void)hints;
#endif
}

void RequestActivation(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    ::Display* display = info.info.x11.display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // as a pager asks: the user's own request
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
#else
    (void)window;
#endif
}

uint64_t X11WindowOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (X11Info(window, &info)) return static_cast<uint64_t>(info.info.x11.window);
#endif
    return 0;
}

bool SyncWithServer(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return false;
    XSync(info.info.x11.display, False);
    return true;
#else
    (void)window;
    return false;
#endif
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
