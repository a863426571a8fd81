// DejaVu Sans through FreeType, with the font the system would choose for
// each character it lacks, shaped by HarfBuzz. Each Font owns its faces and
// the lines it shaped last, guarded by one mutex: a list box or a menu that
// paints again measures and draws the same texts again.
#include "text/font.h"

#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

#include "common/ascii.h"
#include "common/no_destructor.h"
#include "text/face_set.h"
#include "text/font_file.h"
#include "text/shaper.h"

namespace platform::text {
namespace {

// Lines kept at once (and their glyphs), and the longest text kept; past
// either limit the cache starts again, so many distinct texts cost time,
// never more than about a megabyte.
constexpr size_t kLineCacheLimit = 512;
constexpr size_t kLineGlyphLimit = 32768;
constexpr size_t kLongestCachedText = 1024;

// Mixes the two colours one channel at a time; adding 127 before dividing by 255 rounds to the
// nearest value. With under 0, over 255 and alpha 128 a channel becomes (32640 + 127) / 255 = 128.
// alpha must stay within 0 to 255, or 255u - alpha wraps. The top byte of the result is 0.
uint32_t Blend(uint32_t under, uint32_t over, unsigned alpha) {
    uint32_t out = 0;
    for (unsigned shift = 0; shift <= 16; shift += 8) {
        const uint32_t d = (under >> shift) & 0xFFu;
        const uint32_t s = (over >> shift) & 0xFFu;
        out |= ((s * alpha + d * (255u - alpha) + 127u) / 255u) << shift;
    }
    return out;
}

// is_transparent, together with std::equal_to<>, lets the cache be searched by string_view without
// building a std::string for each lookup.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct Font::Face {
    // Declared before shaper, which keeps a reference to this set: members are destroyed in
    // reverse order, so the shaper goes first.
    std::unique_ptr<FaceSet> faces;
    std::unique_ptr<LineShaper> shaper;
    std::mutex mutex;
    std::unordered_map<std::string, ShapedLine, TextHash, std::equal_to<>> lines;

    // Called with mutex held. The reference holds until the next call.
    const ShapedLine& Shaped(std::string_view utf8) {
        if (auto found = lines.find(utf8); found != lines.end()) return found->second;
        if (utf8.size() > kLongestCachedText) {
            // Held in a member so that the returned reference outlives this call; the next long
            // text overwrites it.
            uncached = shaper->Shape(utf8);
            return uncached;
        }
        ShapedLine line = shaper->Shape(utf8);
        // Tested before the line is added: with 32700 glyphs held, a line of 100 would make 32800,
        // so everything is dropped and the count restarts at 100. Clearing is what ends the life
        // of references returned earlier.
        if (lines.size() >= kLineCacheLimit || cachedGlyphs + line.glyphs.size() > kLineGlyphLimit) {
            lines.clear();
            cachedGlyphs = 0;
        }
        cachedGlyphs += line.glyphs.size();
        return lines.emplace(std::string(utf8), std::move(line)).first->second;
    }

private:
    ShapedLine uncached;
    size_t cachedGlyphs = 0;
};

Font::Font(std::unique_ptr<Face> face) : face_(std::move(face)) {
    const FT_Face f = face_->faces->Primary();
    // FT_MulFix with this scale turns the face's font units into 26.6 fixed-point pixels, which
    // are then rounded to pels.
    const FT_Fixed yScale = f->size->metrics.y_scale;
    metrics_.pixelSize = static_cast<int>(f->size->metrics.y_ppem);
    metrics_.ascent = RoundedPels(FT_MulFix(f->ascender, yScale));
    // FreeType gives depths below the baseline as negative numbers, hence the sign change here and
    // for the underline's position.
    metrics_.descent = RoundedPels(FT_MulFix(-f->descender, yScale));
    metrics_.lineHeight = metrics_.ascent + metrics_.descent;
    metrics_.underlineOffset = std::max(1, RoundedPels(FT_MulFix(-f->underline_position, yScale)));
    metrics_.underlineThickness = std::max(1, RoundedPels(FT_MulFix(f->underline_thickness, yScale)));

    std::lock_guard lock(face_->mutex);
    int sum = 0;
    for (char32_t c = 'a'; c <= 'z'; ++c) {
        // The glyph index is looked up in the primary face and used with face number 0, so the two
        // must be the same face.
        sum += face_->faces->GlyphOf(0, FT_Get_Char_Index(f, c)).advance;
        sum += face_->faces->GlyphOf(0, FT_Get_Char_Index(f, ascii::ToUpper(c))).advance;
    }
    // Adding half of 52 rounds to the nearest pel: a sum of 390 is a mean of 7.5 and gives 416 /
    // 52 = 8.
    metrics_.averageCharWidth = (sum + 26) / 52;
}

// Defined here because the header only declares Face, and unique_ptr needs the complete type to
// delete it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Open(int pixelSize, std::string* error) {
    const auto fail = [&](std::string message) -> std::unique_ptr<Font> {
        if (error != nullptr) *error = std::move(message);
        return nullptr;
    };
    if (pixelSize < kMinPixelSize || pixelSize > kMaxPixelSize)
        return fail("font size " + std::to_string(pixelSize) + " is outside " + std::to_string(kMinPixelSize) +
                    " to " + std::to_string(kMaxPixelSize) + " pels");
    // error may be null, so the steps below report into a local string and fail passes it on.
    std::string why;
    const std::optional<std::string> file = FindFontFile(&why);
    if (!file) return fail(why);
    auto face = std::make_unique<Face>();
    face->faces = FaceSet::Open(*file, pixelSize, &why);
    if (!face->faces) return fail(why);
    // The shaper refers to the set on the heap, so moving the Face pointer into the Font leaves
    // that reference valid.
    face->shaper = std::make_unique<LineShaper>(*face->faces);
    return std::unique_ptr<Font>(new Font(std::move(face)));
}

