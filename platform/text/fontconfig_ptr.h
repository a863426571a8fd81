// Owning pointers for fontconfig's objects, and the questions the text
// layer asks of fontconfig in common.
#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform::text {

struct FcConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

// The process's one fontconfig configuration, loaded on the first call (from
// any thread) and kept; null when fontconfig cannot load one.
FcConfig* SharedFontConfig();

// Fills a fontconfig pattern that asks for the regular DejaVu Sans, with the
// configuration's and the default substitutions made, ready for matching.
void DescribeFontFace(FcConfig* config, FcPattern* pattern);

}  // namespace platform::text
