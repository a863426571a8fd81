// Generated raster data for the differential tests of the LZW decoder: the
// code-size byte, sub-blocks and their terminator of one image, valid or not.
// Kinds: streams of real pictures from the test encoder (with and without the
// leading clear code and the ending code, a full table kept, sub-blocks of
// every size and counts of 0 among them), streams of random codes around the
// next free slot (codes of entries that do not exist yet, far beyond them,
// chains through entries left by earlier images), damaged and truncated
// streams, and wrong code sizes. Each image also gets a size, 0 pels wide
// and more data than pels included.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvo::test {

struct LzwImage {
    int width = 0;  // the image's own width, before it is raised to a multiple of 8
    int height = 0;
    std::vector<uint8_t> raster;
};

// The same seed gives the same images on every machine.
class LzwStreamGenerator {
public:
    explicit LzwStreamGenerator(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}

    LzwImage Next();

    uint64_t Random();
    int Below(int n) { return static_cast<int>(Random() % static_cast<uint64_t>(n)); }

private:
    std::vector<uint8_t> Pels(int codeSize, int count);
    std::vector<uint8_t> Valid(int codeSize, int pelCount);
    std::vector<uint8_t> RandomCodes(int codeSize);
    std::vector<uint8_t> SubBlocks(int codeSize, const std::vector<uint8_t>& packed);

    uint64_t state_;
};

}  // namespace kelvo::test
