// GifWriter appends blocks to one byte vector; the free functions hold the two
// encodings below the block level, code packing and sub-block framing, so that
// tests can check them on their own.
#include "support/gif_writer.h"

#include <algorithm>
#include <stdexcept>

namespace kelvo::test {
namespace {

// The descriptors store a depth less one in three bits, so 8 is the largest that fits.
void CheckDepth(int bits) {
    if (bits < 1 || bits > 8) throw std::invalid_argument("colour depth must be 1 to 8");
}

}  // namespace

uint8_t ScreenFlags(bool globalMap, int colorResolution, int bitsPerPixel) {
    CheckDepth(colorResolution);
    CheckDepth(bitsPerPixel);
    // Bit 7 marks the map, bits 4 to 6 hold the resolution, bits 0 to 2 the depth, and bit 3 stays
    // 0. A global map of 4 entries at resolution 8 gives 0x80 | 0x70 | 0x01 = 0xF1.
    return static_cast<uint8_t>((globalMap ? 0x80 : 0) | (colorResolution - 1) << 4 | (bitsPerPixel - 1));
}

uint8_t ImageFlags(bool localMap, bool interlaced, int bitsPerPixel) {
    CheckDepth(bitsPerPixel);
    // An interlaced image with a local map of 8 entries gives 0x80 | 0x40 | 0x02 = 0xC2.
    return static_cast<uint8_t>((localMap ? 0x80 : 0) | (interlaced ? 0x40 : 0) | (bitsPerPixel - 1));
}

// Only an exact power matches: 16 entries give 4, while 0, 1 or 3 fall through to the throw.
int MapBits(size_t entries) {
    for (int bits = 1; bits <= 8; ++bits)
        if (entries == size_t{1} << bits) return bits;
    throw std::invalid_argument("a colour map has 2, 4, ... or 256 entries");
}

// Codes enter above the bits still waiting and leave as whole bytes from the bottom. {4, 3}, {1,
// 3}, {6, 3} collect to 0x18C in 9 bits, so 0x8C goes out and one bit stays; {1, 3} and {5, 4}
// fill it up to 0x53, and no padded byte follows.
std::vector<uint8_t> PackCodes(std::span<const Code> codes) {
    std::vector<uint8_t> bytes;
    uint32_t pending = 0;
    int pendingBits = 0;
    for (const Code& code : codes) {
        if (code.bits < 1 || code.bits > 16) throw std::invalid_argument("code width must be 1 to 16");
        // The mask stops a value wider than its code from spilling into the next one. At most 7
        // bits wait here, so with a 16-bit code 23 are in use and the 32-bit accumulator cannot
        // overflow.
        pending |= (uint32_t{code.value} & ((1u << code.bits) - 1)) << pendingBits;
        pendingBits += code.bits;
        for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8) bytes.push_back(static_cast<uint8_t>(pending));
    }
    if (pendingBits > 0) bytes.push_back(static_cast<uint8_t>(pending));
    return bytes;
}

