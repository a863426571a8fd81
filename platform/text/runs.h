// A line of text cut into runs that HarfBuzz shapes one at a time: each run
// is drawn by one face, at one bidirectional level and in one script. Marks
// and joiners stay in the face of the character they belong to, so that a
// letter and its signs are shaped together.
#pragma once

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/face_set.h"

namespace platform::text {

struct Run {
    size_t start = 0;  // characters [start, end) of the line
    size_t end = 0;
    FaceIndex face = 0;
    uint8_t level = 0;  // odd: right to left
    hb_script_t script = HB_SCRIPT_COMMON;
};

// Characters drawn with the character before them where its face has them:
// combining marks, and the joiners and other default-ignorable characters
// (which take that face whether it has them or not: they draw nothing).
bool IsCombiningMark(char32_t codePoint);
bool IsDefaultIgnorable(char32_t codePoint);

// The runs of the line in logical order. `faces` and `levels` hold one entry
// per character. Characters of no script of their own (spaces, digits,
// punctuation, marks) belong to the script around them.
std::vector<Run> SplitRuns(std::u32string_view line, const std::vector<FaceIndex>& faces,
                           const std::vector<uint8_t>& levels);

// The runs' indices from left to right: every sequence of runs at a level of
// at least k reversed, for k from the highest level down to the lowest odd one.
std::vector<size_t> VisualOrder(const std::vector<Run>& runs);

// Scripts that draw each letter on its own: shaped without kerning or
// optional ligatures, so that their text keeps the width of its characters
// and a mnemonic underlines one letter.
bool DrawsLettersApart(hb_script_t script);

}  // namespace platform::text
