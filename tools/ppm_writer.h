// Binary PPM (P6, maxval 255), written straight from wherever the pels are:
// rows are made three bytes a pel into one chunk of a quarter of a megabyte
// at a time (small enough that a picture of a megabyte or two does not fault
// in a larger buffer than it fills, large enough that a 4000 x 3000 one takes
// no longer; from 64 KiB up its pages are all made by one system call), the
// header in front of the first, and each chunk goes out in one write. kelvo-decode and the benchmark's rival programs write through it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace kelvo {

// The `width` pels 0x??RRGGBB of `in` as 3 * width bytes R, G, B at `out`.
void PackRow(const uint32_t* in, size_t width, unsigned char* out);

// row(y, out) puts the `width` pels of row y, counted from the top, at `out`
// as 3 * width bytes R, G, B. False when a write fails.
using RgbRow = std::function<void(int y, unsigned char* out)>;
bool WritePpm(std::FILE* out, int width, int height, const RgbRow& row);

// The same from 32-bit pels 0x??RRGGBB: row(y) gives the pels of row y.
bool WritePpm(std::FILE* out, int width, int height, const std::function<const uint32_t*(int y)>& row);

// The same from 32-bit pels in place: `topRow` is the first pel of the top
// row, the next row down starts `rowStep` pels further on (negative for pels
// stored bottom row first).
bool WritePpm(std::FILE* out, int width, int height, const uint32_t* topRow, std::ptrdiff_t rowStep);

}  // namespace kelvo
