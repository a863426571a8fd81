// Text: UTF-8 decoding, the font's metrics and widths, and the pels a drawn
// string leaves in a surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/surface.h"
#include "text/font.h"
#include "text/utf8.h"

namespace kelvo::test {

using namespace platform::text;

namespace {

namespace graphics = platform::graphics;

using graphics::Surface;

constexpr uint32_t kPaper = 0x00FFFFFF;
// The three channels differ, so that ink drawn with channels swapped does not pass for ink.
constexpr uint32_t kInk = 0x00102030;

const Font& Font13() {
    std::string error;
    const Font* font = SharedFont(13, &error);
    if (font == nullptr) ADD_FAILURE() << error;
    return *font;
}

// The box starts inside out so that the first pel found sets all four sides. Without ink it stays
// that way, so check `count` before using it.
struct Ink {
    int count = 0;
    graphics::Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

// Any pel that is not exactly paper counts, the faint blended ones at a glyph's edge included.
Ink InkOf(const Surface& s) {
    Ink ink;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.pels[static_cast<size_t>(y * s.width + x)] != kPaper) {
                ++ink.count;
                // Right and top are exclusive: a single pel at (12, 9) gives the box 12, 9, 13,
                // 10.
                ink.box = {std::min(ink.box.left, x), std::min(ink.box.bottom, y), std::max(ink.box.right, x + 1),
                           std::max(ink.box.top, y + 1)};
            }
    return ink;
}

// The text starts at x = 10 with its baseline at y = 15, y counting up; the tests below work out
// their expected positions from these two numbers.
Surface Drawn(std::string_view text, const graphics::Rect& clip, size_t mnemonic = kNoMnemonic) {
    Surface s = Surface(200, 40, kPaper);
    Font13().Draw(s, text, 10, 15, kInk, clip, mnemonic);
    return s;
}

constexpr graphics::Rect kAll{0, 0, 200, 40};

// Each byte of a broken sequence gives its own U+FFFD, and decoding resumes at the next byte: E2
// 82 without its third byte gives two marks, and in FF 'x' the letter survives.
TEST(Utf8, DecodesValidAndReplacesInvalidBytesOneByOne) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ascii", "Az", U"Az"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
        {"lone continuation", "a\x80z", U"a\uFFFDz"},
        {"cut sequence", "\xE2\x82", U"\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"0xFF", "\xFFx", U"\uFFFDx"},
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        for (size_t offset = 0; offset < c.bytes.size();) {
            const Decoded d = DecodeAt(c.bytes, offset);
            // The loop advances by this length, so a zero would keep it on the same byte for ever.
            ASSERT_GE(d.length, 1u);
            decoded.push_back(d.codePoint);
            offset += d.length;
        }
        EXPECT_EQ(decoded, c.expected) << c.name;
    }
    EXPECT_EQ(ToValidUtf8("Caf\xC3\xA9 \xFF"), "Caf\xC3\xA9 \xEF\xBF\xBD");
}

TEST(Font, MetricsAreConsistentAndGrowWithTheSize) {
    // `m` is a reference into the shared font and is read again after size 26 is opened, so
    // opening another size must not invalidate the first.
    const FontMetrics& m = Font13().Metrics();
    EXPECT_EQ(m.pixelSize, 13);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GT(m.descent, 0);
    EXPECT_EQ(m.lineHeight, m.ascent + m.descent);
    EXPECT_GE(m.lineHeight, 13);
    EXPECT_GE(m.underlineOffset, 1);
    EXPECT_GE(m.underlineThickness, 1);
    // The mean of the letters lies between the narrowest and the widest.
    EXPECT_GT(m.averageCharWidth, Font13().TextWidth("i"));
    EXPECT_LT(m.averageCharWidth, Font13().TextWidth("W"));

    std::string error;
    const Font* big = SharedFont(26, &error);
    ASSERT_NE(big, nullptr) << error;
    // Only growth is asked for, not exact doubling, since metrics in whole pels are rounded.
    EXPECT_GT(big->Metrics().lineHeight, m.lineHeight);
    EXPECT_GT(big->TextWidth("Open"), Font13().TextWidth("Open"));
}

TEST(Font, WidthIsTheSumOfTheCharacters) {
    const Font& font = Font13();
    EXPECT_EQ(font.TextWidth(""), 0);
    // Holds only while characters are advanced one by one, without kerning across the cuts. The
    // mnemonic test relies on the same sum to find its letter.
    EXPECT_EQ(font.TextWidth("Image Info"), font.TextWidth("Image") + font.TextWidth(" ") + font.TextWidth("Info"));
    EXPECT_EQ(font.TextWidth("\xFF"), font.TextWidth("\xEF\xBF\xBD"));
    EXPECT_GT(font.TextWidth("\xFF"), 0);
}

TEST(Font, RefusesSizesOutsideTheRange) {
    // The last two sizes lie one step outside each limit, where an off-by-one in the range check
    // would show.
    for (const int size : {0, -5, Font::kMinPixelSize - 1, Font::kMaxPixelSize + 1}) {
        std::string error;
        EXPECT_EQ(Font::Open(size, &error), nullptr) << size;
        EXPECT_NE(error.find("outside"), std::string::npos) << error;
    }
}

TEST(Font, DrawsInkOnlyInsideTheTextBoxAndTheClip) {
    const Font& font = Font13();
    const Surface whole = Drawn("Kelvo gypsy", kAll);
    const Ink ink = InkOf(whole);
    ASSERT_GT(ink.count, 0);
    const FontMetrics& m = font.Metrics();
    EXPECT_GE(ink.box.left, 10);
    // One pel of slack, as the last glyph's blended edge may reach past its advance.
    EXPECT_LE(ink.box.right, 10 + font.TextWidth("Kelvo gypsy") + 1);
    // With y up, the descent is subtracted from the baseline and the ascent added to it.
    EXPECT_GE(ink.box.bottom, 15 - m.descent);
    EXPECT_LE(ink.box.top, 15 + m.ascent);
    EXPECT_LT(ink.box.bottom, 15) << "the descenders of g, y and p reach below the baseline";

    // Ink of the full colour where a glyph covers a pel fully, and blends
    // (between paper and ink on every channel) at the edges.
    EXPECT_TRUE(std::count(whole.pels.begin(), whole.pels.end(), kInk) > 0);
    // A blend lies between ink and paper on each channel. Paper is FF everywhere, so only the
    // lower bounds, the ink's 10, 20 and 30, need a test.
    const bool blended = std::any_of(whole.pels.begin(), whole.pels.end(), [](uint32_t p) {
        return p != kPaper && p != kInk && (p >> 16) >= 0x10 && ((p >> 8) & 0xFF) >= 0x20 && (p & 0xFF) >= 0x30;
    });
    EXPECT_TRUE(blended);

    // Clipped to the left half: the same pels there, paper elsewhere.
    const graphics::Rect clip{0, 0, 40, 40};
    const Surface half = Drawn("Kelvo gypsy", clip);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const size_t i = static_cast<size_t>(y * 200 + x);
            // A glyph that crosses x = 40 has to be cut there, neither left out nor drawn whole,
            // and clipping must not shift or reblend the pels that remain.
            ASSERT_EQ(half.pels[i], x < 40 ? whole.pels[i] : kPaper) << x << "," << y;
        }
}

