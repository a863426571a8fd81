// The memory the workers of a batch may hold for master bitmaps between them.
// Before the decoder makes a file's master bitmap its worker reserves the
// bitmap's bytes (four a pel of the screen); it gives them back once the
// picture is out and the bitmap freed. A file whose bitmap does not fit beside
// what the others hold waits its turn (the first to wait is the first served,
// so a large file is not passed over for ever by small ones), and runs alone
// when it needs all of it; one that needs more than the whole budget is not
// given it. The budget lives in shared memory mapped before the workers are
// forked; what each worker holds is kept in its place's slot, so the parent
// gives back what a worker that died or was killed held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kelvo::collection {

class MemoryBudget {
public:
    // `places` worker places, numbered 1 up to it. Nullopt with the errno.
    static std::unique_ptr<MemoryBudget> Create(uint64_t bytes, size_t places, int* error);
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;
    ~MemoryBudget();

    uint64_t total() const;

    // In a worker: waits until `bytes` fit and takes them; false at once,
    // taking nothing, when they exceed the whole budget.
    bool Reserve(uint32_t place, uint64_t bytes);
    // Gives back what the place holds (nothing when it holds nothing).
    void Release(uint32_t place);
    // Whether the worker in that place is waiting for room.
    bool Waiting(uint32_t place) const;

private:
    struct Shared;
    MemoryBudget(Shared* shared, size_t mapped) : shared_(shared), mapped_(mapped) {}
    Shared* shared_;
    size_t mapped_;
};

// The budget when none is given: half the memory the system says is
// available (MemAvailable), and at most what the process's memory cgroup has left.
uint64_t DefaultMemoryBudget();

// "512M", "2G", "1.5GiB", "300000000": a size in bytes, K, M, G and T being
// powers of 1024. Nullopt when it is none, or 0.
std::optional<uint64_t> ParseSize(const std::string& text);

// "1.5 GiB", "512 MiB", for messages.
std::string SizeText(uint64_t bytes);

}  // namespace kelvo::collection
