// Thread start and suspension. _beginthread runs the start function on a
// detached std::thread of default stack size (the caller's stack is accepted
// and left unused) and records it under a small id; DosSuspendThread marks a
// record and waits until the thread is parked or inside a SafeWait.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "common/no_destructor.h"
#include "kernel/error.h"
#include "kernel/cycling_id_table.h"
#include "kernel/suspension.h"
#include "kernel/thread_record.h"
#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace platform::kernel {
namespace {

// 1 is the process's first thread; 0xFFFF stays free, since the program keeps
// a failed start's -1 in a 16-bit id.
constexpr TID kFirstThread = 1;
constexpr TID kFirstStartedThread = 2;
constexpr TID kLastStartedThread = 0xFFFE;
constexpr std::size_t kMaxLiveThreads = 256;

struct ThreadTable {
    std::mutex mutex;
    CyclingIdTable<TID, std::shared_ptr<ThreadRecord>> records{kFirstStartedThread, kLastStartedThread, kMaxLiveThreads};
};

ThreadTable& Threads() {
    static NoDestructor<ThreadTable> table;
    return *table;
}

std::atomic<bool> gFailStarts{false};

void Finish(ThreadRecord& record) {
    {
        ThreadTable& table = Threads();
        std::lock_guard lock(table.mutex);
        (void)table.records.Remove(record.tid);
    }
    Publish(record, ThreadState::finished);
}

Result<TID> Start(void (*start)(void*), void* argument) {
    if (start == nullptr) return Error::invalidParameter;
    if (gFailStarts.load()) return Error::notEnoughMemory;

    ThreadTable& table = Threads();
    std::shared_ptr<ThreadRecord> record;
    {
        std::lock_guard lock(table.mutex);
        // The id is reserved first and filled in once known.
        std::optional<TID> id = table.records.Insert(nullptr);
        if (!id) return Error::notEnoughMemory;
        record = std::make_shared<ThreadRecord>(*id);
        *table.records.Find(*id) = record;
    }
    try {
        std::thread([record, start, argument] {
            CurrentThread() = record.get();
            SuspensionPoint();
            start(argument);
            Finish(*record);
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(table.mutex);
        (void)table.records.Remove(record->tid);
        return Error::notEnoughMemory;
    }
    return record->tid;
}

Status Suspend(TID tid) {
    if (tid == 0 || tid == kFirstThread) return Error::invalidThreadId;

    std::shared_ptr<ThreadRecord> record;
    {
        ThreadTable& table = Threads();
        std::lock_guard lock(table.mutex);
        std::shared_ptr<ThreadRecord>* found = table.records.Find(tid);
        if (found == nullptr) {
            // An id handed out before belongs to a thread that has finished.
            if (table.records.EverIssued(tid)) return std::nullopt;
            return Error::invalidThreadId;
        }
        record = *found;
    }
    if (record.get() == CurrentThread()) return Error::invalidThreadId;

    // Waiting here counts as stopped, so two threads suspending each other
    // cannot hold each other up.
    SafeWait wait;
    record->suspendRequested.store(true);
    for (;;) {
        const ThreadState state = record->state.load();
        if (state != ThreadState::running) break;
        record->state.wait(state);
    }
    return std::nullopt;
}

}  // namespace
}  // namespace platform::kernel

namespace platform::host {

std::size_t LiveThreadCount() {
    kernel::ThreadTable& table = kernel::Threads();
    std::lock_guard lock(table.mutex);
    return table.records.Size();
}

ThreadStatus QueryThreadStatus(TID tid) {
    kernel::ThreadTable& table = kernel::Threads();
    std::lock_guard lock(table.mutex);
    std::shared_ptr<kernel::ThreadRecord>* found = table.records.Find(tid);
    if (found == nullptr || *found == nullptr) {
        return table.records.EverIssued(tid) ? ThreadStatus::finished : ThreadStatus::unknown;
    }
    switch ((*found)->state.load()) {
        case kernel::ThreadState::running: return ThreadStatus::running;
        case kernel::ThreadState::inSafeWait: {
            // A semaphore already cleared has released the thread; it only
            // has not run yet (unless it is to park as it leaves the wait).
            const kernel::ThreadRecord& record = **found;
            uint32_t* word = record.semaphore.load();
            if (word != nullptr && !record.suspendRequested.load() && std::atomic_ref<uint32_t>(*word).load() == 0)
                return ThreadStatus::running;
            if (record.released.load() && !record.suspendRequested.load()) return ThreadStatus::running;
            return ThreadStatus::waiting;
        }
        case kernel::ThreadState::stopped: return ThreadStatus::stopped;
        case kernel::ThreadState::finished: return ThreadStatus::finished;
    }
    return ThreadStatus::unknown;
}

void SetThreadStartsFail(bool fail) { kernel::gFailStarts.store(fail); }

}  // namespace platform::host

int _beginthread(void (*start)(void*), void* /*stack_bottom*/, unsigned /*stack_size*/, void* arglist) {
    platform::kernel::SuspensionPoint();
    platform::kernel::Result<TID> tid = platform::kernel::Start(start, arglist);
    return tid.ok() ? int{*tid} : -1;
}

USHORT DosSuspendThread(TID tid) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::ToCode(platform::kernel::Suspend(tid));
}
