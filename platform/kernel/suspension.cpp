// Suspension points and safe waits. The request flag and the state word are
// sequentially consistent, so a suspender that saw a thread inside a SafeWait
// is always seen by that thread when it leaves the wait, and it parks.
#include <atomic>
#include <cstdint>

#include "kernel/suspension.h"
#include "kernel/thread_record.h"

namespace platform::kernel {

ThreadRecord*& CurrentThread() {
    thread_local ThreadRecord* current = nullptr;
    return current;
}

void Publish(ThreadRecord& record, ThreadState state) {
    record.state.store(state);
    record.state.notify_all();
}

void Park(ThreadRecord& record) {
    Publish(record, ThreadState::stopped);
    std::atomic<uint32_t> never{0};
    for (;;) never.wait(0);
}

void SuspensionPoint() {
    ThreadRecord* record = CurrentThread();
    if (record != nullptr && record->suspendRequested.load()) Park(*record);
}

SafeWait::SafeWait() : record_(CurrentThread()) {
    if (record_ == nullptr) return;
    SuspensionPoint();
    if (record_->safeWaitDepth++ == 0) Publish(*record_, ThreadState::inSafeWait);
}

SafeWait::~SafeWait() {
    if (record_ == nullptr) return;
    // A request that came during the wait parks the thread straight from it;
    // the check after leaving catches one that came in between.
    if (record_->suspendRequested.load()) Park(*record_);
    if (--record_->safeWaitDepth == 0) {
        record_->state.store(ThreadState::running);
        record_->released.store(false);
    }
    if (record_->suspendRequested.load()) Park(*record_);
}

WaitRelease WaitRelease::Arm() {
    WaitRelease release;
    release.record_ = CurrentThread();
    if (release.record_ != nullptr) release.record_->released.store(false);
    return release;
}

void WaitRelease::Release() const {
    if (record_ != nullptr) record_->released.store(true);
}

}  // namespace platform::kernel
