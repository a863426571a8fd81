#include "tools/ppm_writer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace kelvo {
namespace {

constexpr size_t kChunkBytes = size_t{1} << 18;

// A pel 0x??RRGGBB as the bytes R, G, B (and one more) in a little-endian word.
inline uint32_t RgbBytes(uint32_t pel) { return __builtin_bswap32(pel) >> 8; }

// Four pels at a time into twelve bytes, the rest one by one. Local, so that
// the 32-bit form's row loop has it inline.
void PackRgbRow(const uint32_t* in, size_t width, unsigned char* out) {
    size_t x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        const uint64_t first = uint64_t{RgbBytes(in[x])} | uint64_t{RgbBytes(in[x + 1])} << 24 |
                               uint64_t{RgbBytes(in[x + 2])} << 48;
        const uint32_t last = RgbBytes(in[x + 2]) >> 16 | RgbBytes(in[x + 3]) << 8;
        std::memcpy(out, &first, 8);
        std::memcpy(out + 8, &last, 4);
    }
    for (; x < width; ++x, out += 3) {
        const uint32_t pel = in[x];
        out[0] = static_cast<unsigned char>(pel >> 16);
        out[1] = static_cast<unsigned char>(pel >> 8);
        out[2] = static_cast<unsigned char>(pel);
    }
}

// `size` bytes straight to the stream's file, past its buffer (flushed
// before): one write a chunk, none of them copied again.
bool WriteAll(std::FILE* out, const unsigned char* data, size_t size) {
    const int fd = fileno(out);
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The chunk: a larger one straight from the kernel with all its pages made
// at once (one system call instead of a page fault for each 4 KiB), a small
// one from the heap.
class Chunk {
public:
    explicit Chunk(size_t size) : size_(size) {
        if (size_ >= kMappedBytes) {
            void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<unsigned char*>(p);
                return;
            }
        }
        heap_ = std::make_unique_for_overwrite<unsigned char[]>(size_);
        data_ = heap_.get();
    }
    ~Chunk() {
        if (!heap_) ::munmap(data_, size_);
    }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    unsigned char* get() const { return data_; }

private:
    static constexpr size_t kMappedBytes = size_t{64} << 10;
    size_t size_;
    std::unique_ptr<unsigned char[]> heap_;
    unsigned char* data_ = nullptr;
};

// The header and then whole rows, as many as fit a chunk (at least one: a row
// is at most 32767 pels), each chunk in one write.
template <typename MakeRow>
bool WriteChunks(std::FILE* out, int width, int height, const MakeRow& makeRow) {
    char header[32];
    const int headerLength = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    if (headerLength < 0 || static_cast<size_t>(headerLength) >= sizeof header) return false;
    const auto headerBytes = static_cast<size_t>(headerLength);
    if (std::fflush(out) != 0) return false;
    if (width <= 0 || height <= 0) return WriteAll(out, reinterpret_cast<const unsigned char*>(header), headerBytes);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const auto rows = static_cast<size_t>(height);
    const size_t chunkRows = std::min(std::max<size_t>(1, kChunkBytes / rowBytes), rows);
    const Chunk chunk(headerBytes + chunkRows * rowBytes);
    std::memcpy(chunk.get(), header, headerBytes);
    size_t start = headerBytes;  // where this chunk's first row goes
    for (size_t y = 0; y < rows;) {
        const size_t count = std::min(chunkRows, rows - y);
        for (size_t i = 0; i < count; ++i) makeRow(static_cast<int>(y + i), chunk.get() + start + i * rowBytes);
        const size_t bytes = start + count * rowBytes;
        if (!WriteAll(out, chunk.get(), bytes)) return false;
        y += count;
        start = 0;
    }
    return true;
}

}  // namespace

void PackRow(const uint32_t* in, size_t width, unsigned char* out) { PackRgbRow(in, width, out); }

bool WritePpm(std::FILE* out, int width, int height, const RgbRow& row) {
    return WriteChunks(out, width, height, row);
}

bool WritePpm(std::FILE* out, int width, int height, const std::function<const uint32_t*(int y)>& row) {
    const auto length = static_cast<size_t>(std::max(width, 0));
    return WriteChunks(out, width, height, [&](int y, unsigned char* at) { PackRgbRow(row(y), length, at); });
}

bool WritePpm(std::FILE* out, int width, int height, const uint32_t* topRow, std::ptrdiff_t rowStep) {
    return WritePpm(out, width, height, [topRow, rowStep](int y) { return topRow + y * rowStep; });
}

}  // namespace kelvo