// Shapes the line on first use and leaves it in the cache, where a later Draw of the same text
// finds it unless the cache was cleared in between.
int Font::TextWidth(std::string_view utf8) const {
    std::lock_guard lock(face_->mutex);
    return face_->Shaped(utf8).width;
}

std::vector<Font::GlyphPlace> Font::Layout(std::string_view utf8) const {
    std::lock_guard lock(face_->mutex);
    std::vector<GlyphPlace> places;
    for (const PlacedGlyph& g : face_->Shaped(utf8).glyphs) {
        const FontFile& file = face_->faces->FileOf(g.face);
        // The path is copied, so the result stays usable after the mutex is released.
        places.push_back({file.path, file.index, g.index, g.x + g.dx, g.dy, g.advance});
    }
    return places;
}

void Font::Draw(graphics::Surface& target, std::string_view utf8, int x, int baseline, uint32_t rgb,
                const graphics::Rect& clip, size_t mnemonic) const {
    const graphics::Rect area = graphics::Intersect(clip, target.Bounds());
    if (area.IsEmpty()) return;
    const long left = area.left, bottom = area.bottom, right = area.right, top = area.top;
    // Clipping to the bounds keeps coordinates inside width and height; this makes sure that the
    // pel array really is that large before plot indexes it.
    if (target.pels.size() < static_cast<size_t>(target.width) * static_cast<size_t>(target.height)) return;
    rgb &= 0x00FFFFFFu;

    const auto plot = [&](long px, long py, unsigned alpha) {
        if (alpha == 0 || px < left || px >= right || py < bottom || py >= top) return;
        uint32_t& pel = target.pels[static_cast<size_t>(py) * static_cast<size_t>(target.width) +
                                    static_cast<size_t>(px)];
        // Full coverage replaces the pel outright, which gives the same colour as blending without
        // reading the old one.
        pel = alpha == 255 ? rgb : Blend(pel, rgb, alpha);
    };

    std::lock_guard lock(face_->mutex);
    // This reference points into the cache, so the mutex stays held to the end and nothing below
    // may call Shaped again.
    const ShapedLine& line = face_->Shaped(utf8);
    // The mnemonic's glyphs: those of the cluster that holds its character.
    size_t marked = kNoMnemonic;
    // Finds the greatest cluster start that is not past the mnemonic. If clusters start at bytes
    // 0, 1 and 3, mnemonic 2 marks cluster 1. All glyphs are examined because clusters run
    // backwards in right-to-left text. kNoMnemonic is the largest size_t and fails the first test.
    if (mnemonic < utf8.size())
        for (const PlacedGlyph& placed : line.glyphs)
            if (placed.cluster <= mnemonic && (marked == kNoMnemonic || placed.cluster > marked))
                marked = placed.cluster;
    long underlineStart = 0;
    long underlineEnd = 0;
    bool underlined = false;
    for (const PlacedGlyph& placed : line.glyphs) {
        const Glyph& glyph = face_->faces->GlyphOf(placed.face, placed.index);
        const long pen = static_cast<long>(x) + placed.x;
        const long originX = pen + placed.dx;
        for (int row = 0; row < glyph.rows; ++row) {
            // Bitmap rows run downwards while surface rows run upwards. With baseline 100, dy 0
            // and top 7, row 0 lands on 106 and row 6 on the baseline.
            const long py = static_cast<long>(baseline) + placed.dy + glyph.top - 1 - row;
            if (py < bottom || py >= top) continue;
            const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph.width);
            for (int column = 0; column < glyph.width; ++column) plot(originX + glyph.left + column, py, coverage[column]);
        }
        // The underline spans the pen advances of all the cluster's glyphs, not their ink:
        // advances of 6 from pen 10 and 4 from pen 16 give 10 to 20. Glyphs that do not advance,
        // such as many marks, are left out.
        if (marked != kNoMnemonic && placed.cluster == marked && placed.advance > 0) {
            underlineStart = underlined ? std::min(underlineStart, pen) : pen;
            underlineEnd = underlined ? std::max(underlineEnd, pen + placed.advance) : pen + placed.advance;
            underlined = true;
        }
    }
    // Drawn after the glyphs, so it covers descenders it crosses. Baseline 100 with offset 2 puts
    // the top row at 98, and further rows go down from there.
    for (int row = 0; underlined && row < metrics_.underlineThickness; ++row) {
        const long py = static_cast<long>(baseline) - metrics_.underlineOffset - row;
        for (long column = underlineStart; column < underlineEnd; ++column) plot(column, py, 255);
    }
}

const Font* SharedFont(int pixelSize, std::string* error) {
    struct Table {
        std::mutex mutex;
        std::map<int, std::unique_ptr<Font>> fonts;
    };
    static NoDestructor<Table> table;
    // Held while the font is opened, so two threads asking for the same size cannot both load it.
    std::lock_guard lock(table->mutex);
    if (auto found = table->fonts.find(pixelSize); found != table->fonts.end()) return found->second.get();
    std::unique_ptr<Font> font = Font::Open(pixelSize, error);
    // A failure is not stored, so the next request for this size tries again.
    if (!font) return nullptr;
    return table->fonts.emplace(pixelSize, std::move(font)).first->second.get();
}

}  // namespace platform::text
