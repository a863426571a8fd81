// The menu class WC_MENU: an action bar with pull-downs, built from the
// MENUDEF handed with WM_CREATE, and the key hook that lets F10, Alt and
// Alt+mnemonic reach it before the focus window sees them.
#pragma once

#include "platform/window.h"

namespace platform::controls::menu {

// Start-up: registers WC_MENU and the pull-down class and installs the hook.
void RegisterMenuClass();

// The hook: true when the frame's menu used the key.
bool MenuKeyHook(HWND frame, const QMSG& wmChar);

}  // namespace platform::controls::menu
