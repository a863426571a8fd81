// The static control class (WC_STATIC): SS_TEXT, a line of text aligned by
// its DT_ flags; SS_ICON, the pointer resource its text names ("#1"),
// centred and scaled down to fit; SS_FGNDRECT, a rectangle in the foreground
// colour. It never takes the focus and answers no input.
#pragma once

#include "platform/window.h"

namespace platform::controls {

MRESULT StaticProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Registers WC_STATIC (called once, from module/startup.cpp).
void RegisterStaticClass();

}  // namespace platform::controls
