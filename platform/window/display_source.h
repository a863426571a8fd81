// The event source every queue gets by default. It waits on a condition
// variable until its thread becomes the display's input thread; from then on
// it waits on the display, so that input and wakes (a post from another
// thread pushes an event on the sdl display) both end the wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "display/display.h"
#include "window/event_source.h"

namespace platform::window {

class DisplayEventSource final : public EventSource {
public:
    void Wait(std::chrono::milliseconds timeout) override;
    void Wake() override;

    // On the queue's own thread: wait on `display` from now on.
    void Attach(display::Display* display);

private:
    std::atomic<display::Display*> display_{nullptr};
    std::atomic<bool> pending_{false};
    std::mutex mutex_;
    std::condition_variable woken_;
};

}  // namespace platform::window
