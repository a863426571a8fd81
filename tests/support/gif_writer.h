// A byte-exact GIF87a builder for test fixtures. Every block is appended in the
// order the calls are made and nothing is checked, so a test can write valid
// files as well as files that are wrong in exactly one place.
//
//   GifWriter gif;
//   gif.Header(4, 1, palette).Image({.width = 4, .height = 1})
//      .CodeStream(2, {{4, 3}, {1, 3}, {6, 3}, {1, 3}, {5, 4}}).Trailer();
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/lzw_encoder.h"

namespace kelvo::test {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    uint32_t Packed() const { return uint32_t{red} << 16 | uint32_t{green} << 8 | blue; }
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Flags byte of the logical screen descriptor; resolution and depth 1 to 8.
uint8_t ScreenFlags(bool globalMap, int colorResolution, int bitsPerPixel);
// Flags byte of an image descriptor; depth 1 to 8.
uint8_t ImageFlags(bool localMap, bool interlaced, int bitsPerPixel);
// Bits per pixel of a colour map with this many entries (a power of two, 2 to 256).
int MapBits(size_t entries);

struct ScreenDescriptor {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t flags = 0;
    uint8_t background = 0;
    uint8_t terminator = 0;  // anything but 0 makes the descriptor malformed
};

struct ImageDescriptor {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t flags = 0;
};

// Packs codes least significant bit first; the last byte is padded with zeros.
std::vector<uint8_t> PackCodes(std::span<const Code> codes);
// Splits data into sub-blocks of at most blockSize (1 to 255) bytes, each led
// by its count; no terminating count.
std::vector<uint8_t> SubBlocks(std::span<const uint8_t> data, int blockSize = 255);

class GifWriter {
public:
    GifWriter& Signature(std::string_view text = "GIF87a");
    GifWriter& Screen(const ScreenDescriptor& screen);
    GifWriter& ColorMap(std::span<const Rgb> entries);
    // Signature, screen descriptor and global map, the flags derived from the
    // map's size (an empty map means none), colour resolution 8.
    GifWriter& Header(uint16_t width, uint16_t height, std::span<const Rgb> globalMap, uint8_t background = 0);

    // The image separator and the descriptor; a local map, if any, follows by ColorMap.
    GifWriter& Image(const ImageDescriptor& image);
    // Code-size byte, the packed codes in sub-blocks and the terminating count.
    GifWriter& CodeStream(uint8_t codeSize, std::span<const Code> codes, int blockSize = 255);
    GifWriter& CodeStream(uint8_t codeSize, std::initializer_list<Code> codes, int blockSize = 255);
    // CodeStream of the LZW encoding of the indices.
    GifWriter& Pixels(uint8_t codeSize, std::span<const uint8_t> indices, const LzwOptions& options = {},
                      int blockSize = 255);

    // Introducer, function code, each block with its count, terminating count.
    GifWriter& Extension(uint8_t function, const std::vector<std::vector<uint8_t>>& blocks);
    GifWriter& Trailer();
    GifWriter& Raw(std::span<const uint8_t> bytes);
    GifWriter& Raw(std::initializer_list<uint8_t> bytes);

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // The first `length` bytes (all of them if fewer).
    std::vector<uint8_t> Truncated(size_t length) const;
    // Writes the bytes to a file; false if that fails.
    bool Save(const std::string& path) const;

private:
    void Word(uint16_t value);

    std::vector<uint8_t> bytes_;
};

}  // namespace kelvo::test
