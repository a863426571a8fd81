// Which installed font draws a character that DejaVu Sans lacks: the font the
// system would choose for it, that is the first font in fontconfig's order of
// preference for DejaVu Sans whose character set has it. Process-wide; the
// order is asked for once, and each character's answer is kept.
#pragma once

#include <optional>
#include <string>

namespace platform::text {

struct FontFile {
    std::string path;
    int index = 0;  // the face within the file (a collection holds several)
    friend bool operator==(const FontFile&, const FontFile&) = default;
};

// nullopt when no installed font has the character (or fontconfig cannot
// answer at all).
std::optional<FontFile> FallbackFontFor(char32_t codePoint);

}  // namespace platform::text
