// The list box class (WC_LISTBOX), single selection: the LM_ messages over a
// ListBoxModel, a vertical scroll bar (a WC_SCROLLBAR child) for lists longer
// than the box, selection by mouse, arrows, Page Up/Down, Home/End and first
// letter, and WM_CONTROL notifications to the owner with the list's id in the
// low word of mp1: LN_SELECT on every change of selection, LN_ENTER on Enter
// or a double click.
#pragma once

#include "platform/window.h"

namespace platform::controls {

MRESULT ListBoxProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Registers WC_LISTBOX (called once, from module/startup.cpp).
void RegisterListBoxClass();

}  // namespace platform::controls