std::vector<uint8_t> SubBlocks(std::span<const uint8_t> data, int blockSize) {
    if (blockSize < 1 || blockSize > 255) throw std::invalid_argument("sub-block size must be 1 to 255");
    std::vector<uint8_t> framed;
    // One count byte is added for each sub-block, the 1 allowing for a short last one: 300 bytes
    // at 255 split into 255 and 45 and take 302.
    framed.reserve(data.size() + data.size() / static_cast<size_t>(blockSize) + 1);
    // Empty data yields no sub-block, since a count of 0 would read as the terminator that
    // CodeStream adds itself.
    while (!data.empty()) {
        const size_t count = std::min(data.size(), static_cast<size_t>(blockSize));
        framed.push_back(static_cast<uint8_t>(count));
        framed.insert(framed.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
        data = data.subspan(count);
    }
    return framed;
}

GifWriter& GifWriter::Signature(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

GifWriter& GifWriter::Screen(const ScreenDescriptor& screen) {
    Word(screen.width);
    Word(screen.height);
    bytes_.push_back(screen.flags);
    bytes_.push_back(screen.background);
    bytes_.push_back(screen.terminator);
    return *this;
}

GifWriter& GifWriter::ColorMap(std::span<const Rgb> entries) {
    for (const Rgb& entry : entries) {
        bytes_.push_back(entry.red);
        bytes_.push_back(entry.green);
        bytes_.push_back(entry.blue);
    }
    return *this;
}

GifWriter& GifWriter::Header(uint16_t width, uint16_t height, std::span<const Rgb> globalMap, uint8_t background) {
    const bool hasMap = !globalMap.empty();
    Signature();
    // ScreenFlags rejects a depth of 0, so a file without a map passes 1, which is stored as 0.
    // Unlike a bare ColorMap call, this path refuses a map whose size is no power of two, because
    // MapBits throws.
    Screen({width, height, ScreenFlags(hasMap, 8, hasMap ? MapBits(globalMap.size()) : 1), background, 0});
    return ColorMap(globalMap);
}

GifWriter& GifWriter::Image(const ImageDescriptor& image) {
    bytes_.push_back(0x2C);
    Word(image.left);
    Word(image.top);
    Word(image.width);
    Word(image.height);
    bytes_.push_back(image.flags);
    return *this;
}

GifWriter& GifWriter::CodeStream(uint8_t codeSize, std::span<const Code> codes, int blockSize) {
    bytes_.push_back(codeSize);
    const std::vector<uint8_t> framed = SubBlocks(PackCodes(codes), blockSize);
    bytes_.insert(bytes_.end(), framed.begin(), framed.end());
    // Written even when there are no codes, so an empty stream is just the code size and this 0.
    bytes_.push_back(0);
    return *this;
}

GifWriter& GifWriter::CodeStream(uint8_t codeSize, std::initializer_list<Code> codes, int blockSize) {
    // The span only points into the list's array, which lives until the caller's full expression
    // ends, so nothing needs copying.
    return CodeStream(codeSize, std::span<const Code>(codes.begin(), codes.size()), blockSize);
}

GifWriter& GifWriter::Pixels(uint8_t codeSize, std::span<const uint8_t> indices, const LzwOptions& options,
                             int blockSize) {
    // The encoding is complete before CodeStream appends anything, so a code size or index that
    // LzwEncode rejects throws with bytes_ unchanged.
    return CodeStream(codeSize, LzwEncode(codeSize, indices, options), blockSize);
}

GifWriter& GifWriter::Extension(uint8_t function, const std::vector<std::vector<uint8_t>>& blocks) {
    bytes_.push_back(0x21);
    bytes_.push_back(function);
    for (const std::vector<uint8_t>& block : blocks) {
        // A count of 0 would end the extension early, and one above 255 does not fit the count
        // byte. Blocks before the refused one have already been appended when this throws.
        if (block.empty() || block.size() > 255) throw std::invalid_argument("an extension sub-block holds 1 to 255 bytes");
        bytes_.push_back(static_cast<uint8_t>(block.size()));
        bytes_.insert(bytes_.end(), block.begin(), block.end());
    }
    bytes_.push_back(0);
    return *this;
}

GifWriter& GifWriter::Trailer() {
    bytes_.push_back(0x3B);
    return *this;
}

GifWriter& GifWriter::Raw(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

GifWriter& GifWriter::Raw(std::initializer_list<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> GifWriter::Truncated(size_t length) const {
    // The min keeps the end iterator inside the vector: asking for 10 bytes of 6 returns the 6.
    return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(length, bytes_.size()))};
}

bool GifWriter::Save(const std::string& path) const { return SaveBytes(path, bytes_); }

// GIF stores words low byte first, so 320 (0x0140) is appended as 0x40, 0x01.
void GifWriter::Word(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace kelvo::test
