// A window manager may read a map request and answer it only when its next
// event comes (openbox 3.6 does at its start): the display's show still
// returns with the window mapped, where SDL's own show waits for the map
// without end. (Xlib's names clash with the display's, so this file has them
// alone.)
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sdl_fixture.h"

#include <X11/Xlib.h>

namespace kelvo::test {
namespace {

// Stands in for the window manager on a connection of its own: it holds each
// map request and maps that window when the next event reaches it, or when
// `forceAfter` has passed with none (and says so), so that a show that waits
// for the map alone ends too.
class LateWindowManager {
public:
    explicit LateWindowManager(std::chrono::milliseconds forceAfter) : forceAfter_(forceAfter) {
        x_ = XOpenDisplay(nullptr);
        if (x_ == nullptr) return;
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(x_, False);
        loop_ = std::thread([this] { Run(); });
    }
    ~LateWindowManager() {
        stop_ = true;
        if (loop_.joinable()) loop_.join();
        if (x_ != nullptr) XCloseDisplay(x_);
    }
    LateWindowManager(const LateWindowManager&) = delete;
    LateWindowManager& operator=(const LateWindowManager&) = delete;

    bool Runs() const { return x_ != nullptr; }
    bool Forced() const { return forced_; }

private:
    void Run() {
        ::Window held = 0;
        auto heldSince = std::chrono::steady_clock::now();
        while (!stop_) {
            if (XPending(x_) == 0) {
                pollfd in{ConnectionNumber(x_), POLLIN, 0};
                poll(&in, 1, 10);
                if (held != 0 && XPending(x_) == 0 && std::chrono::steady_clock::now() - heldSince > forceAfter_) {
                    forced_ = true;
                    XMapWindow(x_, held);
                    XFlush(x_);
                    held = 0;
                }
                continue;
            }
            XEvent event;
            XNextEvent(x_, &event);
            if (held != 0) {
                XMapWindow(x_, held);
                held = 0;
            }
            if (event.type == MapRequest) {
                held = event.xmaprequest.window;
                heldSince = std::chrono::steady_clock::now();
            } else if (event.type == ConfigureRequest) {
                const XConfigureRequestEvent& asked = event.xconfigurerequest;
                XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above,
                                       asked.detail};
                XConfigureWindow(x_, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
            }
            XFlush(x_);
        }
    }

    std::chrono::milliseconds forceAfter_;
    ::Display* x_ = nullptr;
    std::thread loop_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> forced_{false};
};

TEST_F(SdlDisplayTest, AWindowManagerThatAnswersAMapOnlyOnItsNextEventStillShowsTheWindow) {
    LateWindowManager manager(5s);
    ASSERT_TRUE(manager.Runs());
    std::string error;
    const WindowId frame =
        display_->CreateWindow({.kind = WindowKind::Frame, .bounds = {100, 100, 300, 260}, .title = "late"}, &error);
    ASSERT_NE(frame, 0u) << error;
    ASSERT_TRUE(display_->Show(frame, true));
    EXPECT_FALSE(manager.Forced()) << "the show waited for the map alone";

    ::Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(x, static_cast<::Window>(NativeWindowOf(*display_, frame)), &attributes), 0);
    EXPECT_NE(attributes.map_state, IsUnmapped);
    XCloseDisplay(x);
}

}  // namespace
}  // namespace kelvo::test
