// The event sources and the choice of source for new queues: the installed
// factory's, or else a DisplayEventSource.
#include "window/event_source.h"

#include "common/no_destructor.h"

namespace platform::window {
namespace {

struct FactorySlot {
    std::mutex mutex;
    EventSourceFactory factory;
};

FactorySlot& factorySlot() {
    static NoDestructor<FactorySlot> instance;
    return *instance;
}

}  // namespace

void ConditionEventSource::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (timeout == kForever) {
        woken_.wait(lock, [this] { return pending_; });
    } else {
        woken_.wait_for(lock, timeout, [this] { return pending_; });
    }
    pending_ = false;
}

void ConditionEventSource::Wake() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    woken_.notify_one();
}

// A wake sets the pending flag before it looks at the display, and a wait
// looks at the flag after the display was attached (both sequentially
// consistent), so a wake that raced with the attachment is seen either way.
void DisplayEventSource::Wait(std::chrono::milliseconds timeout) {
    if (pending_.exchange(false)) return;
    if (display::Display* d = display_.load()) {
        d->Wait(timeout);
        pending_.store(false);
        return;
    }
    std::unique_lock lock(mutex_);
    if (timeout == kForever) {
        woken_.wait(lock, [this] { return pending_.load(); });
    } else {
        woken_.wait_for(lock, timeout, [this] { return pending_.load(); });
    }
    pending_.store(false);
}

void DisplayEventSource::Wake() {
    pending_.store(true);
    {
        std::lock_guard lock(mutex_);
    }
    woken_.notify_one();
    if (display::Display* d = display_.load()) d->Wake();
}

void DisplayEventSource::Attach(display::Display* display) { display_.store(display); }

void InstallEventSourceFactory(EventSourceFactory factory) {
    FactorySlot& slot = factorySlot();
    std::lock_guard lock(slot.mutex);
    slot.factory = std::move(factory);
}

std::shared_ptr<EventSource> MakeEventSource() {
    EventSourceFactory factory;
    {
        FactorySlot& slot = factorySlot();
        std::lock_guard lock(slot.mutex);
        factory = slot.factory;
    }
    if (factory) {
        if (auto source = factory()) return source;
    }
    return std::make_shared<DisplayEventSource>();
}

}  // namespace platform::window
