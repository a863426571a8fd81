// The faces of one pixel size: DejaVu Sans (face 0) and, opened as they are
// first needed, the fonts the system chooses for characters it lacks; for
// each face its HarfBuzz font, and the coverage bitmaps of the glyphs drawn
// so far. Not thread-safe: its Font calls it under one lock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/fallback.h"

namespace platform::text {

struct Glyph {
    int left = 0;     // from the pen to the bitmap's first column
    int top = 0;      // from the baseline up to the bitmap's top edge
    int width = 0;
    int rows = 0;
    int advance = 0;  // whole pels
    std::vector<uint8_t> coverage;  // rows top first, width bytes each
};

using FaceIndex = uint16_t;

// A length in FreeType's 26.6 fixed point, rounded to whole pels.
inline int RoundedPels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }

// The face that draws a character, and the character it is shaped as there:
// itself, or U+FFFD in DejaVu Sans when no installed font has it.
struct FaceChoice {
    FaceIndex face = 0;
    char32_t codePoint = 0;
};

class FaceSet {
public:
    // DejaVu Sans from `path` at this size; empty, with the reason in *error,
    // when FreeType cannot use it.
    static std::unique_ptr<FaceSet> Open(const std::string& path, int pixelSize, std::string* error);

    // Only Open makes a set.
    class Key {
        friend class FaceSet;
        Key() = default;
    };
    explicit FaceSet(Key);
    ~FaceSet();
    FaceSet(const FaceSet&) = delete;
    FaceSet& operator=(const FaceSet&) = delete;

    FT_Face Primary() const;
    const FontFile& FileOf(FaceIndex face) const;

    // DejaVu Sans when it has the character, else the font the system would
    // choose for it, else DejaVu's replacement mark.
    FaceChoice Choose(char32_t codePoint);
    bool Covers(FaceIndex face, char32_t codePoint) const;

    // The HarfBuzz font of an open face; its advances are the glyphs' own,
    // in whole pels, so text in one face keeps the widths FreeType gives each
    // glyph.
    hb_font_t* Shaper(FaceIndex face) const;

    // Never fails: a glyph FreeType refuses comes back empty, of no advance.
    // The reference holds until the next call.
    const Glyph& GlyphOf(FaceIndex face, uint32_t index);

private:
    struct Opened;
    FT_Face Face(FaceIndex face) const;
    // Adds the face in `file` at this set's size (null when FreeType cannot
    // use it, so it is tried once); its index, or none when the set is full.
    std::optional<FaceIndex> Fallback(const FontFile& file);
    bool Add(FT_Face face, const FontFile& file);

    struct LibraryDeleter {
        void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    };
    struct FuncsDeleter {
        void operator()(hb_font_funcs_t* funcs) const { hb_font_funcs_destroy(funcs); }
    };

    // Declared first, so destroyed last: every face belongs to it.
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
    std::unique_ptr<hb_font_funcs_t, FuncsDeleter> advances_;
    std::vector<std::unique_ptr<Opened>> faces_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

}  // namespace platform::text
