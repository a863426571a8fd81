// Shaped text: Arabic and Devanagari drawn as HarfBuzz shapes them with the
// same fonts, mixed directions in bidirectional order, the per-character font
// choice kept, and text in scripts that draw their letters apart unchanged:
// each character's own glyph at its own advance.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "text/bidi.h"
#include "text/fallback.h"
#include "text/font.h"
#include "text/font_file.h"
#include "text/runs.h"
#include "text/utf8.h"

namespace kelvo::test::shaping {
namespace {

using namespace platform::text;
namespace graphics = platform::graphics;
using graphics::Surface;

constexpr uint32_t kPaper = 0x00FFFFFF;
constexpr uint32_t kInk = 0x00102030;
constexpr int kSize = 13;
constexpr int kX = 10;
constexpr int kBaseline = 15;
constexpr int kWidth = 320;
constexpr int kHeight = 40;

// صورة السلام ("picture of peace"): joining forms, a lam-alef ligature.
constexpr const char* kArabic = "\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
// चित्रकारी ("painting"): a conjunct and a vowel sign drawn before its consonant.
constexpr const char* kDevanagari =
    "\xE0\xA4\x9A\xE0\xA4\xBF\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\xB0\xE0\xA5\x80";

const Font& Font13() {
    std::string error;
    const Font* font = SharedFont(kSize, &error);
    if (font == nullptr) ADD_FAILURE() << error;
    return *font;
}

Surface Drawn(std::string_view text, size_t mnemonic = kNoMnemonic) {
    Surface s(kWidth, kHeight, kPaper);
    Font13().Draw(s, text, kX, kBaseline, kInk, s.Bounds(), mnemonic);
    return s;
}

// Pieces drawn one after the other from kX, each where the one before ends.
Surface Composed(const std::vector<std::string>& pieces) {
    Surface s(kWidth, kHeight, kPaper);
    int x = kX;
    for (const std::string& piece : pieces) {
        Font13().Draw(s, piece, x, kBaseline, kInk, s.Bounds());
        x += Font13().TextWidth(piece);
    }
    return s;
}

int InkCount(const Surface& s) {
    return static_cast<int>(std::count_if(s.pels.begin(), s.pels.end(), [](uint32_t p) { return p != kPaper; }));
}

uint32_t Blend(uint32_t under, uint32_t over, unsigned alpha) {
    uint32_t out = 0;
    for (unsigned shift = 0; shift <= 16; shift += 8) {
        const uint32_t d = (under >> shift) & 0xFFu;
        const uint32_t s = (over >> shift) & 0xFFu;
        out |= ((s * alpha + d * (255u - alpha) + 127u) / 255u) << shift;
    }
    return out;
}

struct FtFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FtFace(const std::string& path, int index) {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, path.c_str(), index, &face), 0) << path;
        if (face != nullptr) FT_Set_Pixel_Sizes(face, 0, kSize);
    }
    ~FtFace() {
        if (face != nullptr) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FtFace(const FtFace&) = delete;
    FtFace& operator=(const FtFace&) = delete;
};

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// Draws one glyph of `face` with its pen at (penX, baseline + rise) and
// returns its advance, rounded to pels.
int DrawGlyph(Surface& s, FT_Face face, FT_UInt glyph, int penX, int rise) {
    if (FT_Load_Glyph(face, glyph, kLoadFlags) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return 0;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned column = 0; column < b.width; ++column) {
            const unsigned alpha = b.buffer[row * static_cast<unsigned>(b.pitch) + column];
            const int px = penX + slot->bitmap_left + static_cast<int>(column);
            const int py = kBaseline + rise + slot->bitmap_top - 1 - static_cast<int>(row);
            if (alpha == 0 || px < 0 || px >= kWidth || py < 0 || py >= kHeight) continue;
            uint32_t& pel = s.At(px, py);
            pel = alpha == 255 ? kInk : Blend(pel, kInk, alpha);
        }
    return static_cast<int>((slot->advance.x + 32) >> 6);
}

int Pels(hb_position_t v) { return (v + 32) >> 6; }

// The text shaped by HarfBuzz straight from the font file, in one buffer of
// the given direction and script, and drawn glyph by glyph with FreeType.
// Pens move by whole pels: each glyph's own advance rounded, plus what the
// font's positioning adds, rounded.
struct Reference {
    std::vector<uint32_t> glyphs;
    std::vector<int> advances;
    int width = 0;
    Surface raster{kWidth, kHeight, kPaper};
};

