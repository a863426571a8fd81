// C entry points for window classes, window creation and destruction, and
// default window processing.
#include "common/anchor.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "window/classes.h"
#include "window/dispatch.h"
#include "window/lifecycle.h"

using namespace platform::window;
using platform::IsValidAnchor;
using platform::SetLastError;

extern "C" {

// A name registered again replaces the class for the windows created from
// then on; built-in class names cannot be taken.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, USHORT cbWindowData) {
    platform::kernel::SuspensionPoint();
    if (!IsValidAnchor(hab)) return FALSE;
    if (pszClassName == nullptr || pfnWndProc == nullptr ||
        !RegisterClass(WindowClass{pszClassName, pfnWndProc, flStyle, cbWindowData, false})) {
        SetLastError(hab, PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, SHORT x, SHORT y, SHORT cx,
                     SHORT cy, HWND hwndOwner, HWND hwndInsertBehind, USHORT id, PVOID pCtlData,
                     PVOID pPresParams) {
    platform::kernel::SuspensionPoint();
    return CreateWindow(CREATESTRUCT{hwndParent, pszClass, pszName, flStyle, x, y, cx, cy, hwndOwner,
                                     hwndInsertBehind, id, pCtlData, pPresParams});
}

BOOL WinDestroyWindow(HWND hwnd) {
    platform::kernel::SuspensionPoint();
    return DestroyWindow(hwnd) ? TRUE : FALSE;
}

MRESULT WinDefWindowProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    platform::kernel::SuspensionPoint();
    return DefaultProcedure(hwnd, msg, mp1, mp2);
}

}  // extern "C"
