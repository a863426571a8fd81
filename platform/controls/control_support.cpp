// Shared pieces of the controls. The dialog font, once opened, is kept for
// good by the font module.
#include "controls/control_support.h"

#include <string>

#include "window/control.h"
#include "window/window_table.h"

namespace platform::controls {

// Gives the controls a copied view of a window, a shared font and a route to the owner for
// notifications and unused keys. The facts are copied out while the table is locked, so they are a
// snapshot that may be out of date once returned.
WindowFacts QueryWindowFacts(HWND hwnd) {
    auto windows = window::Windows().Lock();
    const window::Window* w = windows.Find(hwnd);
    if (w == nullptr) return {};
    return WindowFacts{true, w->text, w->windowClass->name, w->style, w->id, w->owner, w->parent, w->queue};
}

const text::Font* DialogFont() {
    std::string error;
    return text::SharedFont != nullptr ? text::SharedFont(kDialogFontPixelSize, &error) : nullptr;
}

const text::Font& ControlFont() {
    const text::Font* font = DialogFont();
    return font != nullptr ? *font : window::look::UiFont();
}

HWND NotifyTarget(HWND control) {
    const HWND owner = WinQueryWindow(control, QW_OWNER, FALSE);
    return owner != 0 ? owner : WinQueryWindow(control, QW_PARENT, FALSE);
}

MRESULT ForwardKey(HWND control, MPARAM mp1, MPARAM mp2) {
    const HWND target = NotifyTarget(control);
    // The desktop and object windows are no dialogs, so the key stops here and counts as unused.
    if (target == 0 || target == HWND_DESKTOP || target == HWND_OBJECT) return FALSE;
    return WinSendMsg(target, WM_CHAR, mp1, mp2);
}

}  // namespace platform::controls
