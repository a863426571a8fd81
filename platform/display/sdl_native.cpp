// Native handles and the X input focus, through SDL's system-specific window
// information.
#include "display/sdl_native.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xrandr.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "common/no_destructor.h"

namespace platform::display {

// At once: the program's windows and the window system's own state may be
// mid-change on another thread, and nothing of them can reach the screen.
void EndDisplay(const char* why) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why);
    // stderr is unbuffered, so the line above is out whether or not _Exit flushes streams. No
    // atexit handler and no static destructor runs.
    std::_Exit(1);
}

namespace {

// Fills `info` and says whether it describes an X11 window; a null window gives false. The callers
// read info.x11 only after true, since that part is a union and holds something else under another
// video driver.
bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
    // SDL reads the version out of the struct to learn which layout the caller was built with, so
    // it must be set before the query.
    SDL_VERSION(&info->version);
    return window != nullptr && SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The kinds of X error already written out, one entry per request and error
// code: a window gone or a request the window manager's timing defeats
// would otherwise be written again at every repetition.
bool FirstOfItsKind(unsigned requestCode, unsigned errorCode) {
    static NoDestructor<std::mutex> mutex;
    static NoDestructor<std::set<unsigned>> seen;
    std::lock_guard lock(*mutex);
    // An error code fits in 8 bits, so two different pairs never share a key: request 42 with
    // error 8 gives 42 * 256 + 8 = 10760. `second` is true when the key was not in the set yet.
    return seen->insert(requestCode << 8 | errorCode).second;
}

// A request the display made on its own account (focus, stacking, hints,
// properties, a window that went away meanwhile) that the server refuses
// changes nothing the program relies on; Xlib's default handler would end
// the process. SDL wakes a wait from another thread by sending an X event to
// one of the program's windows, which may have just been destroyed: that
// BadWindow costs nothing (SDL sends the event only after its own queue holds
// the wake, and the waiting thread, already awake to destroy the window,
// looks at that queue again before it sleeps), so it goes unwritten.
int OnXError(::Display* display, XErrorEvent* error) {
    if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
    if (!FirstOfItsKind(error->request_code, error->error_code)) return 0;
    char what[128] = "";
    XGetErrorText(display, error->error_code, what, sizeof what);
    const std::string code = std::to_string(error->request_code);
    char request[64] = "";
    // Both texts come from Xlib's local error database. That matters here, because an error
    // handler must not send requests on the display. A number without an entry leaves the empty
    // default, which the message words as an extension's request.
    XGetErrorDatabaseText(display, "XRequest", code.c_str(), "", request, sizeof request);
    std::fprintf(stderr, "%s: X error %s on request %s (%s.%u) for 0x%lx, ignored\n", program_invocation_short_name,
                 what, request[0] != '\0' ? request : "of an extension", code.c_str(),
                 static_cast<unsigned>(error->minor_code), error->resourceid);
    return 0;
}

// Without its connection the display can do nothing more; Xlib would end the
// process anyway once this returns.
int OnLostConnection(::Display* display) {
    // The joined string is a temporary that lives until the call ends, which is long enough
    // because EndDisplay does not return. DisplayString reads the local Display struct and needs
    // no server.
    EndDisplay((std::string("the connection to the X server ") + DisplayString(display) + " was lost").c_str());
}

// Viewable means that the window and all its ancestors are mapped; a mapped window inside a frame
// still unmapped does not count. A window that is gone gives false.
bool Viewable(::Display* display, ::Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The check window a window manager names on `window`, 0 for none.
::Window CheckWindowOn(::Display* display, ::Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    ::Window named = 0;
    // Success alone does not prove the property is there: for a missing one the call succeeds with
    // type None and no items. Hence the checks of type, format and count before the value is read.
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
        named = static_cast<::Window>(*reinterpret_cast<const unsigned long*>(data));
    if (data != nullptr) XFree(data);
    return named;
}
#endif

}  // namespace

// Xlib keeps one handler of each sort for the whole process, not one per connection.
// X11SharedImage::Start swaps the error handler for the length of its attach and then puts this
// one back.
void InstallXErrorHandlers() {
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnLostConnection);
#endif
}

