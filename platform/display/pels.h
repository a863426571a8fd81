// What the displays accept: window sizes with a bound, so that nothing is
// allocated without one, and surfaces whose pels match their size.
#pragma once

#include <cstdint>

#include "graphics/rect.h"
#include "graphics/surface.h"

namespace platform::display {

inline constexpr int64_t kMaxWindowSide = 32767;
inline constexpr int64_t kMaxWindowPels = int64_t{1} << 26;
// A window's pels before its first present, on every display.
inline constexpr uint32_t kUnpaintedColour = 0x00FFFFFF;

// Sides of 1 to kMaxWindowSide and no more than kMaxWindowPels pels in all.
bool IsSaneWindowSize(int64_t width, int64_t height);
bool IsSaneWindowRect(const graphics::Rect& r);
bool IsWellFormed(const graphics::Surface& surface);

// Copies the pels of `from` inside `area` to `to`, shifted by (dx, dy);
// whatever falls outside either surface is skipped. Both must be well formed.
void CopyPels(graphics::Surface& to, const graphics::Surface& from, const graphics::Rect& area, int32_t dx, int32_t dy);

// A surface of a new size with the old pels kept against the top-left
// corner, as a native window keeps them when it is resized; the rest `fill`.
graphics::Surface ResizedKeepingTopLeft(const graphics::Surface& old, int32_t width, int32_t height, uint32_t fill);

}  // namespace platform::display
