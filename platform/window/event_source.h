// The one thing a message queue's thread waits on. A queue asks its source to
// wait whenever it has nothing to hand out, and everything that gives it work
// (a post, a send, a reply) wakes the source, from any thread. Every queue
// gets a DisplayEventSource unless a test installs a factory of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "display/display.h"

namespace platform::window {

class EventSource {
public:
    static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();

    virtual ~EventSource() = default;

    // Returns once Wake has been called since the last Wait returned, input
    // has arrived, or `timeout` has passed. A wake that comes before the wait
    // is not lost. Only the queue's own thread waits.
    virtual void Wait(std::chrono::milliseconds timeout) = 0;

    // Any thread.
    virtual void Wake() = 0;
};

// A wake flag under a condition variable.
class ConditionEventSource final : public EventSource {
public:
    void Wait(std::chrono::milliseconds timeout) override;
    void Wake() override;

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool pending_ = false;
};

// The source every queue gets by default. It waits on a condition variable
// until its thread becomes the display's input thread; from then on it waits
// on the display, so that input and wakes (a post from another thread pushes
// an event on the sdl display, so that its native event wait ends at once)
// both end the wait.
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

using EventSourceFactory = std::function<std::shared_ptr<EventSource>()>;

// The source each new queue gets; null restores the default, a
// DisplayEventSource.
void InstallEventSourceFactory(EventSourceFactory factory);
std::shared_ptr<EventSource> MakeEventSource();

}  // namespace platform::window
