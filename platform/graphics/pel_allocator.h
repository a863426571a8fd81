// Memory for pels. A picture's bitmaps are tens of megabytes: they come
// straight from the kernel as whole huge pages, which arrive zeroed and cost
// few page faults; small blocks come from calloc, zeroed too. Since both are
// zero already, value-initialising the pels writes nothing.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace platform::graphics {

template <typename T>
struct PelAllocator {
    using value_type = T;

    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kMapped = 2 * kHugePage;

    PelAllocator() = default;
    template <typename U>
    PelAllocator(const PelAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kMapped) {
            void* p = ::mmap(nullptr, Rounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            ::madvise(p, Rounded(bytes), MADV_HUGEPAGE);
            return static_cast<T*>(p);
        }
        void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kMapped)
            ::munmap(p, Rounded(bytes));
        else
            std::free(p);
    }

    // The memory is zeroed: a value-initialised pel needs no store.
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const PelAllocator&, const PelAllocator&) { return true; }

private:
    static std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
};

}  // namespace platform::graphics
