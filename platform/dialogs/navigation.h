// The dialog manager's keyboard rules over the items of a dialog, in template
// order, as pure functions: the first focus, Tab and Shift+Tab between
// WS_TABSTOP items, arrows within a WS_GROUP (a group runs from an item with
// WS_GROUP up to the next one), and where Enter goes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace platform::dialogs {

struct NavItem {
    bool tabStop = false;
    bool groupStart = false;
    bool canFocus = false;    // showing, enabled and of a class that takes the focus
    bool pushButton = false;
    bool isDefault = false;   // BS_DEFAULT
};

// The first WS_TABSTOP item that can take the focus, else the first item that
// can; nullopt for none.
std::optional<size_t> InitialFocus(std::span<const NavItem> items);

// Tab (forward) or Shift+Tab: the next WS_TABSTOP item that can take the
// focus, wrapping round; from no current item, the first or the last one.
std::optional<size_t> NextTabStop(std::span<const NavItem> items, std::optional<size_t> current, bool backward);

// An arrow: the next item of the current item's group that can take the
// focus, wrapping round within the group.
std::optional<size_t> NextInGroup(std::span<const NavItem> items, size_t current, bool backward);

enum class EnterAction {
    press,            // press the push button at `index`
    toFocusedControl, // let the focused control handle Enter itself
};

struct EnterTarget {
    EnterAction action = EnterAction::toFocusedControl;
    size_t index = 0;
};

// The focused push button, else the BS_DEFAULT one that can be pressed, else
// the focused control.
EnterTarget ChooseEnterTarget(std::span<const NavItem> items, std::optional<size_t> focus);

}  // namespace platform::dialogs
