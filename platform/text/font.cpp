// DejaVu Sans through FreeType, with the font the system would choose for
// each character it lacks. Each Font owns its FreeType library and faces,
// guarded by one mutex, and caches the coverage bitmaps of the glyphs it has
// drawn. Glyphs are hinted lightly (vertical only) and advances are rounded
// to whole pels, so a string's width is the sum of its characters' widths.
#include "text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/no_destructor.h"
#include "text/fallback.h"
#include "text/font_file.h"
#include "text/utf8.h"

namespace platform::text {
namespace {

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
// Distinct characters kept at once; past it the cache starts again, so a
// flood of rare characters costs time, never unbounded memory.
constexpr size_t kGlyphCacheLimit = 1024;

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

struct Glyph {
    int left = 0;     // from the pen to the bitmap's first column
    int top = 0;      // from the baseline up to the bitmap's top edge
    int width = 0;
    int rows = 0;
    int advance = 0;  // whole pels
    std::vector<uint8_t> coverage;  // rows top first, width bytes each
};

int RoundedPels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }

uint32_t Blend(uint32_t under, uint32_t over, unsigned alpha) {
    uint32_t out = 0;
    for (unsigned shift = 0; shift <= 16; shift += 8) {
        const uint32_t d = (under >> shift) & 0xFFu;
        const uint32_t s = (over >> shift) & 0xFFu;
        out |= ((s * alpha + d * (255u - alpha) + 127u) / 255u) << shift;
    }
    return out;
}

}  // namespace

struct Font::Face {
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face;
    std::mutex mutex;
    std::unordered_map<char32_t, Glyph> glyphs;
    // The other fonts opened at this size for characters DejaVu Sans lacks;
    // a file FreeType cannot use is kept as null, so it is tried once.
    std::vector<std::pair<FontFile, std::unique_ptr<FT_FaceRec_, FaceDeleter>>> fallbacks;

    // Called with mutex held.
    FT_Face Fallback(const FontFile& file) {
        for (const auto& [known, opened] : fallbacks)
            if (known == file) return opened.get();
        FT_Face loaded = nullptr;
        if (FT_New_Face(library.get(), file.path.c_str(), file.index, &loaded) != 0) loaded = nullptr;
        std::unique_ptr<FT_FaceRec_, FaceDeleter> owned(loaded);
        // At the pixel size DejaVu Sans was opened at.
        const FT_UInt pixelSize = face->size->metrics.y_ppem;
        if (loaded != nullptr && (!FT_IS_SCALABLE(loaded) || FT_Set_Pixel_Sizes(loaded, 0, pixelSize) != 0))
            owned.reset();
        fallbacks.emplace_back(file, std::move(owned));
        return fallbacks.back().second.get();
    }

    // The face and glyph index that draw the character: DejaVu Sans, else the
    // font the system would choose for it, else DejaVu's replacement mark,
    // one for each character that no installed font has.
    std::pair<FT_Face, FT_UInt> Choose(char32_t codePoint) {
        if (const FT_UInt index = FT_Get_Char_Index(face.get(), codePoint); index != 0) return {face.get(), index};
        if (const std::optional<FontFile> file = FallbackFontFor(codePoint)) {
            if (const FT_Face other = Fallback(*file)) {
                if (const FT_UInt index = FT_Get_Char_Index(other, codePoint); index != 0) return {other, index};
            }
        }
        return {face.get(), FT_Get_Char_Index(face.get(), kReplacementCharacter)};
    }

    // Called with mutex held. Never fails: a glyph FreeType refuses comes
    // back empty, of no advance.
    const Glyph& Get(char32_t codePoint) {
        if (auto found = glyphs.find(codePoint); found != glyphs.end()) return found->second;
        if (glyphs.size() >= kGlyphCacheLimit) glyphs.clear();
        Glyph glyph;
        const auto [chosen, index] = Choose(codePoint);
        if (FT_Load_Glyph(chosen, index, kLoadFlags) == 0 && FT_Render_Glyph(chosen->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_GlyphSlot slot = chosen->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.advance = RoundedPels(slot->advance.x);
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
                glyph.width = static_cast<int>(bitmap.width);
                glyph.rows = static_cast<int>(bitmap.rows);
                glyph.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
                const size_t pitch = static_cast<size_t>(std::abs(bitmap.pitch));
                for (unsigned row = 0; row < bitmap.rows; ++row) {
                    // A negative pitch stores the rows bottom first.
                    const unsigned source = bitmap.pitch >= 0 ? row : bitmap.rows - 1 - row;
                    std::copy_n(bitmap.buffer + source * pitch, bitmap.width,
                                glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row * bitmap.width));
                }
            }
        }
        return glyphs.emplace(codePoint, std::move(glyph)).first->second;
    }
};

