// Making a dialog from a DialogPlan and running it modally. Both WinDlgBox and
// the on-screen message boxes go through here.
#pragma once

#include "dialogs/dialog_plan.h"
#include "display/display.h"
#include "platform/window.h"

namespace platform::dialogs {

// The frame as a hidden top-level window of `kind` owned by `owner`, its
// procedure replaced by `procedure`, then the items in order (the first on
// top of the z-order), owned by the frame. 0, with nothing left behind, when
// the frame or any item cannot be made.
HWND CreateDialog(const DialogPlan& plan, HWND owner, PFNWP procedure, display::WindowKind kind);

// The modal part of a dialog's life. Disables the owner's top-level window,
// shows the dialog (unless `show` is false or it was dismissed already) and
// gives `focus` the focus (0: leave it), then dispatches every message of the
// thread until WinDismissDlg, the dialog's or its owner's destruction, or
// WM_QUIT (posted again for the outer loop). Then it restores the owner's
// previous enabled state, destroys the dialog and gives the focus back to the
// window that had it (or else the owner). Returns the dismissal's result,
// DID_ERROR without one.
USHORT RunModal(HWND dialog, HWND owner, bool show, HWND focus);

// The dialog's first focus: its first WS_TABSTOP item that can take the
// focus, else its first item that can, else 0.
HWND InitialFocusOf(HWND dialog);

}  // namespace platform::dialogs