Reference ShapedByHarfBuzz(const FontFile& file, std::string_view text, hb_direction_t direction, hb_script_t script) {
    Reference r;
    FtFace ft(file.path, file.index);
    if (ft.face == nullptr) return r;
    hb_font_t* font = hb_ft_font_create_referenced(ft.face);
    hb_ft_font_set_load_flags(font, kLoadFlags);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, direction);
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    int pen = kX;
    for (unsigned i = 0; i < count; ++i) {
        const hb_position_t own = hb_font_get_glyph_h_advance(font, infos[i].codepoint);
        const int advance = Pels(own) + Pels(positions[i].x_advance - own);
        DrawGlyph(r.raster, ft.face, infos[i].codepoint, pen + Pels(positions[i].x_offset), Pels(positions[i].y_offset));
        r.glyphs.push_back(infos[i].codepoint);
        r.advances.push_back(advance);
        pen += advance;
    }
    r.width = pen - kX;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return r;
}

// The glyphs each character has alone in the font, in the text's order: what
// drawing without shaping gave.
std::vector<uint32_t> NominalGlyphs(const FontFile& file, std::string_view text) {
    FtFace ft(file.path, file.index);
    std::vector<uint32_t> glyphs;
    for (size_t offset = 0; offset < text.size();) {
        const Decoded d = DecodeAt(text, offset);
        glyphs.push_back(FT_Get_Char_Index(ft.face, d.codePoint));
        offset += d.length;
    }
    return glyphs;
}

std::optional<FontFile> DejaVu() {
    std::string error;
    const std::optional<std::string> path = FindFontFile(&error);
    EXPECT_TRUE(path.has_value()) << error;
    if (!path) return std::nullopt;
    return FontFile{*path, 0};
}

struct ScriptCase {
    const char* name;
    const char* text;
    char32_t sample;  // a character of the script, to find its font
    hb_direction_t direction;
    hb_script_t script;
};

const ScriptCase kScripts[] = {
    {"Arabic", kArabic, U'\u0635', HB_DIRECTION_RTL, HB_SCRIPT_ARABIC},
    {"Devanagari", kDevanagari, U'\u091A', HB_DIRECTION_LTR, HB_SCRIPT_DEVANAGARI},
};

FontFile FontOf(const ScriptCase& c) {
    // DejaVu Sans has Arabic; Devanagari comes from the font the system picks.
    const std::optional<FontFile> own = DejaVu();
    FtFace ft(own->path, own->index);
    if (FT_Get_Char_Index(ft.face, c.sample) != 0) return *own;
    const std::optional<FontFile> other = FallbackFontFor(c.sample);
    EXPECT_TRUE(other.has_value()) << "no installed font has " << c.name << " (fonts-lohit-deva)";
    return other.value_or(FontFile{});
}

TEST(Shaping, ArabicAndDevanagariDrawAsHarfBuzzShapesThem) {
    for (const ScriptCase& c : kScripts) {
        const FontFile file = FontOf(c);
        const Reference reference = ShapedByHarfBuzz(file, c.text, c.direction, c.script);
        ASSERT_FALSE(reference.glyphs.empty()) << c.name;
        EXPECT_NE(reference.glyphs, NominalGlyphs(file, c.text)) << c.name << ": the fonts shape these letters";
        EXPECT_EQ(Font13().TextWidth(c.text), reference.width) << c.name;
        const Surface drawn = Drawn(c.text);
        EXPECT_GT(InkCount(drawn), 50) << c.name;
        EXPECT_TRUE(drawn.pels == reference.raster.pels) << c.name << " differs from HarfBuzz's shaping";
    }
}

TEST(Shaping, LayoutNamesHarfBuzzsGlyphsAndAdvances) {
    for (const ScriptCase& c : kScripts) {
        const FontFile file = FontOf(c);
        const Reference reference = ShapedByHarfBuzz(file, c.text, c.direction, c.script);
        const std::vector<Font::GlyphPlace> layout = Font13().Layout(c.text);
        ASSERT_EQ(layout.size(), reference.glyphs.size()) << c.name;
        int pen = 0;
        for (size_t i = 0; i < layout.size(); ++i) {
            EXPECT_EQ(layout[i].file, file.path) << c.name << " glyph " << i;
            EXPECT_EQ(layout[i].glyph, reference.glyphs[i]) << c.name << " glyph " << i;
            EXPECT_EQ(layout[i].advance, reference.advances[i]) << c.name << " glyph " << i;
            pen += layout[i].advance;
        }
        EXPECT_EQ(pen, Font13().TextWidth(c.text)) << c.name;
    }
}

