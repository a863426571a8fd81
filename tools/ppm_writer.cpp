#include "tools/ppm_writer.h"

#include <algorithm>
#include <memory>

namespace kelvo {
namespace {

constexpr size_t kChunkBytes = size_t{1} << 20;

void PackRow(const uint32_t* in, size_t width, unsigned char* out) {
    for (size_t x = 0; x < width; ++x, out += 3) {
        const uint32_t pel = in[x];
        out[0] = static_cast<unsigned char>(pel >> 16);
        out[1] = static_cast<unsigned char>(pel >> 8);
        out[2] = static_cast<unsigned char>(pel);
    }
}

}  // namespace

bool WritePpm(std::FILE* out, int width, int height, const std::function<const uint32_t*(int y)>& row) {
    if (std::fprintf(out, "P6\n%d %d\n255\n", width, height) < 0) return false;
    if (width <= 0 || height <= 0) return std::fflush(out) == 0;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // Whole rows per chunk, at least one (a row is at most 32767 pels).
    const size_t rowsPerChunk = std::max<size_t>(1, kChunkBytes / rowBytes);
    const size_t chunkRows = std::min(rowsPerChunk, static_cast<size_t>(height));
    const auto chunk = std::make_unique_for_overwrite<unsigned char[]>(chunkRows * rowBytes);
    if (std::fflush(out) != 0) return false;
    for (size_t y = 0; y < static_cast<size_t>(height);) {
        const size_t rows = std::min(chunkRows, static_cast<size_t>(height) - y);
        for (size_t i = 0; i < rows; ++i)
            PackRow(row(static_cast<int>(y + i)), static_cast<size_t>(width), chunk.get() + i * rowBytes);
        if (std::fwrite(chunk.get(), 1, rows * rowBytes, out) != rows * rowBytes) return false;
        y += rows;
    }
    return std::fflush(out) == 0;
}

}  // namespace kelvo
