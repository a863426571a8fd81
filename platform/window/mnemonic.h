// Tilde mnemonics in control texts ("~Open", "E~xit"): "~~" stands for one
// tilde, a tilde at the end marks nothing, only the first mark counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::window {

// The text without its marks; *mnemonicOffset (when given) gets the byte
// offset of the marked character in the result, text::kNoMnemonic for none.
std::string StripMnemonic(std::string_view text, size_t* mnemonicOffset = nullptr);

// The marked character, ASCII letters folded to lower case; 0 for none.
char32_t MnemonicOf(std::string_view text);

}  // namespace platform::window
