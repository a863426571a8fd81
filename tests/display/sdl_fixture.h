// A private Xvfb with the sdl display opened on it, for the tests of the sdl
// display; by hand they skip, saying why, where no X server can be started,
// and under the test command they fail.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/sdl.h"
#include "support-x11/real_display.h"
#include "support/run_tool.h"

namespace kelvo::test {

using namespace platform::display;

using namespace std::chrono_literals;

class SdlDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server_ = kelvo::test::Xvfb::Start(&why);
        if (!server_) KELVO_NO_REAL_DISPLAY("no X server to test the sdl display in: " << why);
        if (const std::string missing = kelvo::test::MissingTool({"xdotool"}); !missing.empty())
            KELVO_NO_REAL_DISPLAY(missing);
        server_->Export();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        display_ = OpenSdlDisplay(&why);
        ASSERT_NE(display_, nullptr) << why;
    }
    void TearDown() override { display_.reset(); }

    WindowId ShowFrame(const platform::graphics::Rect& bounds, const std::string& title) {
        std::string error;
        const WindowId id = display_->CreateWindow({.kind = WindowKind::Frame, .bounds = bounds, .title = title}, &error);
        EXPECT_NE(id, 0u) << error;
        EXPECT_TRUE(display_->Show(id, true));
        return id;
    }

    // Events until `done` says so or the time is up.
    template <typename Done>
    std::vector<InputEvent> Collect(Done done, std::chrono::milliseconds limit = 5s) {
        std::vector<InputEvent> events;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            while (auto e = display_->Poll()) events.push_back(*e);
            if (done(events)) break;
            display_->Wait(50ms);
        }
        return events;
    }

    std::unique_ptr<kelvo::test::Xvfb> server_;
    std::unique_ptr<Display> display_;
};

}  // namespace kelvo::test
