// What the controls share: a window's text, style and class read from the
// window table, the font they draw with (the dialog font, which also sets the
// dialog units), and the way a control hands the keys it does not use to its
// owner (a dialog, whose procedure passes them on to WinDefDlgProc).
#pragma once

#include <string>

#include "platform/window.h"
#include "text/font.h"

namespace platform::controls {

struct WindowFacts {
    bool exists = false;
    std::string text;
    std::string className;
    ULONG style = 0;
    USHORT id = 0;
    HWND owner = 0;
    HWND parent = 0;
    HMQ queue = 0;  // of the thread the window belongs to
};

WindowFacts QueryWindowFacts(HWND hwnd);

// The dialog font: DejaVu Sans at a size at which every text of the program's
// templates fits its rectangle, opened on first use; nullptr when it is missing.
inline constexpr int kDialogFontPixelSize = 13;
const text::Font* DialogFont();

// The dialog font; the window system's UI font when DejaVu Sans could not be
// opened at the dialog size.
const text::Font& ControlFont();

// The owner of a control, else its parent: where notifications go.
HWND NotifyTarget(HWND control);

// Sends a WM_CHAR the control did not use to its owner; the owner's answer.
MRESULT ForwardKey(HWND control, MPARAM mp1, MPARAM mp2);

inline bool IsKeyDown(MPARAM mp1) { return (SHORT1FROMMP(mp1) & KC_KEYUP) == 0; }
// The virtual key of a WM_CHAR, 0 for none.
inline USHORT VirtualKeyOf(MPARAM mp1, MPARAM mp2) {
    return (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) != 0 ? SHORT2FROMMP(mp2) : USHORT{0};
}

}  // namespace platform::controls
