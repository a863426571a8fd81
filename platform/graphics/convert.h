// Conversion of bitmap lines in the API's formats into 32-bit pels: 8-bit
// colour indices through a table of 256 RGB entries (stored blue, green,
// red), and 24-bit pels stored blue, green, red.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/types.h"

namespace platform::graphics {

using PelTable = std::array<uint32_t, 256>;

constexpr uint32_t PelFromRgb(const RGB& rgb) {
    return (uint32_t{rgb.bRed} << 16) | (uint32_t{rgb.bGreen} << 8) | rgb.bBlue;
}

PelTable MakePelTable(std::span<const RGB, 256> entries);

// Bytes of one stored line of `width` pels: lines are padded to 4 bytes.
constexpr size_t LineStride(size_t width, size_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Converts out.size() pels; `in` holds at least as many (one byte, or three
// bytes, per pel).
void ConvertIndexedLine(std::span<const uint8_t> in, const PelTable& table, std::span<uint32_t> out);
void ConvertBgrLine(std::span<const uint8_t> in, std::span<uint32_t> out);

// The reverse of ConvertBgrLine: out holds three bytes per pel of `in`.
void StoreBgrLine(std::span<const uint32_t> in, std::span<uint8_t> out);

}  // namespace platform::graphics
