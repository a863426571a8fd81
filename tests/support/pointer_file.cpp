/*
 * Builds the resource in one zero-filled buffer: the header fields are stored first, low byte
 * first, then each pel sets its bits in the two masks. Fields not written, the colour entries
 * among them, stay 0.
 */
#include "support/pointer_file.h"

namespace kelvo::test {
namespace {

constexpr size_t kBitsOffset = 32;  // header 14, bitmap header 12, two colours 6

void Put16(std::vector<uint8_t>& bytes, size_t at, size_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, size_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, (value >> 16) & 0xFFFF);
}

}  // namespace

std::vector<uint8_t> PointerFile(int width, int height, const std::function<PointerPel(int x, int y)>& pel) {
    const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Rounds a row up to whole 32-bit units: 32 pels take 4 bytes, 33 take 8.
    const size_t stride = (w + 31) / 32 * 4;
    std::vector<uint8_t> bytes(kBitsOffset + 2 * h * stride, 0);
    bytes[0] = 'I';
    bytes[1] = 'C';
    Put32(bytes, 2, bytes.size());
    Put32(bytes, 10, kBitsOffset);
    Put32(bytes, 14, 12);
    Put16(bytes, 18, w);
    Put16(bytes, 20, 2 * h);
    Put16(bytes, 22, 1);
    Put16(bytes, 24, 1);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const PointerPel bits = pel(static_cast<int>(x), static_cast<int>(y));
            // Pel 10 is bit 0x20 of byte 1. The AND mask's rows start h rows after the XOR mask's.
            const auto bit = static_cast<uint8_t>(0x80u >> (x % 8));
            if (bits.xorBit) bytes[kBitsOffset + y * stride + x / 8] |= bit;
            if (bits.andBit) bytes[kBitsOffset + (h + y) * stride + x / 8] |= bit;
        }
    return bytes;
}

}  // namespace kelvo::test
