// A table of shared objects behind 32-bit handles. A handle packs the kind
// of object (top 4 bits), the slot's generation (16 bits) and the slot index
// plus one (low 12 bits), so 0, a stale handle and a handle of another kind
// never find an object. The caller guards the table with its own lock.
// Lookups of a handle that named an object once but no longer does (a
// released one) are counted, so that tests can show that nothing uses a
// handle after its release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/types.h"

namespace platform {

// kKind is any enumerator or integer below 16 naming the kind of object.
template <typename T, auto kKind>
class SharedObjectTable {
public:
    static constexpr size_t kCapacity = 0xFFF;

    // Returns 0 when the table is full.
    LHANDLE Insert(std::shared_ptr<T> object) {
        size_t index;
        if (!free_.empty()) {
            index = free_.front();
            free_.pop_front();
        } else if (slots_.size() < kCapacity) {
            index = slots_.size();
            slots_.emplace_back();
        } else {
            return 0;
        }
        Slot& slot = slots_[index];
        slot.generation = static_cast<uint16_t>(slot.generation + 1);
        slot.object = std::move(object);
        ++count_;
        return (kKindBits << 28) | (uint32_t{slot.generation} << 12) |
               static_cast<uint32_t>(index + 1);
    }

    T* Find(LHANDLE handle) const {
        const size_t index = IndexOf(handle);
        return index == kNone ? nullptr : slots_[index].object.get();
    }

    std::shared_ptr<T> Share(LHANDLE handle) const {
        const size_t index = IndexOf(handle);
        return index == kNone ? nullptr : slots_[index].object;
    }

    std::shared_ptr<T> Remove(LHANDLE handle) {
        const size_t index = IndexOf(handle);
        if (index == kNone) return nullptr;
        // Slots are reused oldest first, so a stale handle stays stale for
        // as long as possible.
        free_.push_back(index);
        --count_;
        return std::move(slots_[index].object);
    }

    // Takes every object out at once, for the caller to release outside its
    // lock; the handles handed out stay stale, and the count of lookups of
    // released handles starts again from 0.
    std::vector<std::shared_ptr<T>> RemoveAll() {
        std::vector<std::shared_ptr<T>> removed;
        for (size_t index = 0; index < slots_.size(); ++index) {
            if (slots_[index].object == nullptr) continue;
            removed.push_back(std::move(slots_[index].object));
            free_.push_back(index);
        }
        count_ = 0;
        releasedLookups_ = 0;
        return removed;
    }

    size_t Count() const { return count_; }
    size_t ReleasedLookups() const { return releasedLookups_; }

private:
    struct Slot {
        std::shared_ptr<T> object;
        uint16_t generation = 0;
    };

    static constexpr uint32_t kKindBits = static_cast<uint32_t>(kKind);
    static_assert(kKindBits < 16, "the kind fills the handle's top 4 bits");
    static constexpr size_t kNone = SIZE_MAX;

    size_t IndexOf(LHANDLE handle) const {
        if ((handle >> 28) != kKindBits) return kNone;
        const size_t number = handle & 0xFFFu;
        if (number == 0 || number > slots_.size()) return kNone;
        const Slot& slot = slots_[number - 1];
        const uint32_t generation = (handle >> 12) & 0xFFFFu;
        if (slot.object == nullptr || slot.generation != generation) {
            // A generation the slot has had names a released object; a later
            // one was never handed out.
            if (generation != 0 && generation <= slot.generation) ++releasedLookups_;
            return kNone;
        }
        return number - 1;
    }

    std::vector<Slot> slots_;
    std::deque<size_t> free_;
    size_t count_ = 0;
    mutable size_t releasedLookups_ = 0;
};

}  // namespace platform
