// The text of a menu item as the resource gives it: a tilde marks the next
// character as the mnemonic (underlined, and typed to choose the item), and a
// tab separates the accelerator text shown at the right of a pull-down.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/font.h"

namespace platform::controls::menu {

struct ItemText {
    std::string label;        // the text before the first tab, marks removed
    std::string accelerator;  // the text after it, as it is
    size_t mnemonicOffset = text::kNoMnemonic;  // byte offset in label
    char32_t mnemonic = 0;    // folded to lower case; 0 for none
};

// Mnemonic marks follow the window system's rules for every control text.
ItemText ParseItemText(std::string_view raw);

}  // namespace platform::controls::menu
