// The UI scale as the sdl display reads it from a real X server: the root
// window's resources and an XSETTINGS manager's settings, which this test
// publishes itself as a desktop would. (Xlib's names clash with the
// display's, so this file has them alone.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "display/sdl.h"
#include "display/sdl_scale.h"
#include "support-x11/real_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kelvo::test {
namespace {

// One integer setting, least significant byte first.
std::vector<unsigned char> IntegerSetting(const std::string& name, int value) {
    std::vector<unsigned char> b = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // order, serial 1, one setting
    b.insert(b.end(), {0, 0, static_cast<unsigned char>(name.size()), 0});
    b.insert(b.end(), name.begin(), name.end());
    while (b.size() % 4 != 0) b.push_back(0);
    b.insert(b.end(), {0, 0, 0, 0});  // serial of the last change
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(static_cast<unsigned>(value) >> (8 * i)));
    return b;
}

TEST(SdlScale, ComesFromGdkScaleThenXSettingsThenTheXftDpiResource) {
    std::string why;
    const auto server = Xvfb::Start(&why);
    if (!server) KELVO_NO_REAL_DISPLAY("no X server to read the scale from: " << why);
    server->Export();
    unsetenv("GDK_SCALE");
    // Held open for the whole test: the server keeps what is set on it.
    ::Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const ::Window root = DefaultRootWindow(x);
    EXPECT_EQ(platform::display::DesktopScale(true), 1) << "a server that says nothing";

    const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t192\n";
    XChangeProperty(x, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(x, False);
    EXPECT_EQ(platform::display::DesktopScale(true), 2) << "Xft.dpi 192";
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        const auto display = platform::display::OpenSdlDisplay(&why);
        ASSERT_NE(display, nullptr) << why;
        EXPECT_EQ(display->Scale(), 2);

        // A native size of 301 x 201 is 150 x 100 window pels: the window
        // system's 300 x 200 in answer leaves the native window as it is.
        std::string error;
        const auto id = display->CreateWindow({.bounds = {100, 100, 500, 400}, .title = "odd"}, &error);
        ASSERT_NE(id, 0u) << error;
        ASSERT_TRUE(display->Show(id, true));
        const auto xid = static_cast<::Window>(platform::display::NativeWindowOf(*display, id));
        XResizeWindow(x, xid, 301, 201);
        XSync(x, False);
        std::optional<platform::display::InputEvent> resized;
        for (int i = 0; i < 100 && !resized; ++i) {
            display->Wait(std::chrono::milliseconds(50));
            while (const auto e = display->Poll())
                if (e->type == platform::display::EventType::Resize) resized = e;
        }
        ASSERT_TRUE(resized.has_value()) << "no Resize for the native change";
        ASSERT_EQ(resized->width, 301);
        const int left = resized->x / 2 * 2, bottom = resized->y / 2 * 2;
        ASSERT_TRUE(display->SetBounds(id, {left, bottom, left + 300, bottom + 200}));
        XSync(x, False);
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(x, xid, &attributes), 0);
        EXPECT_EQ(attributes.width, 301);
        EXPECT_EQ(attributes.height, 201);
        // A change of a whole window pel is made.
        ASSERT_TRUE(display->SetBounds(id, {left, bottom, left + 320, bottom + 200}));
        XSync(x, False);
        for (int i = 0; i < 20 && attributes.width != 320; ++i) {
            display->Wait(std::chrono::milliseconds(20));
            while (display->Poll()) {
            }
            XGetWindowAttributes(x, xid, &attributes);
        }
        EXPECT_EQ(attributes.width, 320);
        EXPECT_EQ(attributes.height, 201);
    }

    const ::Window manager = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom settings = XInternAtom(x, "_XSETTINGS_SETTINGS", False);
    const auto publish = [&](const std::vector<unsigned char>& blob) {
        XChangeProperty(x, manager, settings, settings, 8, PropModeReplace, blob.data(), static_cast<int>(blob.size()));
        XSetSelectionOwner(x, XInternAtom(x, "_XSETTINGS_S0", False), manager, CurrentTime);
        XSync(x, False);
    };
    publish(IntegerSetting("Xft/DPI", 288 * 1024));
    EXPECT_EQ(platform::display::DesktopScale(true), 3) << "XSETTINGS Xft/DPI over the resource";
    publish(IntegerSetting("Gdk/WindowScalingFactor", 2));
    EXPECT_EQ(platform::display::DesktopScale(true), 2) << "Gdk/WindowScalingFactor";
    setenv("GDK_SCALE", "4", 1);
    EXPECT_EQ(platform::display::DesktopScale(true), 4) << "GDK_SCALE over everything";
    unsetenv("GDK_SCALE");
    XDestroyWindow(x, manager);
    XSync(x, False);
    EXPECT_EQ(platform::display::DesktopScale(true), 2) << "the manager gone, the resource again";
    XCloseDisplay(x);
}

}  // namespace
}  // namespace kelvo::test
