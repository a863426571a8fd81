/*
 * Acts on other clients' windows over an X connection of its own. Window ids come in as decimal
 * text and are turned into server ids. The methods that change something send their request and
 * then make a round trip, comparing an error count shared by the process before and after it, so
 * that a refusal comes back as false. Frame measurements and stacking order first climb from a
 * window to the root's direct child, since only those outermost windows can be compared on the
 * root.
 */
#include "support-x11/outside_client.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace kelvo::test {
namespace {

// The errors the server sends this client, counted for the caller to see
// instead of ending the test process.
int gErrors = 0;
int CountError(Display*, XErrorEvent*) {
    ++gErrors;
    return 0;
}

// Base 10 only: "20971523" works, while the same id written as "0x1400003" stops at the x and
// gives 0.
Window IdOf(const std::string& window) { return static_cast<Window>(std::strtoul(window.c_str(), nullptr, 10)); }

// The child of the root that holds `window`: the window itself on a bare
// server, the window manager's frame around it on a desktop.
Window TopOf(Display* display, Window window) {
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
        if (children != nullptr) XFree(children);
        // With a frame, the first pass finds the frame as parent and climbs; the second finds the
        // root and returns the frame. A parent of 0 means the window is itself the root.
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

}  // namespace

std::unique_ptr<OutsideClient> OutsideClient::Connect() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    // Xlib keeps one handler for the whole process, so errors on its other connections are counted
    // as well.
    XSetErrorHandler(CountError);
    return std::unique_ptr<OutsideClient>(new OutsideClient(display));
}

OutsideClient::~OutsideClient() { XCloseDisplay(display_); }

bool OutsideClient::Synced() {
    const int before = gErrors;
    // Requests are buffered and their errors arrive later. Only after this round trip has the
    // server handled them and the handler counted any error.
    XSync(display_, False);
    return gErrors == before;
}

bool OutsideClient::RequestClose(const std::string& window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = IdOf(window);
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. Success means
    // the server took the event, not that the program closed.
    XSendEvent(display_, IdOf(window), False, NoEventMask, &event);
    return Synced();
}

bool OutsideClient::Destroy(const std::string& window) {
    XDestroyWindow(display_, IdOf(window));
    return Synced();
}

bool OutsideClient::HideInUnmappedParent(const std::string& window) {
    // Made on first use and then shared by later calls. It lives as long as the connection.
    if (hiddenParent_ == 0)
        hiddenParent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1600, 1200, 0, 0, 0);
    XReparentWindow(display_, IdOf(window), hiddenParent_, 0, 0);
    return Synced();
}

bool OutsideClient::ToRoot(const std::string& window, int x, int y) {
    XReparentWindow(display_, IdOf(window), DefaultRootWindow(display_), x, y);
    return Synced();
}

}  // namespace kelvo::test

namespace kelvo::test {

std::string OutsideClient::Bytes(const std::string& window, const std::string& property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    // The length is in 32-bit units, so at most 16384 bytes are read. A missing property reports
    // format 0 and leaves the result empty.
    if (XGetWindowProperty(display_, IdOf(window), XInternAtom(display_, property.c_str(), False), 0, 4096, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        format == 8 && data != nullptr)
        bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return bytes;
}

std::string OutsideClient::FrameExtents(const std::string& window) {
    const Window inner = IdOf(window), outer = TopOf(display_, inner);
    XWindowAttributes in{}, out{};
    if (outer == 0 || XGetWindowAttributes(display_, inner, &in) == 0 || XGetWindowAttributes(display_, outer, &out) == 0)
        return "none";
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, inner, outer, 0, 0, &x, &y, &child);
    // For an 800x600 window at (4, 24) in an 808x628 frame with border 1, the outer size is
    // 810x630 and the offset (5, 25), giving "5, 5, 25, 5".
    const int outerWidth = out.width + 2 * out.border_width, outerHeight = out.height + 2 * out.border_width;
    x += out.border_width;
    y += out.border_width;
    return std::to_string(x) + ", " + std::to_string(outerWidth - x - in.width) + ", " + std::to_string(y) + ", " +
           std::to_string(outerHeight - y - in.height);
}

bool OutsideClient::StackedAbove(const std::string& upper, const std::string& lower) {
    const Window u = TopOf(display_, IdOf(upper)), l = TopOf(display_, IdOf(lower));
    if (u == 0 || l == 0 || u == l) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return false;
    // Bottom first.
    int atUpper = -1, atLower = -1;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == u) atUpper = static_cast<int>(i);
        if (children[i] == l) atLower = static_cast<int>(i);
    }
    if (children != nullptr) XFree(children);
    // An index still at -1 means that window was not among the root's children, so no order is
    // claimed.
    return atUpper >= 0 && atLower >= 0 && atUpper > atLower;
}

}  // namespace kelvo::test