TEST(Font, ClipBeyondTheSurfaceIsSafe) {
    Surface s = Surface(8, 8, kPaper);
    // The text starts left of the surface and the clip is larger than it on every side, so Draw
    // has to limit itself to the surface as well as to the clip.
    Font13().Draw(s, "WWWWWWWW", -30, 4, kInk, graphics::Rect{-100, -100, 100, 100});
    Font13().Draw(s, "WWWW", 2, 4, kInk, graphics::Rect{5, 5, 2, 2});  // empty clip
    EXPECT_GT(InkOf(s).count, 0);
    // The sizes are set by hand without pels to match them. Nothing is checked after the call: the
    // test passes if Draw returns without touching memory that is not there.
    Surface malformed;
    malformed.width = 10;
    malformed.height = 10;
    Font13().Draw(malformed, "W", 0, 5, kInk, kAll);
}

TEST(Font, InvalidBytesDrawAsTheReplacementCharacter) {
    // The literal is split because a hex escape takes in every hex digit that follows, and 'b' is
    // one.
    const Surface invalid = Drawn("a\xFF" "b", kAll);
    const Surface replacement = Drawn("a\xEF\xBF\xBD" "b", kAll);
    EXPECT_EQ(invalid.pels, replacement.pels);
    EXPECT_GT(InkOf(Drawn("\xFF", kAll)).count, 0);
    // C0 AF must give two marks and C0 one; if the pair were taken as a single bad sequence, both
    // drawings would be equal.
    EXPECT_NE(Drawn("\xC0\xAF", kAll).pels, Drawn("\xC0", kAll).pels) << "each invalid byte draws a character";
}

