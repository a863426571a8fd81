// Where the one text face of the system lives on disk: DejaVu Sans, the same
// face for every display and every text.
#pragma once

#include <optional>
#include <string>

namespace platform::text {

inline constexpr const char* kFontFamily = "DejaVu Sans";
inline constexpr const char* kFontFallbackPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The file of DejaVu Sans: asked of fontconfig by family name, else the path
// Debian's fonts-dejavu-core installs. Empty, with the reason in *error, when
// neither has it.
std::optional<std::string> FindFontFile(std::string* error);

}  // namespace platform::text
