// An icon shown smaller by a whole factor: each block of factor x factor pels
// becomes one. A block that inverts anywhere inverts (so one-pel outlines
// survive), else one that is opaque anywhere is opaque in the colour of its
// first opaque pel, else it is transparent.
#pragma once

#include "window/pointer.h"

namespace platform::controls {

// factor >= 1; a partial block at the right or top edge is dropped.
window::PointerImage ScalePointer(const window::PointerImage& image, int factor);

}  // namespace platform::controls
