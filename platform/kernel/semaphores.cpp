// RAM semaphores: the caller's 32-bit word itself, 0 clear and anything else
// set. Stores release and loads acquire, so whatever a thread wrote before
// DosSemClear is visible to the thread whose DosSemWait it ends; an endless
// wait blocks on the word (futex), never on a platform lock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "kernel/error.h"
#include "kernel/suspension.h"
#include "kernel/thread_record.h"
#include "platform/kernel.h"

namespace platform::kernel {
namespace {

using Word = std::atomic_ref<uint32_t>;

// Timed waits poll: a short sleep keeps the wake-up late by at most this.
constexpr std::chrono::milliseconds kPollInterval{1};

Result<uint32_t*> WordOf(HSEM sem) {
    if (sem == nullptr || reinterpret_cast<uintptr_t>(sem) % Word::required_alignment != 0) {
        return Error::invalidHandle;
    }
    return static_cast<uint32_t*>(sem);
}

Status Store(HSEM sem, uint32_t value) {
    Result<uint32_t*> word = WordOf(sem);
    if (!word.ok()) return word.error();
    Word ref(**word);
    ref.store(value, std::memory_order_release);
    if (value == 0) ref.notify_all();
    return std::nullopt;
}

// Publishes the semaphore a started thread waits on, for as long as it waits.
class WaitingOn {
public:
    explicit WaitingOn(uint32_t* word) : record_(CurrentThread()) {
        if (record_ != nullptr) record_->semaphore.store(word);
    }
    ~WaitingOn() {
        if (record_ != nullptr) record_->semaphore.store(nullptr);
    }
    WaitingOn(const WaitingOn&) = delete;
    WaitingOn& operator=(const WaitingOn&) = delete;

private:
    ThreadRecord* record_;
};

Status Wait(HSEM sem, LONG timeoutMs) {
    Result<uint32_t*> word = WordOf(sem);
    if (!word.ok()) return word.error();
    Word ref(**word);
    uint32_t value = ref.load(std::memory_order_acquire);
    if (value == 0) return std::nullopt;
    if (timeoutMs == SEM_IMMEDIATE_RETURN) return Error::semTimeout;

    SafeWait safe;
    const WaitingOn waitingOn(*word);
    if (timeoutMs < 0) {
        while (value != 0) {
            ref.wait(value, std::memory_order_acquire);
            value = ref.load(std::memory_order_acquire);
        }
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ref.load(std::memory_order_acquire) == 0) return std::nullopt;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return Error::semTimeout;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
    }
}

}  // namespace
}  // namespace platform::kernel

USHORT DosSemSet(HSEM hsem) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::ToCode(platform::kernel::Store(hsem, 1));
}

USHORT DosSemClear(HSEM hsem) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::ToCode(platform::kernel::Store(hsem, 0));
}

USHORT DosSemWait(HSEM hsem, LONG lTimeout) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::ToCode(platform::kernel::Wait(hsem, lTimeout));
}
