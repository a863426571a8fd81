// The suspension state of one thread started through _beginthread, shared by
// the thread itself (through CurrentThread) and by a suspender. Records live
// as long as someone holds them; a parked thread holds its own forever.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/types.h"

namespace platform::kernel {

enum class ThreadState : uint32_t {
    running,
    inSafeWait,  // blocked in a wait that counts as stopped
    stopped,     // parked for good
    finished,    // its start function returned
};

struct ThreadRecord {
    explicit ThreadRecord(TID id) : tid(id) {}

    const TID tid;
    std::atomic<bool> suspendRequested{false};
    std::atomic<ThreadState> state{ThreadState::running};
    // The semaphore word of the DosSemWait the thread is blocked in, if any:
    // once that word is clear the thread is about to run again.
    std::atomic<uint32_t*> semaphore{nullptr};
    // Set by the thread that ends the thread's current wait for an answer
    // (WaitRelease): the thread is about to run again.
    std::atomic<bool> released{false};
    int safeWaitDepth = 0;  // touched by the thread itself only
};

// The calling thread's record, or null for a thread the platform did not
// start (the first thread, test threads).
ThreadRecord*& CurrentThread();

// Sets a new state and wakes a suspender waiting for it.
void Publish(ThreadRecord& record, ThreadState state);

// Never returns: the thread stays blocked on an atomic word that nothing
// ever changes, and the process may end around it.
[[noreturn]] void Park(ThreadRecord& record);

}  // namespace platform::kernel
