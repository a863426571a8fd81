// Anchor block table. A handle is an index into a fixed table plus a
// generation count in the high bits, so a stale handle never names a newer
// anchor block. The last error is atomic: the decoder thread records errors
// against the window thread's anchor block. The calling thread's anchor block
// and queue are plain thread-local handles, so a thread that ends leaves
// nothing to destroy and a stale value is caught by the tables it is looked
// up in.
#include "common/anchor.h"

#include <array>
#include <atomic>
#include <mutex>

#include "common/no_destructor.h"
#include "platform/graphics.h"

namespace platform {
namespace {

constexpr ULONG kSlots = 64;

thread_local HAB tCurrentAnchor = 0;
thread_local HMQ tCurrentQueue = 0;

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<ULONG> generation{0};
    std::atomic<ERRORID> lastError{PMERR_OK};
};

struct Table {
    std::mutex mutex;
    std::array<Slot, kSlots> slots;
};

Table& table() {
    static NoDestructor<Table> instance;
    return *instance;
}

Slot* find(HAB hab) {
    const ULONG index = hab & 0xFFFFu;
    if (index == 0 || index > kSlots) return nullptr;
    Slot& slot = table().slots[index - 1];
    if (!slot.used.load(std::memory_order_acquire)) return nullptr;
    if (slot.generation.load(std::memory_order_relaxed) != (hab >> 16)) return nullptr;
    return &slot;
}

}  // namespace

HAB CreateAnchor() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (ULONG i = 0; i < kSlots; ++i) {
        Slot& slot = t.slots[i];
        if (slot.used.load(std::memory_order_relaxed)) continue;
        const ULONG generation = (slot.generation.load(std::memory_order_relaxed) + 1) & 0x7FFFu;
        slot.generation.store(generation == 0 ? 1 : generation, std::memory_order_relaxed);
        slot.lastError.store(PMERR_OK, std::memory_order_relaxed);
        slot.used.store(true, std::memory_order_release);
        return (slot.generation.load(std::memory_order_relaxed) << 16) | (i + 1);
    }
    return 0;
}

bool DestroyAnchor(HAB hab) {
    std::lock_guard lock(table().mutex);
    Slot* slot = find(hab);
    if (slot == nullptr) return false;
    slot->used.store(false, std::memory_order_release);
    return true;
}

bool IsValidAnchor(HAB hab) { return find(hab) != nullptr; }

void SetLastError(HAB hab, ERRORID error) {
    if (Slot* slot = find(hab)) slot->lastError.store(error, std::memory_order_relaxed);
}

ERRORID TakeLastError(HAB hab) {
    Slot* slot = find(hab);
    return slot == nullptr ? PMERR_INVALID_HANDLE : slot->lastError.exchange(PMERR_OK, std::memory_order_relaxed);
}

HAB CurrentAnchor() { return tCurrentAnchor; }
void SetCurrentAnchor(HAB hab) { tCurrentAnchor = hab; }
HMQ CurrentQueue() { return tCurrentQueue; }
void SetCurrentQueue(HMQ hmq) { tCurrentQueue = hmq; }

void RecordError(ERRORID error) { SetLastError(tCurrentAnchor, error); }

}  // namespace platform
