// Building the item tree from a MENUDEF, finding items by id, splitting an
// item text into label, mnemonic and accelerator text, and the menu's
// keyboard and mouse behaviour. Keys act on key-downs only; the one key-up
// that matters is Alt's, which opens or closes the action bar when no other
// key came between its press and its release.
#include "controls/menu_model.h"

#include "common/ascii.h"
#include "window/control.h"

namespace platform::controls::menu {
namespace {

// Turns the flat entry list of a MENUDEF into a tree, then moves a small state over that tree as
// keys and mouse actions arrive. Build fills the model once; later only attributes change. The
// navigator refers to the model and remembers plain indices into it, so the tree must outlive the
// navigator and keep its shape while the menu is active. OnKey sends a key to the handler of the
// current mode, mouse calls act directly, and both open pull-downs through Activate and give out
// command ids through Choose.
Item MakeItem(const MENUITEMDEF& def) {
    Item item;
    item.id = def.id;
    item.style = def.afStyle;
    item.attribute = def.afAttribute;
    // A separator keeps empty text even if the resource gives it some, and so has no mnemonic.
    if ((def.afStyle & MIS_SEPARATOR) == 0 && def.pszText != nullptr) item.text = ParseItemText(def.pszText);
    return item;
}

// For both the const and the changing look-up: Item* or const Item*.
template <typename Bar>
auto FindIn(Bar& bar, USHORT id, bool searchPullDowns) -> decltype(bar.data()) {
    for (auto& barItem : bar) {
        // A bar item is tested before its own pull-down, so with duplicate ids the earlier one in
        // resource order wins. The pointer leads into the model's vectors.
        if (barItem.id == id) return &barItem;
        if (!searchPullDowns) continue;
        for (auto& item : barItem.pullDown) {
            if (item.id == id) return &item;
        }
    }
    return nullptr;
}

bool IsEnter(USHORT vk) { return vk == VK_NEWLINE || vk == VK_ENTER; }

// The test for 0 keeps an item without a mnemonic from matching a key without a character.
// Disabled items match too; Choose is what refuses them.
bool Matches(const Item& item, char32_t character) {
    return !item.IsSeparator() && item.text.mnemonic != 0 && item.text.mnemonic == ascii::ToLower(character);
}

// Disabled items count as selectable. An empty pull-down, or one of separators alone, gives
// nothing.
std::optional<size_t> FirstSelectable(const std::vector<Item>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].IsSeparator()) return i;
    }
    return std::nullopt;
}

}  // namespace

ItemText ParseItemText(std::string_view raw) {
    ItemText result;
    const size_t tab = raw.find('\t');
    // The text is cut at the tab before the mnemonic is looked for, so a tilde in the accelerator
    // marks nothing. "~Open\tCtrl+O" gives label "Open", mnemonic 'o' and accelerator "Ctrl+O".
    if (tab != std::string_view::npos) {
        result.accelerator = std::string(raw.substr(tab + 1));
        raw = raw.substr(0, tab);
    }
    result.label = window::StripMnemonic(raw, &result.mnemonicOffset);
    result.mnemonic = window::MnemonicOf(raw);
    return result;
}

