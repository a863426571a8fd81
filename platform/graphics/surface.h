// A surface is a block of 32-bit pels 0x00RRGGBB, row 0 at the bottom. 32-bit
// bitmaps keep their pels in one, the window system draws windows into them and the
// displays present them.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <algorithm>

#include "graphics/pel_buffer.h"
#include "graphics/rect.h"

namespace platform::graphics {

struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    // width * height, row by row from the bottom, zeroed when obtained.
    PelBuffer<uint32_t> pels;

    Surface() = default;
    // The caller has bounded the size; this only allocates it.
    Surface(int32_t w, int32_t h, uint32_t pel = 0)
        : width(w), height(h), pels(static_cast<size_t>(w) * static_cast<size_t>(h)) {
        assert(w >= 0 && h >= 0);
        if (pel != 0) std::fill(pels.begin(), pels.end(), pel);
    }

    Rect Bounds() const { return {0, 0, width, height}; }
    uint32_t* Row(int32_t y) { return pels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* Row(int32_t y) const {
        return pels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
    uint32_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
    uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }
};

}  // namespace platform::graphics
