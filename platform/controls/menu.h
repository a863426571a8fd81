// The menu class WC_MENU: an action bar with pull-downs, built from the
// MENUDEF handed with WM_CREATE, and the key hook that lets F10, Alt and
// Alt+mnemonic reach it before the focus window sees them. Its items and
// behaviour without a window are menu_model.h; where its parts lie, which
// painting and hit-testing share, is menu_layout.h.
#pragma once

#include "controls/menu_layout.h"

namespace platform::controls::menu {

// The class of an open pull-down: a native popup owned by the action bar.
inline constexpr const char* kPullDownClass = "#MENUPULLDOWN";

// The measure of the window system's UI font, which menus are drawn in.
TextMeasure UiMeasure();

}  // namespace platform::controls::menu
