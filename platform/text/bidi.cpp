// FriBidi resolves the levels; fribidi_reorder_line is asked for no
// reordering, only for the line rules (L1) it applies to the levels, since
// the runs are put in order after shaping, glyph by glyph.
#include "text/bidi.h"

#include <fribidi.h>

#include <limits>

namespace platform::text {

std::vector<uint8_t> EmbeddingLevels(std::u32string_view line) {
    std::vector<uint8_t> levels(line.size(), 0);
    if (line.empty() || line.size() > static_cast<size_t>(std::numeric_limits<FriBidiStrIndex>::max()))
        return levels;
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
    const auto* text = reinterpret_cast<const FriBidiChar*>(line.data());

    std::vector<FriBidiCharType> types(line.size());
    fribidi_get_bidi_types(text, length, types.data());
    // Without a character of a right-to-left class (or an explicit
    // embedding, override or isolate) every level is 0.
    bool anyRightToLeft = false;
    for (const FriBidiCharType type : types)
        if (FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type))
            anyRightToLeft = true;
    if (!anyRightToLeft) return levels;

    std::vector<FriBidiBracketType> brackets(line.size());
    fribidi_get_bracket_types(text, length, types.data(), brackets.data());
    std::vector<FriBidiLevel> resolved(line.size());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, resolved.data()) == 0)
        return levels;
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), length, 0, direction, resolved.data(), nullptr,
                             nullptr) == 0)
        return levels;
    for (size_t i = 0; i < line.size(); ++i) levels[i] = static_cast<uint8_t>(resolved[i]);
    return levels;
}

}  // namespace platform::text
