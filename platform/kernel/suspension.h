// Cooperative thread suspension. DosSuspendThread marks a thread started with
// _beginthread; the thread stops for good at its next SuspensionPoint, or is
// taken as stopped at once while it sits inside a SafeWait.
#pragma once

namespace platform::kernel {

struct ThreadRecord;

// Parks the calling thread forever if it has been suspended; otherwise
// returns at once. Every entry point of the API (each function that
// platform/include/platform/*.h declares) calls it as its first statement,
// before it takes any lock, so a target stops within its next platform call
// and never while holding a lock; the test
// EntryPoints.EachBeginsWithASuspensionPoint (tests/layers/) reads every
// definition and fails on one that does not. A target looping in program code
// without calling the platform is never reached, and its suspender waits.
// Threads not started through _beginthread are never suspended.
void SuspensionPoint();

// Marks the calling thread as blocked in a wait that counts as stopped (a
// semaphore wait, a wait for a message box's answer). A suspender returns as
// soon as its target is inside one; when the wait ends the scope parks the
// thread instead of returning to the program. No platform lock may be held
// across a SafeWait, since a suspended thread never leaves it. Scopes nest.
class SafeWait {
public:
    SafeWait();
    ~SafeWait();
    SafeWait(const SafeWait&) = delete;
    SafeWait& operator=(const SafeWait&) = delete;

private:
    ThreadRecord* record_;
};

// For a wait that another thread ends (the answer to a send or a message
// box): the waiter arms it before it hands its request over, and the
// answering thread releases it before it wakes the waiter. From the release
// on, the waiter counts as running although it has not been scheduled yet, so
// that nobody takes the whole process for idle in between.
class WaitRelease {
public:
    static WaitRelease Arm();
    void Release() const;

private:
    ThreadRecord* record_ = nullptr;  // null for threads the platform did not start
};

}  // namespace platform::kernel