// Right-to-left text in a left-to-right line stands where it begins, read
// from the right; a line that starts right to left puts what follows it on
// its left. Each run is shaped as it is alone, in the face that has it.
TEST(Shaping, MixedDirectionsAndFontsStandInBidirectionalOrder) {
    const std::string arabic = kArabic;
    const std::string devanagari = kDevanagari;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> leftToRight;
    } cases[] = {
        {"Arabic name in a title", "KELVO - C:\\" + arabic, {"KELVO - C:\\", arabic}},
        {"Arabic name with its extension", arabic + ".GIF", {"GIF", arabic + "."}},
        {"Devanagari name with its extension", devanagari + ".gif", {devanagari, ".gif"}},
    };
    for (const Case& c : cases) {
        int width = 0;
        for (const std::string& piece : c.leftToRight) width += Font13().TextWidth(piece);
        EXPECT_EQ(Font13().TextWidth(c.text), width) << c.name;
        EXPECT_TRUE(Drawn(c.text).pels == Composed(c.leftToRight).pels) << c.name;
    }
}

// The old drawing, each character alone: DejaVu Sans's glyph, else that of
// the font the system picks for it, else DejaVu's replacement mark, the pen
// moving by the glyph's rounded advance.
Surface EachCharacterAlone(std::string_view text, int* width) {
    Surface s(kWidth, kHeight, kPaper);
    const std::optional<FontFile> own = DejaVu();
    FtFace dejavu(own->path, own->index);
    std::vector<std::pair<FontFile, std::unique_ptr<FtFace>>> others;
    int pen = kX;
    for (size_t offset = 0; offset < text.size();) {
        const Decoded d = DecodeAt(text, offset);
        offset += d.length;
        FT_Face face = dejavu.face;
        FT_UInt glyph = FT_Get_Char_Index(face, d.codePoint);
        if (glyph == 0) {
            if (const std::optional<FontFile> file = FallbackFontFor(d.codePoint)) {
                auto known = std::find_if(others.begin(), others.end(), [&](const auto& o) { return o.first == *file; });
                if (known == others.end())
                    known = others.insert(others.end(), {*file, std::make_unique<FtFace>(file->path, file->index)});
                if (const FT_UInt index = FT_Get_Char_Index(known->second->face, d.codePoint); index != 0) {
                    face = known->second->face;
                    glyph = index;
                }
            }
        }
        if (glyph == 0) glyph = FT_Get_Char_Index(face, kReplacementCharacter);
        pen += DrawGlyph(s, face, glyph, pen, 0);
    }
    *width = pen - kX;
    return s;
}

TEST(Shaping, LettersDrawnApartKeepEachCharactersGlyphAndAdvance) {
    for (const char* text : {
             "KELVO - C:\\GIFS\\LANDSCAP.GIF",
             "Office fi fl AV Wo Ta.gif",  // no ligatures, no kerning
             "Caf\xC3\xA9 \xC3\x85ngstr\xC3\xB6m [..]",
             "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
             "\xE6\x97\xA5\xE6\x9C\xAC.gif",
             "bad\xFF\xC0name.gif",
         }) {
        int width = 0;
        const Surface alone = EachCharacterAlone(text, &width);
        EXPECT_EQ(Font13().TextWidth(text), width) << text;
        EXPECT_TRUE(Drawn(text).pels == alone.pels) << text;
    }
}

// A letter with a combining accent is the letter with the accent built in,
// and joiners and other invisible characters draw nothing.
TEST(Shaping, CombiningAndInvisibleCharacters) {
    EXPECT_TRUE(Drawn("e\xCC\x81" "clair").pels == Drawn("\xC3\xA9" "clair").pels);
    EXPECT_TRUE(Drawn("ab\xE2\x80\x8D" "c\xC2\xAD" "d").pels == Drawn("abcd").pels);
    EXPECT_EQ(Font13().TextWidth("ab\xE2\x80\x8D" "c\xC2\xAD" "d"), Font13().TextWidth("abcd"));
}

