// The push button class (WC_BUTTON): a click (press and release over it),
// Space or Enter while it has the focus, or BM_CLICK press it, which posts
// WM_COMMAND with its id to its owner, or WM_HELP for a BS_HELP button.
// BS_DEFAULT draws it with a thick border, and the focus shows as a dotted
// frame inside it.
#pragma once

#include "platform/window.h"

namespace platform::controls {

MRESULT ButtonProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Registers WC_BUTTON (called once, from module/startup.cpp).
void RegisterButtonClass();

}  // namespace platform::controls