bool IsFocusChange(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
    const int type = message->msg.x11.event.type;
    // KeymapNotify belongs to a focus change too: the server sends it right after FocusIn, with
    // the keys then down, to a client that selected for it.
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
    // Properties of format 32 are passed as arrays of long. Atom and unsigned long both have that
    // size, so their bytes can be handed over as they stand.
    const auto bytes = [](const auto* value) { return reinterpret_cast<const unsigned char*>(value); };
    if (hints.dialog) {
        const Atom dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty(display, xwindow, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace, bytes(&dialog), 1);
    }
    // Window managers read this property when the window is mapped; on a mapped window a change
    // has to be asked for by a message to the root instead. So this must run before the first map.
    if (hints.modal) {
        // Beside the states SDL set (not in the taskbar, ...).
        const Atom modal = atom("_NET_WM_STATE_MODAL");
        XChangeProperty(display, xwindow, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend, bytes(&modal), 1);
    }
    // `some` tells a frame with few parts from no frame: without any part even the border bit is
    // left out.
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
        // The fields are flags, functions, decorations, input mode and status; the last two stay 0
        // and no flag announces them. With title and system menu alone, functions are 4 + 32 = 36
        // and decorations 2 + 8 + 16 = 26. With no part at all they are 36 and 0: a bare window
        // that can still be moved and closed.
        const unsigned long motif[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
        const Atom motifHints = atom("_MOTIF_WM_HINTS");
        XChangeProperty(display, xwindow, motifHints, motifHints, 32, PropModeReplace, bytes(motif), 5);
    }
    // Xlib buffers requests; without the flush they could lie there until the program next reads
    // events or waits for a reply.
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
    // The message goes to the root window, with the target named in xclient.window. The two masks
    // bring it to the window manager, which selects for them on the root.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
#else
    (void)window;
#endif
}

bool FocusIfViewable(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (X11Info(window, &info)) {
        ::Display* display = info.info.x11.display;
        if (!Viewable(display, info.info.x11.window)) return false;
        // True means the request was sent, not that the focus arrived: the window may be unmapped
        // in between, and the refusal then goes to OnXError. RevertToNone leaves the focus nowhere
        // if the window later stops being viewable.
        XSetInputFocus(display, info.info.x11.window, RevertToNone, CurrentTime);
        XFlush(display);
        return true;
    }
#endif
    // Outside X11 there is nothing to test, so SDL is asked and the answer is true, which gives
    // the caller no cause to try again.
    SDL_SetWindowInputFocus(window);
    return true;
}

bool ServerIsXwayland(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return false;
    // Xwayland names its outputs XWAYLAND0, XWAYLAND1, ...
    ::Display* display = info.info.x11.display;
    int event = 0, error = 0;
    if (XRRQueryExtension(display, &event, &error) == 0) return false;
    // The Current variant returns what the server already knows and does not make it probe the
    // outputs again, which can be slow.
    XRRScreenResources* screen = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (screen == nullptr) return false;
    bool xwayland = false;
    for (int i = 0; i < screen->noutput && !xwayland; ++i) {
        if (XRROutputInfo* output = XRRGetOutputInfo(display, screen, screen->outputs[i])) {
            xwayland = std::strncmp(output->name, "XWAYLAND", 8) == 0;
            XRRFreeOutputInfo(output);
        }
    }
    XRRFreeScreenResources(screen);
    return xwayland;
#else
    (void)window;
    return false;
#endif
}

bool HoldKeyboard(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return false;
    // With owner_events True, key events that would reach this program's windows anyway are still
    // reported there, the others to this window. Async on both sides keeps keyboard and pointer
    // events flowing during the grab. The call waits for the server's answer, so `held` is its
    // verdict.
    const bool held = XGrabKeyboard(info.info.x11.display, info.info.x11.window, True, GrabModeAsync, GrabModeAsync,
                                    CurrentTime) == GrabSuccess;
    XFlush(info.info.x11.display);
    return held;
#else
    (void)window;
    return false;
#endif
}

bool IsFocusGivenTo(const SDL_SysWMmsg* message, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || !X11Info(window, &info)) return false;
    const XEvent& event = message->msg.x11.event;
    // The mode tells the cases apart: focus events caused by the grab itself or its release carry
    // NotifyGrab or NotifyUngrab, while NotifyWhileGrabbed marks a focus really moved during the
    // grab.
    return event.type == FocusIn && event.xfocus.window == info.info.x11.window &&
           event.xfocus.mode == NotifyWhileGrabbed;
#else
    (void)message;
    (void)window;
    return false;
#endif
}

