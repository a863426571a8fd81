// One line of text as glyphs placed from left to right: decoded from UTF-8,
// each character given its face, put in bidirectional order (FriBidi) and
// shaped run by run (HarfBuzz), so that letters join, signs sit on their
// letters and right-to-left text reads from the right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "text/face_set.h"

namespace platform::text {

struct PlacedGlyph {
    FaceIndex face = 0;
    uint32_t index = 0;   // the glyph within its face
    int32_t x = 0;        // pels from the line's origin to the pen before the glyph
    int32_t dx = 0;       // where the glyph is drawn, in pels right of the pen
    int32_t dy = 0;       // and above the baseline
    int32_t advance = 0;  // pels from the pen before the glyph to the pen after it
    size_t cluster = 0;   // byte offset of the first character the glyph draws
};

struct ShapedLine {
    std::vector<PlacedGlyph> glyphs;  // left to right
    int32_t width = 0;                // the sum of the advances
};

// Shapes lines in the faces of one set, reusing one HarfBuzz buffer; not
// thread-safe, like the set.
class LineShaper {
public:
    explicit LineShaper(FaceSet& faces);
    ~LineShaper();
    LineShaper(const LineShaper&) = delete;
    LineShaper& operator=(const LineShaper&) = delete;

    ShapedLine Shape(std::string_view utf8);

private:
    struct BufferDeleter {
        void operator()(hb_buffer_t* buffer) const;
    };
    FaceSet& faces_;
    std::unique_ptr<hb_buffer_t, BufferDeleter> buffer_;
};

}  // namespace platform::text
