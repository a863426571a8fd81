// Surfaces to PNG files: how snapshots of the headless display reach the
// disk for tests and tools.
#pragma once

#include <string>

#include "graphics/surface.h"

namespace platform::display {

// Writes the surface as an 8-bit RGB PNG, top row first (the surface keeps
// row 0 at the bottom). False, with the reason in *error, when the surface is
// malformed or the file cannot be written.
bool WritePng(const graphics::Surface& surface, const std::string& path, std::string* error);

}  // namespace platform::display
