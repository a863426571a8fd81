// FreeType faces with a HarfBuzz font each. HarfBuzz reads the faces' tables
// and maps characters through FreeType (hb-ft), so it picks the glyphs
// FreeType would; only its advances are replaced, by each glyph's hinted
// advance rounded to a pel, which is what the platform has always spaced
// text by. Glyphs are hinted lightly (vertical only).
#include "text/face_set.h"

#include <hb-ft.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/utf8.h"

namespace platform::text {
namespace {

// The same flags serve HarfBuzz's own reads through hb-ft and the rendering in GlyphOf, so both
// see one hinting. Embedded bitmaps are left out, so every glyph is drawn from its outline.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
// Glyphs kept at once; past it the cache starts again, so a flood of rare
// characters costs time, never unbounded memory.
constexpr size_t kGlyphCacheLimit = 1024;

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct FontDeleter {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};

}  // namespace

// HarfBuzz keeps this object's raw address as the callback data of its shaper. It must therefore
// not move, which is why the set holds each one through a unique_ptr: growth of the vector moves
// only the pointers.
struct FaceSet::Opened {
    FaceSet* owner = nullptr;
    FaceIndex index = 0;
    FontFile file;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face;  // null: FreeType cannot use the file
    std::unique_ptr<hb_font_t, FontDeleter> shaper;
};

FaceSet::FaceSet(Key) {}
// Defined here because destroying faces_ needs the complete Opened.
FaceSet::~FaceSet() = default;

std::unique_ptr<FaceSet> FaceSet::Open(const std::string& path, int pixelSize, std::string* error) {
    const auto fail = [&](std::string message) -> std::unique_ptr<FaceSet> {
        if (error != nullptr) *error = std::move(message);
        return nullptr;
    };
    auto set = std::make_unique<FaceSet>(Key());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return fail("FreeType could not start");
    // Handed over at once, so every early return below frees the library along with the set.
    set->library_.reset(library);

    hb_font_funcs_t* funcs = hb_font_funcs_create();
    hb_font_funcs_set_glyph_h_advance_func(
        funcs,
        [](hb_font_t*, void* data, hb_codepoint_t glyph, void*) -> hb_position_t {
            const auto* opened = static_cast<const Opened*>(data);
            // Whole pels go back to 26.6 units: a hinted advance of 598 rounds to (598 + 32) >> 6
            // = 9 pels and is reported as 576. Shaping thus renders glyphs into the cache and may
            // clear it, so no reference from GlyphOf may be kept across it.
            return opened->owner->GlyphOf(opened->index, glyph).advance * 64;
        },
        nullptr, nullptr);
    hb_font_funcs_make_immutable(funcs);
    set->advances_.reset(funcs);

    FT_Face loaded = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &loaded) != 0) return fail("FreeType cannot read " + path);
    // Declared after the set, so on a failed return the face is released before its library.
    std::unique_ptr<FT_FaceRec_, FaceDeleter> owned(loaded);
    if (!FT_IS_SCALABLE(loaded) || FT_Set_Pixel_Sizes(loaded, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return fail("FreeType cannot scale " + path);
    if (!set->Add(owned.release(), FontFile{path, 0})) return fail("HarfBuzz cannot read " + path);
    return set;
}

// Takes ownership of the face, which may be null, and appends an entry whether or not it is
// usable. The result only tells whether the entry can shape text.
bool FaceSet::Add(FT_Face face, const FontFile& file) {
    auto opened = std::make_unique<Opened>();
    opened->owner = this;
    opened->index = static_cast<FaceIndex>(faces_.size());
    opened->file = file;
    opened->face.reset(face);
    bool usable = false;
    if (face != nullptr) {
        // The HarfBuzz font takes its own reference to the face, so it and Opened can each let go
        // independently.
        hb_font_t* parent = hb_ft_font_create_referenced(face);
        hb_ft_font_set_load_flags(parent, kLoadFlags);
        // The sub-font overrides advances alone; whatever else it is asked falls through to the
        // parent, which it keeps alive after the destroy below.
        hb_font_t* shaper = hb_font_create_sub_font(parent);
        hb_font_destroy(parent);
        hb_font_set_funcs(shaper, advances_.get(), opened.get(), nullptr);
        // HarfBuzz signals a failed creation with its shared empty font, not with null.
        usable = shaper != hb_font_get_empty();
        opened->shaper.reset(shaper);
        if (!usable) opened->face.reset();
    }
    faces_.push_back(std::move(opened));
    return usable;
}

FT_Face FaceSet::Primary() const { return faces_.front()->face.get(); }

const FontFile& FaceSet::FileOf(FaceIndex face) const { return faces_.at(face)->file; }

FT_Face FaceSet::Face(FaceIndex face) const { return face < faces_.size() ? faces_[face]->face.get() : nullptr; }

hb_font_t* FaceSet::Shaper(FaceIndex face) const {
    return face < faces_.size() ? faces_[face]->shaper.get() : nullptr;
}

bool FaceSet::Covers(FaceIndex face, char32_t codePoint) const {
    const FT_Face f = Face(face);
    return f != nullptr && FT_Get_Char_Index(f, codePoint) != 0;
}

std::optional<FaceIndex> FaceSet::Fallback(const FontFile& file) {
    for (const auto& opened : faces_)
        if (opened->file == file) return opened->index;
    // Indexes run from 0 to 65535, so the cast in Add never wraps: with 65536 entries open, a new
    // file is refused.
    if (faces_.size() > std::numeric_limits<FaceIndex>::max()) return std::nullopt;
    FT_Face loaded = nullptr;
    if (FT_New_Face(library_.get(), file.path.c_str(), file.index, &loaded) != 0) loaded = nullptr;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> owned(loaded);
    // At the pixel size DejaVu Sans was opened at.
    const FT_UInt pixelSize = Primary()->size->metrics.y_ppem;
    if (loaded != nullptr && (!FT_IS_SCALABLE(loaded) || FT_Set_Pixel_Sizes(loaded, 0, pixelSize) != 0))
        owned.reset();
    // The result is dropped on purpose: an unusable file keeps an entry without a face, which the
    // search above finds next time, and Covers answers false for it.
    Add(owned.release(), file);
    return faces_.back()->index;
}

FaceChoice FaceSet::Choose(char32_t codePoint) {
    if (Covers(0, codePoint)) return {0, codePoint};
    if (const std::optional<FontFile> file = FallbackFontFor(codePoint)) {
        // Covers is asked again because the file may have failed to open, or FreeType may map
        // characters differently from fontconfig's character set.
        if (const std::optional<FaceIndex> other = Fallback(*file); other && Covers(*other, codePoint))
            return {*other, codePoint};
    }
    return {0, kReplacementCharacter};
}

const Glyph& FaceSet::GlyphOf(FaceIndex face, uint32_t index) {
    // Face in the high half, glyph in the low: face 2, glyph 5 gives 0x200000005.
    const uint64_t key = (static_cast<uint64_t>(face) << 32) | index;
    if (auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;
    if (glyphs_.size() >= kGlyphCacheLimit) glyphs_.clear();
    Glyph glyph;
    const FT_Face chosen = Face(face);
    // On failure the empty glyph is still cached, so it is not tried again until the cache is
    // cleared.
    if (chosen != nullptr && FT_Load_Glyph(chosen, index, kLoadFlags) == 0 &&
        FT_Render_Glyph(chosen->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = chosen->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = RoundedPels(slot->advance.x);
        // A glyph without pixels, such as a space, keeps its advance and has no coverage.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
            glyph.width = static_cast<int>(bitmap.width);
            glyph.rows = static_cast<int>(bitmap.rows);
            glyph.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
            const size_t pitch = static_cast<size_t>(std::abs(bitmap.pitch));
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // A negative pitch stores the rows bottom first.
                const unsigned source = bitmap.pitch >= 0 ? row : bitmap.rows - 1 - row;
                // Drops the padding at each row's end: with width 5 and pitch 8, row 2 is read at
                // offset 16 and written at 10.
                std::copy_n(bitmap.buffer + source * pitch, bitmap.width,
                            glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row * bitmap.width));
            }
        }
    }
    return glyphs_.emplace(key, std::move(glyph)).first->second;
}

}  // namespace platform::text
