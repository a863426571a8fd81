// Positions are whole pels: each glyph's advance (its own, with what the
// font's positioning adds, rounded) moves the pen, and its offset is rounded
// where it is drawn. So a line's width is the sum of its glyphs' advances, as
// it was before text was shaped.
#include "text/shaper.h"

#include <hb.h>

#include <limits>

#include "text/bidi.h"
#include "text/runs.h"
#include "text/utf8.h"

namespace platform::text {
namespace {

// The characters of a line, and where each starts in its bytes.
struct Decoded32 {
    // Both have one entry per character and share an index.
    std::u32string characters;
    std::vector<size_t> offsets;
};

Decoded32 DecodeLine(std::string_view utf8) {
    Decoded32 line;
    // Each character takes at least one byte, so the byte count is enough room for both.
    line.characters.reserve(utf8.size());
    line.offsets.reserve(utf8.size());
    for (size_t offset = 0; offset < utf8.size();) {
        const Decoded decoded = DecodeAt(utf8, offset);
        line.characters.push_back(decoded.codePoint);
        line.offsets.push_back(offset);
        offset += decoded.length;
    }
    return line;
}

// Rounds 26.6 fixed point to whole pels, halves upwards: 96 (1.5) gives 2 and -96 gives -1.
int32_t Pels(hb_position_t value26_6) { return (value26_6 + 32) >> 6; }

// The value 0 switches each feature off over the whole buffer; features not named here keep their
// defaults.
const hb_feature_t kLettersApart[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

}  // namespace

void LineShaper::BufferDeleter::operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }

// Only a reference to the set is kept, so the set must outlive the shaper.
LineShaper::LineShaper(FaceSet& faces) : faces_(faces), buffer_(hb_buffer_create()) {}

LineShaper::~LineShaper() = default;

// Works in two passes: the first settles a face and a code point for each character in logical
// order, the second shapes the runs in visual order and moves one pen across them. Empty text
// gives no glyphs and width 0.
ShapedLine LineShaper::Shape(std::string_view utf8) {
    FaceSet& faces = faces_;
    hb_buffer_t* const buffer = buffer_.get();
    ShapedLine shaped;
    // HarfBuzz counts characters in int; no text the platform draws comes near.
    if (utf8.empty() || utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return shaped;
    const Decoded32 line = DecodeLine(utf8);
    const size_t count = line.characters.size();

    // What each character is shaped as, and in which face.
    std::u32string shapedAs(count, 0);
    std::vector<FaceIndex> faceOf(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const char32_t c = line.characters[i];
        // faceOf[i - 1] may itself be inherited, so a letter followed by several marks stays in
        // one face. A mark that face lacks goes on to Choose like any other character.
        if (i > 0 && (IsDefaultIgnorable(c) || (IsCombiningMark(c) && faces.Covers(faceOf[i - 1], c)))) {
            faceOf[i] = faceOf[i - 1];
            shapedAs[i] = c;
            continue;
        }
        // With no character before it to follow, it stays in face 0 without a search.
        if (i == 0 && IsDefaultIgnorable(c)) {
            shapedAs[i] = c;
            continue;
        }
        const FaceChoice choice = faces.Choose(c);
        faceOf[i] = choice.face;
        // The choice may name a different code point from c, so it is kept apart from the original
        // characters, which still decide levels and scripts.
        shapedAs[i] = choice.codePoint;
    }

    const std::vector<Run> runs = SplitRuns(line.characters, faceOf, EmbeddingLevels(line.characters));
    static_assert(sizeof(hb_codepoint_t) == sizeof(char32_t));
    const auto* text = reinterpret_cast<const hb_codepoint_t*>(shapedAs.data());
    int32_t pen = 0;
    for (const size_t r : VisualOrder(runs)) {
        const Run& run = runs[r];
        hb_font_t* font = faces.Shaper(run.face);
        // A run whose face has no HarfBuzz font adds neither glyphs nor width.
        if (font == nullptr) continue;
        hb_buffer_clear_contents(buffer);
        // The whole line is passed with the run's range, so HarfBuzz sees the neighbouring
        // characters as context and numbers clusters from the start of the line.
        hb_buffer_add_codepoints(buffer, text, static_cast<int>(count), static_cast<unsigned>(run.start),
                                 static_cast<int>(run.end - run.start));
        // HarfBuzz returns right-to-left glyphs already in left-to-right visual order, so the pen
        // moves rightwards for both directions.
        hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>((run.start == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                                                         (run.end == count ? HB_BUFFER_FLAG_EOT : 0)));
        const bool apart = DrawsLettersApart(run.script);
        hb_shape(font, buffer, apart ? kLettersApart : nullptr, apart ? static_cast<unsigned>(std::size(kLettersApart)) : 0u);

        unsigned glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        for (unsigned g = 0; g < glyphCount; ++g) {
            PlacedGlyph placed;
            placed.face = run.face;
            // After shaping, codepoint holds a glyph index, no longer a character.
            placed.index = infos[g].codepoint;
            placed.x = pen;
            placed.dx = Pels(positions[g].x_offset);
            placed.dy = Pels(positions[g].y_offset);
            // Each advance is rounded by itself: three glyphs of 474/64 (about 7.4) take 21 pels,
            // not 22.
            placed.advance = Pels(positions[g].x_advance);
            // Turns the character index into a byte offset: for characters starting at bytes 0, 1
            // and 3, index 2 gives 3. An index out of range gives the text's length, which no
            // mnemonic in Draw can match.
            placed.cluster = infos[g].cluster < count ? line.offsets[infos[g].cluster] : utf8.size();
            pen += placed.advance;
            shaped.glyphs.push_back(placed);
        }
    }
    shaped.width = pen;
    return shaped;
}

}  // namespace platform::text
