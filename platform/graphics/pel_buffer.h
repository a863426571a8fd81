// Memory for pels: one raw block, zeroed, that nothing writes when it is
// obtained. A picture's bitmaps are megabytes: from a quarter of one up they
// come straight from the kernel as whole huge pages, which arrive zeroed and
// cost one page fault each instead of 512 (a 1000 x 750 band: 1 fault, not
// 183, for at most 2 MiB more resident); small blocks come from calloc,
// zeroed too. A new bitmap's pels are all 0 without a single store.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace platform::graphics {

template <typename T>
class PelBuffer {
public:
    PelBuffer() = default;
    // `count` elements, all 0. Throws std::bad_alloc.
    explicit PelBuffer(size_t count) : data_(Allocate(count)), size_(count) {}
    PelBuffer(const PelBuffer& other) : PelBuffer(other.size_) {
        if (size_ != 0) std::memcpy(data_, other.data_, size_ * sizeof(T));
    }
    PelBuffer(PelBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    PelBuffer& operator=(PelBuffer other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~PelBuffer() { Release(data_, size_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

    friend bool operator==(const PelBuffer& a, const PelBuffer& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static constexpr size_t kHugePage = size_t{2} << 20;
    static constexpr size_t kMapped = kHugePage / 8;

    static size_t Rounded(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

    static T* Allocate(size_t count) {
        if (count == 0) return nullptr;
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        if (bytes >= kMapped) {
            void* p = ::mmap(nullptr, Rounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            ::madvise(p, Rounded(bytes), MADV_HUGEPAGE);
            return static_cast<T*>(p);
        }
        void* p = std::calloc(count, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    static void Release(T* p, size_t count) {
        if (p == nullptr) return;
        if (count * sizeof(T) >= kMapped)
            ::munmap(p, Rounded(count * sizeof(T)));
        else
            std::free(p);
    }

    T* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform::graphics