// The mnemonic of a right-to-left letter underlines that letter's glyphs.
TEST(Shaping, MnemonicUnderlinesTheGlyphsOfItsCharacter) {
    const std::string text = kArabic;
    const size_t second = DecodeAt(text, 0).length;  // و, the second letter
    const Surface marked = Drawn(text, second);
    const Surface unmarked = Drawn(text);
    // Its glyph: the second from the right, at the right-to-left line's
    // other end from the pen.
    const std::vector<Font::GlyphPlace> layout = Font13().Layout(text);
    ASSERT_GE(layout.size(), 2u);
    const Font::GlyphPlace& glyph = layout[layout.size() - 2];
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (marked.At(x, y) == unmarked.At(x, y)) continue;
            ++changed;
            EXPECT_TRUE(x >= kX + glyph.x && x < kX + glyph.x + glyph.advance && y < kBaseline) << x << "," << y;
        }
    EXPECT_GT(changed, 0);
}

// Whatever the bytes (deep embeddings, marks and joiners with nothing before
// them, scripts and directions mixed at random, texts longer than any cache
// keeps), drawing stays inside the surface and the width is the sum of the
// advances.
TEST(Shaping, AnyTextDrawsSafely) {
    const char32_t pool[] = {U'a', U' ', U'1', U'.', U'(', U'\u0301', U'\u05D0', U'\u0627', U'\u0644', U'\u064B',
                             U'\u0661', U'\u0915', U'\u094D', U'\u093F', U'\u200D', U'\u200C', U'\u202B',
                             U'\u202E', U'\u202C', U'\u2067', U'\u2069', U'\u00AD', U'\u65E5', U'\uFFFD', U'\U0010FFFD'};
    std::string deep;  // more embeddings than the algorithm nests
    for (int i = 0; i < 130; ++i) deep += "\xE2\x80\xAB";
    std::vector<std::string> texts = {deep + "a\xD8\xA7", std::string(130, '\xE2'), std::string(600, 'x')};
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::string text;
        const size_t length = random() % 24;
        for (size_t c = 0; c < length; ++c) {
            if (random() % 8 == 0) {
                text.push_back(static_cast<char>(random() % 256));
            } else {
                AppendUtf8(text, pool[random() % std::size(pool)]);
            }
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        int sum = 0;
        for (const Font::GlyphPlace& glyph : Font13().Layout(text)) sum += glyph.advance;
        EXPECT_EQ(Font13().TextWidth(text), sum);
        Surface s(8, 8, kPaper);
        Font13().Draw(s, text, -3, 2, kInk, s.Bounds(), text.size() / 2);
    }
}

TEST(Bidi, LevelsFollowTheFirstStrongCharacter) {
    struct Case {
        const char* name;
        std::u32string text;
        std::vector<uint8_t> levels;
    } cases[] = {
        {"left to right", U"ab 12", {0, 0, 0, 0, 0}},
        {"right to left inside", U"a \u05D0\u05D1 b", {0, 0, 1, 1, 0, 0}},
        {"right to left first", U"\u05D0\u05D1 ab", {1, 1, 1, 2, 2}},
        {"Arabic digits", U"\u0627 \u0661\u0662", {1, 1, 2, 2}},
        {"trailing space at the line's level", U"ab \u05D0 ", {0, 0, 0, 1, 0}},
        {"override", U"\u202Eab\u202C", {0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> levels = EmbeddingLevels(c.text);
        // Explicit formatting characters take a level of their choosing;
        // only the others are compared.
        ASSERT_EQ(levels.size(), c.levels.size()) << c.name;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (IsDefaultIgnorable(c.text[i])) continue;
            EXPECT_EQ(levels[i], c.levels[i]) << c.name << " at " << i;
        }
    }
}

TEST(Bidi, RunsGoFromTheHighestLevelDown) {
    struct Case {
        std::vector<uint8_t> levels;
        std::vector<size_t> order;
    } cases[] = {
        {{0, 1, 0}, {0, 1, 2}},
        {{1, 1, 1}, {2, 1, 0}},
        {{1, 2, 1}, {2, 1, 0}},
        {{0, 1, 2, 1, 0}, {0, 3, 2, 1, 4}},
        {{1, 2, 2, 1}, {3, 1, 2, 0}},
        {{0, 2, 2, 0}, {0, 1, 2, 3}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<platform::text::Run> runs;
        for (const uint8_t level : c.levels)
            runs.push_back(platform::text::Run{runs.size(), runs.size() + 1, 0, level, HB_SCRIPT_LATIN});
        EXPECT_EQ(VisualOrder(runs), c.order) << testing::PrintToString(c.levels);
    }
}

}  // namespace
}  // namespace kelvo::test::shaping