std::optional<MenuModel> MenuModel::Build(const MENUDEF& def) {
    // No entries at all is a valid, empty menu, whatever the pointer.
    if (def.cItems > 0 && def.pItems == nullptr) return std::nullopt;
    MenuModel model;
    for (size_t i = 0; i < def.cItems; ++i) {
        const MENUITEMDEF& itemDef = def.pItems[i];
        // Levels 0, 1, 1, 0 give two bar items, the first with two pull-down items. One misplaced
        // entry rejects the whole menu.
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
    // Bits of the value outside the mask are dropped: attribute 5 with mask 4 and value 2 becomes
    // 1.
    item->attribute = static_cast<USHORT>((item->attribute & ~mask) | (value & mask));
    return true;
}

Key Key::FromChar(MPARAM mp1, MPARAM mp2) {
    Key key;
    key.flags = SHORT1FROMMP(mp1);
    key.character = SHORT1FROMMP(mp2);
    // Without KC_VIRTUALKEY the high word is ignored, so the handlers can compare vk without
    // looking at the flags again.
    key.vk = (key.flags & KC_VIRTUALKEY) != 0 ? SHORT2FROMMP(mp2) : USHORT{0};
    return key;
}

void MenuNavigator::Cancel() { state_ = MenuState{}; }

KeyResult MenuNavigator::OnKey(const Key& key) {
    const bool active = state_.mode != Mode::Inactive;
    if (key.vk == VK_ALT) {
        if (!key.IsUp()) {
            altAlone_ = true;
            return {active, std::nullopt};
        }
        // Another key or a mouse press came in between, so this release changes nothing.
        if (!altAlone_) return {active, std::nullopt};
        altAlone_ = false;
        if (active) {
            Cancel();
        } else if (!model_.Bar().empty()) {
            state_ = MenuState{Mode::Bar, 0, std::nullopt};
        }
        // The release counts as used even when an empty bar left nothing to open.
        return {true, std::nullopt};
    }
    // Releases do not disarm Alt: a key held since before Alt went down may come up in between.
    if (!key.IsUp()) altAlone_ = false;
    switch (state_.mode) {
        case Mode::Inactive:
            return OnKeyInactive(key);
        case Mode::Bar:
            return OnKeyBar(key);
        case Mode::PullDown:
            return OnKeyPullDown(key);
    }
    return {};
}

KeyResult MenuNavigator::OnKeyInactive(const Key& key) {
    // Refusing an empty bar here keeps the item count above zero in the other modes, which divide
    // by it.
    if (key.IsUp() || model_.Bar().empty()) return {};
    if (key.vk == VK_F10) {
        state_ = MenuState{Mode::Bar, 0, std::nullopt};
        return {true, std::nullopt};
    }
    if ((key.flags & KC_ALT) != 0 && key.character != 0) {
        // Without a match the key is reported unused.
        if (const auto index = BarMnemonic(key.character)) return {true, Activate(*index, true)};
    }
    return {};
}

KeyResult MenuNavigator::OnKeyBar(const Key& key) {
    if (key.IsUp()) return {true, std::nullopt};
    const size_t count = model_.Bar().size();
    if (key.vk == VK_LEFT || key.vk == VK_RIGHT) {
        // Adding count - 1 steps left without going below zero in an unsigned index: with 4 items,
        // 0 goes to (0 + 3) % 4 = 3.
        state_.bar = (state_.bar + (key.vk == VK_RIGHT ? 1 : count - 1)) % count;
    } else if (IsEnter(key.vk) || key.vk == VK_DOWN || key.vk == VK_UP) {
        return {true, Activate(state_.bar, true)};
    } else if (key.vk == VK_ESC || key.vk == VK_F10) {
        Cancel();
    } else if (key.character != 0) {
        if (const auto index = BarMnemonic(key.character)) return {true, Activate(*index, true)};
    }
    return {true, std::nullopt};
}

KeyResult MenuNavigator::OnKeyPullDown(const Key& key) {
    if (key.IsUp()) return {true, std::nullopt};
    const size_t count = model_.Bar().size();
    if (key.vk == VK_UP || key.vk == VK_DOWN) {
        MoveInPullDown(key.vk == VK_DOWN ? 1 : -1);
    } else if (key.vk == VK_LEFT || key.vk == VK_RIGHT) {
        const size_t next = (state_.bar + (key.vk == VK_RIGHT ? 1 : count - 1)) % count;
        // Activate would choose a neighbour that has no pull-down, so such a neighbour is merely
        // selected on the bar.
        if (model_.Bar()[next].HasPullDown()) {
            Activate(next, true);
        } else {
            state_ = MenuState{Mode::Bar, next, std::nullopt};
        }
    } else if (IsEnter(key.vk)) {
        if (state_.item) return {true, Choose(OpenItems()[*state_.item])};
    } else if (key.vk == VK_ESC) {
        state_ = MenuState{Mode::Bar, state_.bar, std::nullopt};
    } else if (key.vk == VK_F10) {
        Cancel();
    } else if (key.character != 0) {
        const std::vector<Item>& items = OpenItems();
        for (size_t i = 0; i < items.size(); ++i) {
            if (!Matches(items[i], key.character)) continue;
            // Selected first, because Choose leaves the state alone for a disabled item, which
            // then stays highlighted with the pull-down open.
            state_.item = i;
            return {true, Choose(items[i])};
        }
    }
    return {true, std::nullopt};
}

std::optional<USHORT> MenuNavigator::Activate(size_t index, bool selectFirst) {
    const Item& item = model_.Bar()[index];
    if (!item.HasPullDown()) {
        // This stands if Choose refuses a disabled item; otherwise Choose resets it. The index
        // must lie within the bar.
        state_ = MenuState{Mode::Bar, index, std::nullopt};
        return Choose(item);
    }
    state_ = MenuState{Mode::PullDown, index, selectFirst ? FirstSelectable(item.pullDown) : std::nullopt};
    return std::nullopt;
}

// A refusal leaves the menu as it is; success leaves menu mode before the id is returned.
std::optional<USHORT> MenuNavigator::Choose(const Item& item) {
    if (item.IsSeparator() || item.IsDisabled()) return std::nullopt;
    const USHORT id = item.id;
    Cancel();
    return id;
}

std::optional<size_t> MenuNavigator::BarMnemonic(char32_t character) const {
    const std::vector<Item>& bar = model_.Bar();
    for (size_t i = 0; i < bar.size(); ++i) {
        if (Matches(bar[i], character)) return i;
    }
    return std::nullopt;
}

void MenuNavigator::MoveInPullDown(int step) {
    const std::vector<Item>& items = OpenItems();
    const size_t count = items.size();
    if (count == 0) return;
    // With nothing selected the start lies one step outside: down begins at the last index and
    // lands on 0, up begins at 0 and lands on the last.
    size_t at = state_.item ? *state_.item : (step > 0 ? count - 1 : 0);
    // Bounded by the item count, so a pull-down of separators alone ends the search with the
    // selection unchanged.
    for (size_t tries = 0; tries < count; ++tries) {
        at = (at + (step > 0 ? 1 : count - 1)) % count;
        if (!items[at].IsSeparator()) {
            state_.item = at;
            return;
        }
    }
}

std::optional<USHORT> MenuNavigator::OnButtonDown(const MouseTarget& target) {
    // A click while Alt is held keeps its release from toggling the bar.
    altAlone_ = false;
    switch (target.where) {
        case MouseTarget::Where::Bar:
            if (target.index >= model_.Bar().size()) return std::nullopt;
            // A press on the title of the open pull-down closes it.
            if (state_.mode == Mode::PullDown && state_.bar == target.index) {
                Cancel();
                return std::nullopt;
            }
            return Activate(target.index, false);
        case MouseTarget::Where::PullDown:
            // The mode is tested first because OpenItems is meaningful only while a pull-down is
            // open. The press just selects; the release chooses.
            if (state_.mode == Mode::PullDown && target.index < OpenItems().size() &&
                !OpenItems()[target.index].IsSeparator()) {
                state_.item = target.index;
            }
            return std::nullopt;
        case MouseTarget::Where::Elsewhere:
            Cancel();
            return std::nullopt;
    }
    return std::nullopt;
}

// The press need not have been in the pull-down: pressing a bar title, dragging down and releasing
// on an item chooses it.
std::optional<USHORT> MenuNavigator::OnButtonUp(const MouseTarget& target) {
    if (state_.mode != Mode::PullDown || target.where != MouseTarget::Where::PullDown ||
        target.index >= OpenItems().size()) {
        return std::nullopt;
    }
    const Item& item = OpenItems()[target.index];
    if (item.IsSeparator()) return std::nullopt;
    state_.item = target.index;
    return Choose(item);
}

void MenuNavigator::OnMouseMove(const MouseTarget& target) {
    if (state_.mode != Mode::PullDown) return;
    if (target.where == MouseTarget::Where::PullDown && target.index < OpenItems().size()) {
        const bool selectable = !OpenItems()[target.index].IsSeparator();
        // A separator clears the selection, while leaving the pull-down for elsewhere keeps it.
        state_.item = selectable ? std::optional<size_t>(target.index) : std::nullopt;
    } else if (target.where == MouseTarget::Where::Bar && target.index < model_.Bar().size() &&
               target.index != state_.bar && model_.Bar()[target.index].HasPullDown()) {
        // Gliding to another title switches pull-downs without a click. The current title is
        // excluded above, as it would lose its selected item at each move.
        state_ = MenuState{Mode::PullDown, target.index, std::nullopt};
    }
}

}  // namespace platform::controls::menu
