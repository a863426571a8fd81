// Splitting an item text into label, mnemonic and accelerator text.
#include "controls/menu/menu_text.h"

#include "window/control.h"

namespace platform::controls::menu {

ItemText ParseItemText(std::string_view raw) {
    ItemText result;
    const size_t tab = raw.find('\t');
    if (tab != std::string_view::npos) {
        result.accelerator = std::string(raw.substr(tab + 1));
        raw = raw.substr(0, tab);
    }
    // raw has lost its accelerator by now, so a tilde after the tab is never taken for a mark.
    result.label = window::StripMnemonic(raw, &result.mnemonicOffset);
    result.mnemonic = window::MnemonicOf(raw);
    return result;
}

}  // namespace platform::controls::menu
