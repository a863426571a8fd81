// The items of one menu, built from a MENUDEF: the action bar's items in
// order, each with the items of its pull-down. Item attributes (MIA_DISABLED,
// MIA_CHECKED) live here and are what MM_SETITEMATTR and MM_QUERYITEMATTR act
// on, so painting and choosing always read the current ones.
#pragma once

#include <optional>
#include <vector>

#include "controls/menu/menu_text.h"
#include "platform/resource.h"

namespace platform::controls::menu {

struct Item {
    USHORT id = 0;
    USHORT style = 0;
    USHORT attribute = 0;
    ItemText text;
    std::vector<Item> pullDown;  // action bar items with MIS_SUBMENU only

    bool IsSeparator() const { return (style & MIS_SEPARATOR) != 0; }
    bool HasPullDown() const { return (style & MIS_SUBMENU) != 0; }
    bool IsDisabled() const { return (attribute & MIA_DISABLED) != 0; }
};

class MenuModel {
public:
    // Empty for a malformed menu: a level above 1, or a pull-down item that
    // does not follow an action bar item with MIS_SUBMENU.
    static std::optional<MenuModel> Build(const MENUDEF& def);

    const std::vector<Item>& Bar() const { return bar_; }

    // The first item with the id, on the action bar and, when
    // `searchPullDowns`, in the pull-downs too (in resource order).
    const Item* Find(USHORT id, bool searchPullDowns) const;

    // Sets the bits of `mask` to those of `value`; false when no item has the id.
    bool SetAttribute(USHORT id, bool searchPullDowns, USHORT mask, USHORT value);

private:
    std::vector<Item> bar_;
};

}  // namespace platform::controls::menu
