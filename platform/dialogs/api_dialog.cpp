// The C entry points of the dialog manager: WinDlgBox loads a template from a
// module, makes the dialog, sends WM_INITDLG and runs it modally;
// WinDismissDlg ends it; the item calls address a dialog's items by id.
#include <cstdio>

#include "common/anchor.h"
#include "controls/control_support.h"
#include "dialogs/dialog_table.h"
#include "dialogs/dialog_units.h"
#include "dialogs/dialog_window.h"
#include "dialogs/template_layout.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/resource.h"
#include "platform/window.h"
#include "window/queue.h"

using namespace platform::dialogs;
namespace controls = platform::controls;
namespace window = platform::window;

namespace {

USHORT Refuse(ERRORID error) {
    platform::RecordError(error);
    return DID_ERROR;
}

}  // namespace

extern "C" {

// The parent is the desktop; the owner none or a window. A procedure of null
// leaves everything to WinDefDlgProc.
USHORT WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, USHORT idDlg,
                 PVOID pCreateParams) {
    platform::kernel::SuspensionPoint();
    if (window::CurrentMessageQueue() == nullptr) return Refuse(PMERR_NO_MSG_QUEUE);
    if (hwndParent != 0 && hwndParent != HWND_DESKTOP) return Refuse(PMERR_INVALID_HWND);
    if (hwndOwner != 0 && !controls::QueryWindowFacts(hwndOwner).exists) return Refuse(PMERR_INVALID_HWND);

    ULONG size = 0;
    const auto* dialog = static_cast<const DLGTEMPLATEDEF*>(DosGetResource(hmod, RT_DIALOG, idDlg, &size));
    if (dialog == nullptr) return Refuse(PMERR_RESOURCE_NOT_FOUND);
    RECTL desktop{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    const TemplateLayout layout =
        LayoutTemplate(*dialog, size, DialogFontUnits(), SIZEL{desktop.xRight, desktop.yTop});
    if (!layout.plan) return Refuse(PMERR_INVALID_PARAMETER);

    const PFNWP procedure = pfnDlgProc != nullptr ? pfnDlgProc : WinDefDlgProc;
    const HWND hwnd = CreateDialog(*layout.plan, hwndOwner, procedure, platform::display::WindowKind::Dialog);
    if (hwnd == 0) return Refuse(PMERR_INVALID_PARAMETER);

    // FALSE: the procedure set no focus, so the dialog manager does.
    const HWND proposed = InitialFocusOf(hwnd);
    const bool focusSet = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(proposed), MPFROMP(pCreateParams)) != FALSE;
    HWND focus = 0;
    if (!focusSet) {
        focus = InitialFocusOf(hwnd);
        if (focus == 0) focus = hwnd;
    }
    return RunModal(hwnd, hwndOwner, (layout.plan->style & WS_VISIBLE) != 0, focus);
}

BOOL WinDismissDlg(HWND hwndDlg, USHORT usResult) {
    platform::kernel::SuspensionPoint();
    const auto record = FindDialog(hwndDlg);
    if (record == nullptr) {
        platform::RecordError(PMERR_INVALID_HWND);
        return FALSE;
    }
    record->result = usResult;
    record->dismissed = true;
    WinShowWindow(hwndDlg, FALSE);
    // From another thread: wake the modal loop, which looks at the mark only
    // between messages.
    if (controls::QueryWindowFacts(hwndDlg).queue != platform::CurrentQueue()) WinPostMsg(hwndDlg, WM_NULL, 0, 0);
    return TRUE;
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, USHORT idItem, USHORT msg, MPARAM mp1, MPARAM mp2) {
    platform::kernel::SuspensionPoint();
    const HWND item = WinWindowFromID(hwndDlg, idItem);
    return item == 0 ? 0 : WinSendMsg(item, msg, mp1, mp2);
}

BOOL WinSetDlgItemShort(HWND hwndDlg, USHORT idItem, USHORT usValue, BOOL fSigned) {
    platform::kernel::SuspensionPoint();
    const HWND item = WinWindowFromID(hwndDlg, idItem);
    if (item == 0) return FALSE;
    char text[8];
    if (fSigned) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<SHORT>(usValue)));
    } else {
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(usValue));
    }
    return WinSetWindowText(item, text);
}

}  // extern "C"
