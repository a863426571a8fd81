// Pel rectangles and points of the pure drawing layer. A rectangle includes
// its lower-left corner and excludes its upper-right one, as RECTL does, so
// (10,130)-(114,180) is 104 x 50 pels; one with no pels is empty.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/types.h"

namespace platform::graphics {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;

    constexpr bool IsEmpty() const { return left >= right || bottom >= top; }
    constexpr int64_t Width() const { return IsEmpty() ? 0 : int64_t{right} - left; }
    constexpr int64_t Height() const { return IsEmpty() ? 0 : int64_t{top} - bottom; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect Intersect(const Rect& a, const Rect& b) {
    const Rect r{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
                 std::min(a.top, b.top)};
    return r.IsEmpty() ? Rect{} : r;
}

// The smallest rectangle holding both; an empty one adds nothing.
constexpr Rect Union(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? Rect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
            std::max(a.top, b.top)};
}

// Moves a rectangle by (dx, dy), saturating at the int32 range so that a
// far-off rectangle stays far off instead of wrapping round.
constexpr Rect Offset(const Rect& r, int32_t dx, int32_t dy) {
    auto move = [](int32_t v, int32_t d) {
        const int64_t moved = int64_t{v} + d;
        return static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
    };
    return {move(r.left, dx), move(r.bottom, dy), move(r.right, dx), move(r.top, dy)};
}

constexpr Rect FromRectl(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }
constexpr RECTL ToRectl(const Rect& r) { return {r.left, r.bottom, r.right, r.top}; }

}  // namespace platform::graphics
