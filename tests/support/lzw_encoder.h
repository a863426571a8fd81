// A GIF LZW encoder for test fixtures. It yields codes with their widths rather
// than bytes, so that a test can inspect or alter the stream before GifWriter
// packs it; widths grow exactly when a decoder's table reaches the next power
// of two.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelvo::test {

struct Code {
    uint16_t value = 0;
    int bits = 0;

    friend bool operator==(const Code&, const Code&) = default;
};

struct LzwOptions {
    bool clearFirst = true;     // lead the stream with a clear code
    bool clearWhenFull = true;  // false: keep coding with the full 4096-entry table
    bool endCode = true;        // close the stream with the ending code
};

// Encodes colour indices, each below 2^codeSize (codeSize 1 to 11). Throws
// std::invalid_argument for a code size or an index out of range.
std::vector<Code> LzwEncode(int codeSize, std::span<const uint8_t> indices, const LzwOptions& options = {});

}  // namespace kelvo::test