void ReleaseKeyboard(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    // An ungrab acts on the connection's grab, whichever window holds it; `window` serves to find
    // the display. Without a grab it does nothing.
    XUngrabKeyboard(info.info.x11.display, CurrentTime);
    XFlush(info.info.x11.display);
#else
    (void)window;
#endif
}

bool NativeWindowExists(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return true;
    XWindowAttributes attributes{};
    // For a vanished window the server also raises BadWindow, which would end the process under
    // Xlib's default handler, so InstallXErrorHandlers has to come first.
    return XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0;
#else
    (void)window;
    return true;
#endif
}

bool MapAndWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    using Clock = std::chrono::steady_clock;
    constexpr auto kFirstReminder = std::chrono::milliseconds(100);
    constexpr auto kReminderEvery = std::chrono::milliseconds(250);
    constexpr auto kGiveUp = std::chrono::seconds(5);
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return true;
    ::Display* display = info.info.x11.display;
    const ::Window native = info.info.x11.window;
    enum class State { Gone, Unmapped, Mapped };
    const auto state = [&] {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, native, &attributes) == 0) return State::Gone;
        // Mapped but not yet viewable counts as mapped: the wait is for the map itself, not for
        // the window to be seen.
        return attributes.map_state == IsUnmapped ? State::Unmapped : State::Mapped;
    };
    State now = state();
    if (now != State::Unmapped) return now == State::Mapped;
    // No flush is needed here or after the raise below: state() waits for a reply, which sends
    // everything buffered before it.
    XMapRaised(display, native);
    const auto start = Clock::now();
    auto remind = start + kFirstReminder;
    // Each pass asks the server afresh. A window destroyed meanwhile reads as Gone, which ends the
    // loop and makes the result false.
    while ((now = state()) == State::Unmapped) {
        const auto at = Clock::now();
        if (at - start >= kGiveUp) return false;
        // Reminders go out about 100, 350 and 600 ms after the start and so on, until the 5
        // seconds are over. The map request itself is not withdrawn on giving up.
        if (at >= remind) {
            XRaiseWindow(display, native);
            remind = at + kReminderEvery;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return now == State::Mapped;
#else
    (void)window;
    return true;
#endif
}

void QueueUnmapReport(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    XEvent event{};
    event.xunmap.type = UnmapNotify;
    event.xunmap.display = info.info.x11.display;
    event.xunmap.event = info.info.x11.window;
    event.xunmap.window = info.info.x11.window;
    // The event is copied to the head of Xlib's local queue without any traffic to the server. The
    // window id comes from SDL's own record, which outlasts the native window.
    XPutBackEvent(info.info.x11.display, &event);
#else
    (void)window;
#endif
}

bool WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return false;
    ::Display* display = info.info.x11.display;
    const ::Window check = CheckWindowOn(display, DefaultRootWindow(display));
    // A window manager that died can leave its property on the root. The window it names is then
    // gone, or is another client's that does not name itself, and the second look fails.
    return check != 0 && CheckWindowOn(display, check) == check;
#else
    (void)window;
    return false;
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
    // False keeps the events read during the round trip in the queue; True would throw them away.
    XSync(info.info.x11.display, False);
    return true;
#else
    (void)window;
    return false;
#endif
}

bool RootPosition(SDL_Window* window, int* left, int* top) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return false;
    ::Display* display = info.info.x11.display;
    ::Window child = 0;
    // Translates the window's own (0, 0), so the offset inside a window manager's frame is
    // included. The call insists on a place for `child`, which is not used.
    return XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, left, top,
                                 &child) != 0;
#else
    (void)window;
    (void)left;
    (void)top;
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
        // The focus has to be read before the show, since afterwards the earlier holder can no
        // longer be learned.
        XGetInputFocus(display, &before, &revert);
        SDL_ShowWindow(window);
        ::Window after = 0;
        XGetInputFocus(display, &after, &revert);
        // The focus goes back only if the shown window is what took it; if a third window has it
        // by now, it stays there. None and PointerRoot are special values, not windows, and a
        // holder no longer viewable would make the server refuse the request.
        if (after == info.info.x11.window && before != after && before != None && before != PointerRoot &&
            Viewable(display, before)) {
            XSetInputFocus(display, before, RevertToParent, CurrentTime);
            XFlush(display);
        }
        return;
    }
#endif
    SDL_ShowWindow(window);
}

}  // namespace platform::display
