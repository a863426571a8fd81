// X11's own names clash with the display's, so this reads the desktop's
// settings in a unit of its own.
#include "display/sdl_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "display/ui_scale.h"

namespace platform::display {
namespace {

struct CloseDisplay {
    void operator()(::Display* d) const { XCloseDisplay(d); }
};
struct FreeX {
    void operator()(unsigned char* p) const { XFree(p); }
};

// The settings the XSETTINGS manager of the default screen publishes, if one runs.
std::optional<std::string> XSettingsOf(::Display* display) {
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Atom owned = XInternAtom(display, selection.c_str(), False);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    XGrabServer(display);  // the manager cannot go between the two requests
    const ::Window manager = XGetSelectionOwner(display, owned);
    std::optional<std::string> blob;
    if (manager != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, manager, settings, 0, 1 << 16, False, settings, &type, &format, &count,
                               &after, &data) == Success) {
            const std::unique_ptr<unsigned char, FreeX> held(data);
            if (data != nullptr && type == settings && format == 8)
                blob = std::string(reinterpret_cast<const char*>(data), count);
        }
    }
    XUngrabServer(display);
    return blob;
}

}  // namespace

int DesktopScale(bool x11) {
    if (!x11) return 1;
    ScaleSources sources;
    if (const char* gdk = std::getenv("GDK_SCALE"); gdk != nullptr) sources.gdkScale = gdk;
    const std::unique_ptr<::Display, CloseDisplay> display(XOpenDisplay(nullptr));
    if (display != nullptr) {
        sources.xsettings = XSettingsOf(display.get());
        if (const char* resources = XResourceManagerString(display.get()); resources != nullptr)
            sources.resources = resources;
    }
    return ChooseScale(sources);
}

}  // namespace platform::display
