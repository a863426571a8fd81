// The menu's behaviour without a window: the selected action bar item, the
// open pull-down and its selected item, driven by keys and by mouse actions
// already hit-tested. The menu window compares the state before and after
// each call to open and close pull-downs and to post the chosen command.
#pragma once

#include <cstddef>
#include <optional>

#include "controls/menu/menu_model.h"
#include "platform/window.h"

namespace platform::controls::menu {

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
