// Size checks and the two copies the displays make, on top of the pel
// layer's blit.
#include "display/pels.h"

#include "graphics/blit.h"
#include "graphics/fill.h"

namespace platform::display {

// Both sides are bounded before they are multiplied, so the product cannot overflow. The area
// limit bites separately: 8192 by 8192 just passes, while 32767 by 2049 fails although each side
// is allowed.
bool IsSaneWindowSize(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxWindowSide && height <= kMaxWindowSide &&
           width * height <= kMaxWindowPels;
}

// Widening before the subtraction keeps extreme edges from overflowing; reversed edges give a
// negative side and are refused.
bool IsSaneWindowRect(const graphics::Rect& r) {
    return IsSaneWindowSize(int64_t{r.right} - r.left, int64_t{r.top} - r.bottom);
}

bool IsWellFormed(const graphics::Surface& surface) {
    return surface.width >= 0 && surface.height >= 0 &&
           surface.pels.size() == static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height);
}

void CopyPels(graphics::Surface& to, const graphics::Surface& from, const graphics::Rect& area, int32_t dx, int32_t dy) {
    const graphics::Rect source = graphics::Intersect(area, from.Bounds());
    if (source.IsEmpty()) return;
    graphics::Blit(to, graphics::Offset(source, dx, dy), to.Bounds(), from, {source.left, source.bottom});
}

graphics::Surface ResizedKeepingTopLeft(const graphics::Surface& old, int32_t width, int32_t height, uint32_t fill) {
    // Each pel written once: the kept ones copied, only the rest filled.
    graphics::Surface resized(width, height);
    // Rows count from the bottom, so keeping the top means shifting. Growing from 100 to 130 rows
    // puts old row 0 at row 30; shrinking to 80 gives -20 and drops the lowest 20 rows.
    const int32_t dy = height - old.height;
    CopyPels(resized, old, old.Bounds(), 0, dy);
    const graphics::Rect kept = graphics::Intersect(graphics::Offset(old.Bounds(), 0, dy), resized.Bounds());
    const graphics::Rect all = resized.Bounds();
    if (fill == 0) return resized;
    if (kept.IsEmpty()) {
        graphics::Fill(resized, all, all, fill);
        return resized;
    }
    // The kept part touches the top and left edges, so only two strips remain: the full width
    // below it, then the space to its right.
    graphics::Fill(resized, {0, 0, width, kept.bottom}, all, fill);
    graphics::Fill(resized, {kept.right, kept.bottom, width, kept.top}, all, fill);
    return resized;
}

}  // namespace platform::display
