// Building the item tree from a MENUDEF and finding items by id.
#include "controls/menu/menu_model.h"

namespace platform::controls::menu {
namespace {

// Turns the flat, level-numbered list of a MENUDEF into a two-level tree and looks items up by id.
// Build attaches each level 1 item to the latest action bar item, so the order of the definitions
// matters, and one misplaced item rejects the whole menu. Find and SetAttribute share FindIn and
// so agree on which item an id means.
Item MakeItem(const MENUITEMDEF& def) {
    Item item;
    item.id = def.id;
    item.style = def.afStyle;
    item.attribute = def.afAttribute;
    if ((def.afStyle & MIS_SEPARATOR) == 0 && def.pszText != nullptr) item.text = ParseItemText(def.pszText);
    return item;
}

// For both the const and the changing look-up: Item* or const Item*.
template <typename Bar>
auto FindIn(Bar& bar, USHORT id, bool searchPullDowns) -> decltype(bar.data()) {
    // Each pull-down is searched before the next action bar item, so a repeated id resolves to its
    // earliest place in the resource.
    for (auto& barItem : bar) {
        if (barItem.id == id) return &barItem;
        if (!searchPullDowns) continue;
        for (auto& item : barItem.pullDown) {
            if (item.id == id) return &item;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<MenuModel> MenuModel::Build(const MENUDEF& def) {
    if (def.cItems > 0 && def.pItems == nullptr) return std::nullopt;
    MenuModel model;
    for (size_t i = 0; i < def.cItems; ++i) {
        const MENUITEMDEF& itemDef = def.pItems[i];
        if (itemDef.usLevel == 0) {
            model.bar_.push_back(MakeItem(itemDef));
        } else if (itemDef.usLevel == 1 && !model.bar_.empty() && model.bar_.back().HasPullDown()) {
            model.bar_.back().pullDown.push_back(MakeItem(itemDef));
        } else {
            return std::nullopt;
        }
    }
    return model;
}

const Item* MenuModel::Find(USHORT id, bool searchPullDowns) const { return FindIn(bar_, id, searchPullDowns); }

bool MenuModel::SetAttribute(USHORT id, bool searchPullDowns, USHORT mask, USHORT value) {
    Item* item = FindIn(bar_, id, searchPullDowns);
    if (item == nullptr) return false;
    // Bits of value outside mask are ignored: attribute 5 with mask 4 and value 3 becomes 1.
    item->attribute = static_cast<USHORT>((item->attribute & ~mask) | (value & mask));
    return true;
}

}  // namespace platform::controls::menu
