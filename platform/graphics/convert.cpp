// Line conversions into and out of 32-bit pels. They run once per decoded
// line, so they are plain indexed loops over precomputed values with the
// bounds checked once per line, not per pel.
#include "graphics/convert.h"

#include <cassert>

namespace platform::graphics {

PelTable MakePelTable(std::span<const RGB, 256> entries) {
    PelTable table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = PelFromRgb(entries[i]);
    return table;
}

void ConvertIndexedLine(std::span<const uint8_t> in, const PelTable& table, std::span<uint32_t> out) {
    assert(in.size() >= out.size());
    const uint8_t* src = in.data();
    const uint32_t* lookup = table.data();
    uint32_t* dst = out.data();
    const size_t count = out.size();
    for (size_t i = 0; i < count; ++i) dst[i] = lookup[src[i]];
}

void ConvertBgrLine(std::span<const uint8_t> in, std::span<uint32_t> out) {
    assert(in.size() / 3 >= out.size());
    const uint8_t* src = in.data();
    uint32_t* dst = out.data();
    const size_t count = out.size();
    for (size_t i = 0; i < count; ++i, src += 3)
        dst[i] = (uint32_t{src[2]} << 16) | (uint32_t{src[1]} << 8) | src[0];
}

void StoreBgrLine(std::span<const uint32_t> in, std::span<uint8_t> out) {
    assert(out.size() / 3 >= in.size());
    uint8_t* dst = out.data();
    for (const uint32_t pel : in) {
        *dst++ = static_cast<uint8_t>(pel);
        *dst++ = static_cast<uint8_t>(pel >> 8);
        *dst++ = static_cast<uint8_t>(pel >> 16);
    }
}

}  // namespace platform::graphics