TEST(Font, MnemonicUnderlinesOnlyItsCharacter) {
    const Font& font = Font13();
    // The mnemonic is named by its byte offset: 'A' of "Save As" at 5.
    const Surface marked = Drawn("Save As", kAll, 5);
    const Surface unmarked = Drawn("Save As", kAll);
    // Drawn puts the text at x = 10, so the letter's column range starts after the width of the
    // five characters before it.
    const int start = 10 + font.TextWidth("Save ");
    const int end = start + font.TextWidth("A");
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const size_t i = static_cast<size_t>(y * 200 + x);
            if (marked.pels[i] == unmarked.pels[i]) continue;
            ++changed;
            // Below 15 is below the baseline, so the letters themselves must be the same in both
            // drawings.
            EXPECT_TRUE(x >= start && x < end && y < 15) << x << "," << y;
        }
    // The underline spans the letter's full advance. 'A' has no descender there, so each pel of
    // the line counts as changed and the total is exactly width times thickness.
    EXPECT_EQ(changed, font.TextWidth("A") * font.Metrics().underlineThickness);
}

TEST(Font, SeparateFontsDrawTheSamePels) {
    std::string error;
    // Opened apart from the shared font of the same size; equal pels show that drawing depends on
    // the size and the text, not on what a font object has drawn before.
    const std::unique_ptr<Font> own = Font::Open(13, &error);
    ASSERT_NE(own, nullptr) << error;
    Surface a = Surface(200, 40, kPaper);
    own->Draw(a, "KELVO - NONE", 3, 12, kInk, kAll);
    Surface b = Surface(200, 40, kPaper);
    Font13().Draw(b, "KELVO - NONE", 3, 12, kInk, kAll);
    EXPECT_EQ(a.pels, b.pels);
}

// Characters DejaVu Sans lacks come from the font the system would choose for
// them (fonts-wqy-microhei has these), so each one draws a glyph of its own
// instead of the same empty box.
TEST(Font, OtherScriptsDrawTheirOwnGlyphs) {
    const Surface replacement = Drawn("\xEF\xBF\xBD", kAll);
    // The pels of the characters drawn so far; each new one is compared with all of them, so a box
    // shared by any two is caught.
    std::vector<decltype(Surface::pels)> seen;
    for (const char* text : {"\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE7\x9B\xAE", "\xE5\xBD\x95"}) {  // 日 本 目 录
        const Surface s = Drawn(text, kAll);
        // More than a few specks, so a nearly blank glyph fails too.
        EXPECT_GT(InkOf(s).count, 20) << text;
        EXPECT_NE(s.pels, replacement.pels) << text;
        for (const auto& other : seen) EXPECT_NE(s.pels, other) << text << " draws like another character";
        seen.push_back(s.pels);
        EXPECT_GT(Font13().TextWidth(text), 0);
    }
    // A name mixing scripts keeps each character's advance.
    EXPECT_EQ(Font13().TextWidth("\xE6\x97\xA5\xE6\x9C\xAC.gif"),
              Font13().TextWidth("\xE6\x97\xA5") + Font13().TextWidth("\xE6\x9C\xAC") + Font13().TextWidth(".gif"));
}

// A character no installed font has (one of the private use) is one
// replacement mark, as an invalid byte is.
TEST(Font, CharactersNoFontHasDrawOneReplacementMarkEach) {
    // F4 8F BF BD is U+10FFFD, which is valid UTF-8, so the decoder lets it through and the
    // replacement has to happen when the glyph is looked up. Two in a row show that a run is not
    // merged into one mark.
    EXPECT_EQ(Drawn("a\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD" "b", kAll).pels,
              Drawn("a\xEF\xBF\xBD\xEF\xBF\xBD" "b", kAll).pels);
    // Measuring must make the same substitution as drawing, or text after such a character would
    // be misplaced.
    EXPECT_EQ(Font13().TextWidth("\xF4\x8F\xBF\xBD"), Font13().TextWidth("\xEF\xBF\xBD"));
}

}  // namespace
}  // namespace kelvo::test
