// The bidirectional order of one line of text (the Unicode algorithm,
// through FriBidi): each character's embedding level, even for left to
// right, odd for right to left. The paragraph takes the direction of its
// first strong character, left to right when it has none.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::text {

// One level per character, with the line's trailing white space and its
// segment separators (tabs) at the paragraph's level.
std::vector<uint8_t> EmbeddingLevels(std::u32string_view line);

}  // namespace platform::text
