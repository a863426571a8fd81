// What is on an X server's screen, and PNG files read back, as Pictures (top
// row first, 0x00RRGGBB) for comparing pels.
#pragma once

#include <optional>
#include <string>

#include "support/picture.h"

namespace kelvo::test {

// An 8-bit PNG of any colour type, alpha dropped; empty with the reason in
// *why when the file is not a PNG libpng can read.
std::optional<Picture> ReadPng(const std::string& path, std::string* why = nullptr);

// The whole root window of the server DISPLAY names, through ImageMagick's
// import; empty with the reason in *why.
std::optional<Picture> Screenshot(std::string* why = nullptr);

// The part of a picture inside (left, top) to (left + width, top + height),
// top-left origin.
Picture Crop(const Picture& picture, int left, int top, int width, int height);

}  // namespace kelvo::test
