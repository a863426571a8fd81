// The built-in controls as the window system's start-up sees them: one
// function each, which registers the control's classes with
// RegisterBuiltInClass (window/control.h) and installs the hooks it needs.
// The start-up table (startup/startup.cpp) calls each once, after WC_FRAME.
#pragma once

namespace platform::controls {

namespace menu {
void RegisterMenuClass();  // WC_MENU, its pull-down class, the menu key hook
}
namespace scrollbar {
void RegisterScrollBarClass();  // WC_SCROLLBAR
}
namespace accel {
void InstallAccelerators();  // the frame's accelerator key hook
}
void RegisterStaticClass();   // WC_STATIC
void RegisterButtonClass();   // WC_BUTTON
void RegisterListBoxClass();  // WC_LISTBOX

}  // namespace platform::controls
