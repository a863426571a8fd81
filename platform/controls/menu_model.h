// The menu without a window: its items, built from a MENUDEF (the action
// bar's items in order, each with the items of its pull-down), and the
// navigator that keys and already hit-tested mouse actions drive (the
// selected bar item, the open pull-down and its selected item). Item
// attributes (MIA_DISABLED, MIA_CHECKED) live here and are what
// MM_SETITEMATTR and MM_QUERYITEMATTR act on, so painting and choosing always
// read the current ones. The menu window compares the navigator's state
// before and after each call to open and close pull-downs and to post the
// chosen command.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resource.h"
#include "platform/window.h"
#include "text/font.h"

namespace platform::controls::menu {

// An item's text as the resource gives it: a tilde marks the next character
// as the mnemonic (underlined, and typed to choose the item), and a tab
// separates the accelerator text shown at the right of a pull-down.
struct ItemText {
    std::string label;        // the text before the first tab, marks removed
    std::string accelerator;  // the text after it, as it is
    size_t mnemonicOffset = text::kNoMnemonic;  // byte offset in label
    char32_t mnemonic = 0;    // folded to lower case; 0 for none
};

// Mnemonic marks follow the window system's rules for every control text.
ItemText ParseItemText(std::string_view raw);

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

enum class Mode {
    Inactive,  // keys pass the menu by, except those that open it
    Bar,       // an action bar item is selected, no pull-down is open
    PullDown,  // the pull-down of the selected action bar item is open
};

struct MenuState {
    Mode mode = Mode::Inactive;
    size_t bar = 0;                   // the selected action bar item (Bar, PullDown)
    std::optional<size_t> item;       // the selected pull-down item (PullDown)
    friend bool operator==(const MenuState&, const MenuState&) = default;
};

// A WM_CHAR as the menu reads it.
struct Key {
    USHORT flags = 0;  // KC_*
    USHORT vk = 0;     // 0 unless KC_VIRTUALKEY
    char32_t character = 0;

    static Key FromChar(MPARAM mp1, MPARAM mp2);
    bool IsUp() const { return (flags & KC_KEYUP) != 0; }
};

struct KeyResult {
    bool used = false;              // the key went no further than the menu
    std::optional<USHORT> chosen;   // an enabled item was chosen
};

// Where a mouse action landed.
struct MouseTarget {
    enum class Where { Elsewhere, Bar, PullDown } where = Where::Elsewhere;
    size_t index = 0;
};

class MenuNavigator {
public:
    // The model is read at every step, so attribute changes count at once.
    explicit MenuNavigator(const MenuModel& model) : model_(model) {}

    const MenuState& State() const { return state_; }

    KeyResult OnKey(const Key& key);
    std::optional<USHORT> OnButtonDown(const MouseTarget& target);
    std::optional<USHORT> OnButtonUp(const MouseTarget& target);
    void OnMouseMove(const MouseTarget& target);

    // Leaves menu mode at once (the frame lost the activation, or went away).
    void Cancel();

private:
    KeyResult OnKeyInactive(const Key& key);
    KeyResult OnKeyBar(const Key& key);
    KeyResult OnKeyPullDown(const Key& key);
    // Opens the pull-down of bar item `index` or, for an item without one,
    // chooses it; an item that has one selects its first item when `selectFirst`.
    std::optional<USHORT> Activate(size_t index, bool selectFirst);
    std::optional<USHORT> Choose(const Item& item);
    std::optional<size_t> BarMnemonic(char32_t character) const;
    void MoveInPullDown(int step);
    const std::vector<Item>& OpenItems() const { return model_.Bar()[state_.bar].pullDown; }

    const MenuModel& model_;
    MenuState state_;
    bool altAlone_ = false;  // Alt is down and no other key came since
};

}  // namespace platform::controls::menu