Font::Font(std::unique_ptr<Face> face) : face_(std::move(face)) {
    const FT_Face f = face_->face.get();
    const FT_Fixed yScale = f->size->metrics.y_scale;
    metrics_.pixelSize = static_cast<int>(f->size->metrics.y_ppem);
    metrics_.ascent = RoundedPels(FT_MulFix(f->ascender, yScale));
    metrics_.descent = RoundedPels(FT_MulFix(-f->descender, yScale));
    metrics_.lineHeight = metrics_.ascent + metrics_.descent;
    metrics_.underlineOffset = std::max(1, RoundedPels(FT_MulFix(-f->underline_position, yScale)));
    metrics_.underlineThickness = std::max(1, RoundedPels(FT_MulFix(f->underline_thickness, yScale)));

    std::lock_guard lock(face_->mutex);
    int sum = 0;
    for (char32_t c = 'a'; c <= 'z'; ++c) {
        sum += face_->Get(c).advance;
        sum += face_->Get(c - 'a' + 'A').advance;
    }
    metrics_.averageCharWidth = (sum + 26) / 52;
}

Font::~Font() = default;

std::unique_ptr<Font> Font::Open(int pixelSize, std::string* error) {
    const auto fail = [&](std::string message) -> std::unique_ptr<Font> {
        if (error != nullptr) *error = std::move(message);
        return nullptr;
    };
    if (pixelSize < kMinPixelSize || pixelSize > kMaxPixelSize)
        return fail("font size " + std::to_string(pixelSize) + " is outside " + std::to_string(kMinPixelSize) +
                    " to " + std::to_string(kMaxPixelSize) + " pels");
    std::string why;
    const std::optional<std::string> file = FindFontFile(&why);
    if (!file) return fail(why);

    auto face = std::make_unique<Face>();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return fail("FreeType could not start");
    face->library.reset(library);
    FT_Face loaded = nullptr;
    if (FT_New_Face(library, file->c_str(), 0, &loaded) != 0) return fail("FreeType cannot read " + *file);
    face->face.reset(loaded);
    if (!FT_IS_SCALABLE(loaded) || FT_Set_Pixel_Sizes(loaded, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return fail("FreeType cannot scale " + *file);
    return std::unique_ptr<Font>(new Font(std::move(face)));
}

int Font::TextWidth(std::string_view utf8) const {
    std::lock_guard lock(face_->mutex);
    int width = 0;
    for (size_t offset = 0; offset < utf8.size();) {
        const Decoded decoded = DecodeAt(utf8, offset);
        width += face_->Get(decoded.codePoint).advance;
        offset += decoded.length;
    }
    return width;
}

void Font::Draw(graphics::Surface& target, std::string_view utf8, int x, int baseline, uint32_t rgb,
                const graphics::Rect& clip, size_t mnemonic) const {
    const graphics::Rect area = graphics::Intersect(clip, target.Bounds());
    if (area.IsEmpty()) return;
    const long left = area.left, bottom = area.bottom, right = area.right, top = area.top;
    if (target.pels.size() < static_cast<size_t>(target.width) * static_cast<size_t>(target.height)) return;
    rgb &= 0x00FFFFFFu;

    const auto plot = [&](long px, long py, unsigned alpha) {
        if (alpha == 0 || px < left || px >= right || py < bottom || py >= top) return;
        uint32_t& pel = target.pels[static_cast<size_t>(py) * static_cast<size_t>(target.width) +
                                    static_cast<size_t>(px)];
        pel = alpha == 255 ? rgb : Blend(pel, rgb, alpha);
    };

    std::lock_guard lock(face_->mutex);
    long pen = x;
    long underlineStart = 0;
    int underlineWidth = 0;
    for (size_t offset = 0; offset < utf8.size();) {
        const Decoded decoded = DecodeAt(utf8, offset);
        const Glyph& glyph = face_->Get(decoded.codePoint);
        for (int row = 0; row < glyph.rows; ++row) {
            const long py = static_cast<long>(baseline) + glyph.top - 1 - row;
            if (py < bottom || py >= top) continue;
            const uint8_t* line = glyph.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph.width);
            for (int column = 0; column < glyph.width; ++column)
                plot(pen + glyph.left + column, py, line[column]);
        }
        if (offset == mnemonic) underlineStart = pen, underlineWidth = glyph.advance;
        pen += glyph.advance;
        offset += decoded.length;
    }
    for (int row = 0; row < metrics_.underlineThickness; ++row) {
        const long py = static_cast<long>(baseline) - metrics_.underlineOffset - row;
        for (int column = 0; column < underlineWidth; ++column) plot(underlineStart + column, py, 255);
    }
}

const Font* SharedFont(int pixelSize, std::string* error) {
    struct Table {
        std::mutex mutex;
        std::map<int, std::unique_ptr<Font>> fonts;
    };
    static NoDestructor<Table> table;
    std::lock_guard lock(table->mutex);
    if (auto found = table->fonts.find(pixelSize); found != table->fonts.end()) return found->second.get();
    std::unique_ptr<Font> font = Font::Open(pixelSize, error);
    if (!font) return nullptr;
    return table->fonts.emplace(pixelSize, std::move(font)).first->second.get();
}

}  // namespace platform::text
