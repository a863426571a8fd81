// The UI scale of the desktop the sdl display opened on (display/ui_scale.h
// says how it is chosen).
#pragma once

namespace platform::display {

// On X11 from GDK_SCALE, the XSETTINGS manager and the root window's
// resources, read on a connection of its own. Under Wayland 1: the
// compositor scales the window's buffer to its output itself.
int DesktopScale(bool x11);

}  // namespace platform::display
