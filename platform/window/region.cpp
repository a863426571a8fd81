// Rectangle subtraction: the band above the hole, the band below it, and the
// two pieces left and right of it between them.
#include "window/region.h"

#include <algorithm>

namespace platform::window {

std::vector<graphics::Rect> Subtract(const std::vector<graphics::Rect>& from, const graphics::Rect& hole) {
    std::vector<graphics::Rect> left;
    left.reserve(from.size());
    for (const graphics::Rect& r : from) {
        if (r.IsEmpty()) continue;
        const graphics::Rect cut = graphics::Intersect(r, hole);
        if (cut.IsEmpty()) {
            left.push_back(r);
            continue;
        }
        const auto add = [&](const graphics::Rect& piece) {
            if (!piece.IsEmpty()) left.push_back(piece);
        };
        add({r.left, cut.top, r.right, r.top});
        add({r.left, r.bottom, r.right, cut.bottom});
        add({r.left, cut.bottom, cut.left, cut.top});
        add({cut.right, cut.bottom, r.right, cut.top});
    }
    return left;
}

}  // namespace platform::window
