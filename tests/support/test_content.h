// Deterministic content for generated test files, the same on every run and
// every standard library (no std:: distributions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/gif_writer.h"

namespace kelvo::test {

// A small xorshift generator: the same sequence on every platform.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // 0 to bound - 1; bound must not be 0.
    uint32_t Below(uint32_t bound) { return Next() % bound; }

private:
    uint32_t state_;
};

// `count` indices below `colors` (1 to 256): runs of one index mixed with
// noise, so that LZW builds both long strings and many codes.
std::vector<uint8_t> TestIndices(size_t count, int colors, uint32_t seed);
// A map of 2^bits distinct colours (bits 1 to 8) spread over the RGB cube.
std::vector<Rgb> TestMap(int bits, uint32_t seed = 1);

}  // namespace kelvo::test
