// UTF-8 decoder: one character at a time, strict about what it accepts
// (RFC 3629), lenient about what it is given: nothing is ever refused.
#include "text/utf8.h"

namespace platform::text {

// Turns bytes into code points and back. DecodeAt picks length, first bits and smallest legal
// value from the lead byte, then folds in the continuation bytes; AppendUtf8 does the reverse.
// ToValidUtf8 chains the two, advancing by the length DecodeAt reports, which is never 0, so its
// loop ends.
Decoded DecodeAt(std::string_view text, size_t offset) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};

    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0 and C1 are left out because they could only start overlong forms; above F4 every value
    // would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return {kReplacementCharacter, 1};
    }
    // This comes before the loop so that no continuation byte is read past the end.
    if (text.size() - offset < length) return {kReplacementCharacter, 1};
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if ((next & 0xC0u) != 0x80u) return {kReplacementCharacter, 1};
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    // Well-formed bits can still be illegal: E0 80 80 gives 0, below 0x800, and ED A0 80 gives the
    // surrogate 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {kReplacementCharacter, 1};
    return {value, length};
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = kReplacementCharacter;
    const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(static_cast<unsigned char>(bits))); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        // U+00E9 becomes C3 A9.
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

std::string ToValidUtf8(std::string_view bytes) {
    std::string out;
    // Only a first guess: one invalid byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size());
    for (size_t offset = 0; offset < bytes.size();) {
        const Decoded decoded = DecodeAt(bytes, offset);
        AppendUtf8(out, decoded.codePoint);
        offset += decoded.length;
    }
    return out;
}

}  // namespace platform::text
