// A bounded table of kernel objects behind small numeric handles, handed out
// by a counter that cycles through [first, last] skipping those in use, so a
// stale handle fails instead of reaching a newer object. Not locked: each
// service guards its table with its own mutex.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <utility>

namespace platform::kernel {

template <typename Id, typename T>
class CyclingIdTable {
public:
    CyclingIdTable(Id first, Id last, std::size_t capacity)
        : first_(first), last_(last), next_(first), capacity_(capacity) {}

    // The new handle, or nothing when the table is full.
    std::optional<Id> Insert(T value) {
        if (entries_.size() >= capacity_ || entries_.size() > static_cast<std::size_t>(last_ - first_)) {
            return std::nullopt;
        }
        while (entries_.contains(next_)) Advance();
        const Id id = next_;
        Advance();
        entries_.emplace(id, std::move(value));
        return id;
    }

    T* Find(Id id) {
        auto it = entries_.find(id);
        return it == entries_.end() ? nullptr : &it->second;
    }

    // Takes the object out, so the caller can release it outside its lock.
    std::optional<T> Remove(Id id) {
        auto it = entries_.find(id);
        if (it == entries_.end()) return std::nullopt;
        std::optional<T> value(std::move(it->second));
        entries_.erase(it);
        return value;
    }

    // Whether `id` has ever been handed out (live or since removed).
    bool EverIssued(Id id) const { return id >= first_ && id <= last_ && (wrapped_ || id < next_); }

    std::size_t Size() const { return entries_.size(); }

private:
    void Advance() {
        if (next_ == last_) {
            next_ = first_;
            wrapped_ = true;
        } else {
            ++next_;
        }
    }

    std::map<Id, T> entries_;
    Id first_;
    Id last_;
    Id next_;
    std::size_t capacity_;
    bool wrapped_ = false;
};

}  // namespace platform::kernel
