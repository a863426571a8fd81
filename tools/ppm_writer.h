// Binary PPM (P6, maxval 255) from 32-bit pels 0x??RRGGBB, written straight
// from wherever the pels are: rows are packed three bytes a pel into one
// chunk of about a megabyte at a time, and each chunk goes out in one write.
// kelvo-decode and the benchmark's rival programs write through it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace kelvo {

// The `width` pels of `in` as 3 * width bytes R, G, B at `out`.
void PackRow(const uint32_t* in, size_t width, unsigned char* out);

// row(y) gives the `width` pels of row y, counted from the top. False when a
// write fails.
bool WritePpm(std::FILE* out, int width, int height, const std::function<const uint32_t*(int y)>& row);

// The same from pels in place: `topRow` is the first pel of the top row, the
// next row down starts `rowStep` pels further on (negative for pels stored
// bottom row first).
bool WritePpm(std::FILE* out, int width, int height, const uint32_t* topRow, std::ptrdiff_t rowStep);

}  // namespace kelvo
