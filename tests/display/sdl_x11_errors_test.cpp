// Requests on the sdl display's own X connection that the server refuses end
// nothing: each kind of error is written to stderr once and the display goes
// on. (Xlib's names clash with the display's, so this file has them alone.)
#include <gtest/gtest.h>

#include <string>

#include "sdl_fixture.h"
#include "support/run_tool.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kelvo::test {
namespace {

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// SDL's X connection and the X window of one of the display's windows.
bool X11Of(uint64_t xid, ::Display** display) {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
            info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == xid) {
            *display = info.info.x11.display;
            return true;
        }
    }
    return false;
}

TEST_F(SdlDisplayTest, RefusedRequestsAreWrittenOnceEachAndTheDisplayGoesOn) {
    const WindowId shown = ShowFrame({100, 100, 260, 220}, "shown");
    std::string error;
    const WindowId hidden =
        display_->CreateWindow({.kind = WindowKind::Frame, .bounds = {300, 300, 400, 400}, .title = "hidden"}, &error);
    ASSERT_NE(hidden, 0u) << error;
    ::Display* x = nullptr;
    ASSERT_TRUE(X11Of(NativeWindowOf(*display_, shown), &x));
    const ::Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, gone);

    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        XSetInputFocus(x, static_cast<::Window>(NativeWindowOf(*display_, hidden)), RevertToNone, CurrentTime);
        XMapWindow(x, gone);
    }
    XSync(x, False);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(written, "\n"), 2) << written;
    EXPECT_EQ(Count(written, "X error BadMatch"), 1) << written;
    EXPECT_EQ(Count(written, "X_SetInputFocus"), 1) << written;
    EXPECT_EQ(Count(written, "X error BadWindow"), 1) << written;
    EXPECT_EQ(Count(written, "X_MapWindow"), 1) << written;

    // Still connected and still doing what it is asked.
    ASSERT_TRUE(display_->SetTitle(shown, "still here"));
    XSync(x, False);
    std::string name;
    ASSERT_EQ(RunX11Tool({"xdotool", "getwindowname", std::to_string(NativeWindowOf(*display_, shown))}, &name), 0);
    EXPECT_EQ(name, "still here");
}

}  // namespace
}  // namespace kelvo::test
