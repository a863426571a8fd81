// Finds DejaVu Sans through fontconfig. fontconfig always answers with some
// font, so its answer counts only when the family really is DejaVu Sans;
// drawing must give the same pels everywhere, and another face would not.
#include "text/font_file.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string_view>

#include "common/no_destructor.h"
#include "text/fontconfig_ptr.h"

namespace platform::text {
namespace {

// AskFontconfig has DescribeFontFace fill a pattern and matches it against the shared
// configuration, and FindFontFile tries the fixed path when that yields nothing. A failed load, a
// failed match and a wrong family all end in the same empty optional, so the one error text is
// written by FindFontFile, after both ways have failed.
std::optional<std::string> AskFontconfig() {
    FcConfig* config = SharedFontConfig();
    if (config == nullptr) return std::nullopt;
    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    DescribeFontFace(config, pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    // Both strings belong to the matched pattern, so the path is copied into a std::string before
    // `match` frees it on return.
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(family)) != kFontFamily) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(file));
}

}  // namespace

FcConfig* SharedFontConfig() {
    // A load that failed is kept as null and not tried again. Callers borrow the pointer and must
    // not destroy it.
    static NoDestructor<FcConfigPtr> config(FcInitLoadConfigAndFonts());
    return config->get();
}

void DescribeFontFace(FcConfig* config, FcPattern* pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFontFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    // The configuration's rules must see the pattern before the defaults fill whatever is still
    // unset; FcFontMatch expects both steps done.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
}

std::optional<std::string> FindFontFile(std::string* error) {
    if (auto file = AskFontconfig()) return file;
    // With an error code the check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(kFontFallbackPath, ignored)) return std::string(kFontFallbackPath);
    if (error != nullptr)
        *error = std::string("the font \"") + kFontFamily + "\" is not installed (fontconfig does not know it and " +
                 kFontFallbackPath + " is missing; Debian package fonts-dejavu-core)";
    return std::nullopt;
}

}  // namespace platform::text
