/*
 * Turns a seed into LZW raster data for one image after another. Next draws a size, a code size
 * and a kind of stream. Valid sends made-up pels through LzwEncode, while RandomCodes makes its
 * codes directly; both then pass through PackCodes and SubBlocks, and Next may damage or cut the
 * result. Every draw advances the one state_, so an added or removed draw changes all that a seed
 * yields after it.
 */
#include "support/lzw_streams.h"

#include <algorithm>

#include "support/gif_writer.h"
#include "support/lzw_encoder.h"

namespace kelvo::test {

uint64_t LzwStreamGenerator::Random() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
}

// Pels that repeat in runs and patterns, so that strings get long, mixed with
// noise, so that they stay short elsewhere.
std::vector<uint8_t> LzwStreamGenerator::Pels(int codeSize, int count) {
    const int colours = std::min(1 << codeSize, 256);
    // The inner product may be 0, and the 1 added to it keeps the argument of Below above 0, where
    // the modulo would divide by zero. With codeSize 2 the palette has 1 to 4 pels.
    const int palette = 1 + Below(std::min(colours, 1 + Below(16) * Below(17)));
    std::vector<uint8_t> pels;
    pels.reserve(static_cast<size_t>(count));
    while (static_cast<int>(pels.size()) < count) {
        const int run = 1 + Below(Below(4) == 0 ? 200 : 6);
        const uint8_t pel = static_cast<uint8_t>(Below(palette));
        for (int i = 0; i < run && static_cast<int>(pels.size()) < count; ++i)
            pels.push_back(Below(8) == 0 ? static_cast<uint8_t>(Below(palette)) : pel);
    }
    return pels;
}

std::vector<uint8_t> LzwStreamGenerator::SubBlocks(int codeSize, const std::vector<uint8_t>& packed) {
    std::vector<uint8_t> out{static_cast<uint8_t>(codeSize)};
    // A third of the streams get sub-blocks of at most 1 to 8 bytes, which makes codes straddle
    // the counts often. No length exceeds 255, so it fits the count byte.
    const int most = Below(3) == 0 ? 1 + Below(8) : 255;
    for (size_t i = 0; i < packed.size();) {
        if (Below(40) == 0) out.push_back(0);  // a count of 0 inside the data
        const size_t n = std::min(packed.size() - i, static_cast<size_t>(1 + Below(most)));
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n));
        i += n;
    }
    out.push_back(0);
    return out;
}

std::vector<uint8_t> LzwStreamGenerator::Valid(int codeSize, int pelCount) {
    LzwOptions options;
    options.clearFirst = Below(4) != 0;
    options.clearWhenFull = Below(3) != 0;
    options.endCode = Below(8) != 0;
    const std::vector<uint8_t> pels = Pels(codeSize, pelCount);
    return SubBlocks(codeSize, PackCodes(LzwEncode(codeSize, pels, options)));
}

// Random codes at the widths a decoder reads them with, most near the next
// free slot, some far beyond it, with clear codes and an ending code here and
// there.
std::vector<uint8_t> LzwStreamGenerator::RandomCodes(int codeSize) {
    const int clear = 1 << codeSize;
    int width = codeSize + 1;
    int slot = clear + 2;
    bool afterClear = true;
    std::vector<Code> codes;
    const int count = 1 + Below(Below(4) == 0 ? 5000 : 300);
    for (int i = 0; i < count; ++i) {
        int code;
        const int pick = Below(100);
        if (pick < 2)
            code = clear;
        else if (pick < 3)
            code = clear + 1;
        else if (pick < 50)
            code = std::max(0, slot - 1 - Below(std::max(1, slot / 4)));
        else if (pick < 70)
            code = slot + Below(3);
        else if (pick < 85)
            code = Below(1 << width);
        else
            code = Below(clear);
        // A code past the slot can outgrow the width: slot 7 plus 2 is 9, which at 3 bits becomes
        // 1. The tests below use this masked value, not the pick, because other picks can also hit
        // the special codes: with codeSize 2 and slot 6, slot - 1 is the ending code 5.
        code &= (1 << width) - 1;
        codes.push_back({static_cast<uint16_t>(code), width});
        if (code == clear) {
            width = codeSize + 1;
            slot = clear + 2;
            afterClear = true;
        } else if (code == clear + 1) {
            if (Below(2) == 0) break;
        } else if (afterClear) {
            afterClear = false;
        } else {
            // The first code after a clear adds no entry, each later one does. With codeSize 2 the
            // slot goes from 6 to 7 to 8, and at 8 the width grows from 3 to 4. At 12 bits both
            // stop, the slot at 4096.
            if (slot < (1 << width)) ++slot;
            if (slot >= (1 << width) && width < 12) ++width;
        }
    }
    return SubBlocks(codeSize, PackCodes(codes));
}

LzwImage LzwStreamGenerator::Next() {
    LzwImage image;
    image.width = Below(6) == 0 ? 0 : 1 + Below(Below(3) == 0 ? 300 : 24);
    image.height = Below(10) == 0 ? 0 : 1 + Below(12);
    const int codeSize = 2 + Below(8);
    // Half, all or one and a half times the image's pels, plus up to 3: a 10 by 4 image gets 20,
    // 40 or 60 before the extra. A side of 0 still gives at least one pel.
    const int pelCount = std::max(1, image.width * std::max(1, image.height) * (1 + Below(3)) / 2 + Below(4));
    switch (Below(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
        image.raster = Valid(codeSize, pelCount);
        break;
    case 4:
    case 5:
        image.raster = RandomCodes(codeSize);
        break;
    case 6:
    case 7: {  // damaged
        image.raster = Below(2) == 0 ? Valid(codeSize, pelCount) : RandomCodes(codeSize);
        const int flips = 1 + Below(4);
        for (int i = 0; i < flips && image.raster.size() > 1; ++i) {
            // Starts at 1 to leave the code-size byte alone, so the damage falls on counts, data
            // or the terminator.
            const size_t at = 1 + static_cast<size_t>(Below(static_cast<int>(image.raster.size()) - 1));
            if (Below(2) == 0)
                image.raster[at] ^= static_cast<uint8_t>(1u << Below(8));
            else
                image.raster[at] = static_cast<uint8_t>(Random());
        }
        break;
    }
    case 8:  // truncated, at any byte
        image.raster = Below(2) == 0 ? Valid(codeSize, pelCount) : RandomCodes(codeSize);
        image.raster.resize(static_cast<size_t>(Below(static_cast<int>(image.raster.size()) + 1)));
        break;
    default:  // a code size out of range, or one byte of garbage after a good one
        image.raster = Valid(codeSize, pelCount);
        // 1 and 10 lie just outside the 2 to 9 drawn above. The codes stay packed for the old
        // size.
        image.raster[0] = static_cast<uint8_t>(Below(3) == 0 ? Below(256) : (Below(2) == 0 ? 1 : 10));
        break;
    }
    return image;
}

}  // namespace kelvo::test
