// Text for the platform's own drawing: DejaVu Sans at a pixel size (with the
// fonts the system chooses for characters it lacks), its metrics, the width
// of a line of text and the line drawn into a Surface with grey-scale
// anti-aliasing. Both come from the same shaped line, so layout measures
// what is drawn. Drawing is pure software, so every display shows the same
// pels.
//
// The text library's objects are linked by every program of the platform but
// one that draws no text (kelvo-decode): the rest of the platform reaches them
// through weak references, and without them SharedFont is null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/rect.h"
#include "graphics/surface.h"

namespace platform::text {

struct FontMetrics {
    int pixelSize = 0;
    int ascent = 0;      // pels above the baseline
    int descent = 0;     // pels below it
    int lineHeight = 0;  // ascent + descent: the distance from one baseline to the next
    // The mean advance of "a".."z" and "A".."Z", rounded to a pel: what dialog
    // units are measured in.
    int averageCharWidth = 0;
    int underlineOffset = 0;  // pels from the baseline down to the underline's top row, at least 1
    int underlineThickness = 0;
};

inline constexpr size_t kNoMnemonic = static_cast<size_t>(-1);

class Font {
public:
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;

    // Loads the face at this size; empty, with the reason in *error, when the
    // font is missing or the size is outside [kMinPixelSize, kMaxPixelSize].
    static std::unique_ptr<Font> Open(int pixelSize, std::string* error);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }

    // The glyphs of the shaped line, left to right: the face's file, the
    // glyph's index in it, the point it is drawn at (pels right of the line's
    // left edge, up from the baseline) and its advance in pels.
    struct GlyphPlace {
        std::string file;
        int faceIndex = 0;
        uint32_t glyph = 0;
        int x = 0;
        int y = 0;
        int advance = 0;
    };
    [[gnu::weak]] std::vector<GlyphPlace> Layout(std::string_view utf8) const;

    // Sum of the advances of the shaped glyphs, in pels.
    [[gnu::weak]] int TextWidth(std::string_view utf8) const;

    // Draws utf8 from its left edge at (x, baseline): the glyphs stand on row
    // `baseline` and above, descenders reach below. Pels outside clip
    // (lower-left included, upper-right excluded) or outside the surface stay
    // as they were. mnemonic is the byte offset, in utf8, of the character to
    // underline (kNoMnemonic for none): the glyphs that draw it are.
    [[gnu::weak]] void Draw(graphics::Surface& target, std::string_view utf8, int x, int baseline, uint32_t rgb,
              const graphics::Rect& clip, size_t mnemonic = kNoMnemonic) const;

private:
    struct Face;
    explicit Font(std::unique_ptr<Face> face);

    std::unique_ptr<Face> face_;
    FontMetrics metrics_;
};

// The process's font of this size, opened on first use and kept for good;
// nullptr (with *error) when it cannot be opened.
[[gnu::weak]] const Font* SharedFont(int pixelSize, std::string* error);

}  // namespace platform::text
