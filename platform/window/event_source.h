// The one thing a message queue's thread waits on. A queue asks its source to
// wait whenever it has nothing to hand out, and everything that gives it work
// (a post, a send, a reply) wakes the source, from any thread. The headless
// source is a condition variable; a display installs its own (the sdl one
// wakes by pushing an event, so that its native event wait ends at once).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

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

using EventSourceFactory = std::function<std::shared_ptr<EventSource>()>;

// The source each new queue gets; null restores the default, a
// DisplayEventSource (display_source.h).
void InstallEventSourceFactory(EventSourceFactory factory);
std::shared_ptr<EventSource> MakeEventSource();

}  // namespace platform::window
