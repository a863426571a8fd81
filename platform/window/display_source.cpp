// A wake sets the pending flag before it looks at the display, and a wait
// looks at the flag after the display was attached (both sequentially
// consistent), so a wake that raced with the attachment is seen either way.
#include "window/display_source.h"

namespace platform::window {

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

}  // namespace platform::window
