// UTF-8 decoding for drawing. Names and texts are bytes as the file system
// gives them; only drawing (and native window titles) decodes them, and a
// byte that does not start a valid sequence stands for one U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Decoded {
    char32_t codePoint;
    size_t length;  // bytes consumed, at least 1
};

// Decodes the character that starts at text[offset] (offset < text.size()).
// Overlong forms, surrogates, values above U+10FFFF and cut sequences give
// U+FFFD for their first byte only, so decoding resumes at the next byte.
Decoded DecodeAt(std::string_view text, size_t offset);

void AppendUtf8(std::string& out, char32_t codePoint);

// The same text with every invalid byte replaced by U+FFFD.
std::string ToValidUtf8(std::string_view bytes);

}  // namespace platform::text
