// The condition-variable event source and the choice of source for new
// queues: the installed factory's, or else a DisplayEventSource.
#include "window/event_source.h"

#include "common/no_destructor.h"
#include "window/display_source.h"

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
