// Tilde marks, removed for drawing and read for matching typed keys; one
// pass over the bytes, since a mark is always a single ASCII tilde.
#include "window/mnemonic.h"

#include "text/font.h"
#include "text/utf8.h"

namespace platform::window {

std::string StripMnemonic(std::string_view text, size_t* mnemonicOffset) {
    std::string out;
    out.reserve(text.size());
    size_t marked = text::kNoMnemonic;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '~' && marked == text::kNoMnemonic) marked = out.size();
        } else if (text[i] == '~') {
            continue;
        }
        out.push_back(text[i]);
    }
    if (mnemonicOffset != nullptr) *mnemonicOffset = marked;
    return out;
}

char32_t MnemonicOf(std::string_view text) {
    size_t offset = text::kNoMnemonic;
    const std::string plain = StripMnemonic(text, &offset);
    if (offset == text::kNoMnemonic) return 0;
    char32_t c = text::DecodeAt(plain, offset).codePoint;
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    return c;
}

}  // namespace platform::window
