// The reference picture of a GIF87a file: giflib decodes the images, and the
// picture is composed by KELVO's rules rather than a generic viewer's: every
// image through the global map (local maps ignored, indices past the map
// white), each line padded to a multiple of 8 pels with the background index,
// placed from the top-left, clipped to the screen, later images on top, the
// rest of the screen in the background colour. The oracle tests compare the
// decoder with it, and the benchmarks time it as giflib's decode of a file.
#pragma once

#include <optional>
#include <string>

#include "support/picture.h"

namespace kelvo::test {

// nullopt, with the reason in *why, for a file giflib cannot read or that lies
// outside the oracle's scope: not GIF87a, no global map, a screen or image side
// of 0, a place or padded width past 32767, stray bytes between blocks, no trailer.
std::optional<Picture> ComposeWithGiflib(const std::string& path, std::string* why = nullptr);

bool StartsWithGif87a(const std::string& path);

}  // namespace kelvo::test
