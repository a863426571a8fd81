// The image information dialog, with the values of the current file's logical
// screen descriptor, and the About dialog.
#include <stdio.h>

#include "kelvo.h"

MRESULT FileInfoDlg(HWND hWndDlg, USHORT message, MPARAM mp1, MPARAM mp2) {
    CHAR szColors[20];

    switch (message) {
    case WM_INITDLG:
        WinSetWindowText(WinWindowFromID(hWndDlg, 201), szGlobalFileName);
        WinSetDlgItemShort(hWndDlg, 202, (USHORT)sScreenWidth, TRUE);
        WinSetDlgItemShort(hWndDlg, 203, (USHORT)sScreenHeight, TRUE);
        WinSetWindowText(WinWindowFromID(hWndDlg, 204), bGlobalColorMapFollows ? "Y" : "N");
        WinSetDlgItemShort(hWndDlg, 205, (USHORT)sBitsOfColorRes, TRUE);
        // The bits per pel are shown as a number of colours: 8 gives 1 << 8 = 256. The count is
        // written as text first, while the numbers above go straight into their fields.
        snprintf(szColors, sizeof szColors, "%ld", (long)(LONG)(SHORT)(1 << sScreenBitsPerPixel));
        WinSetWindowText(WinWindowFromID(hWndDlg, 206), szColors);
        return 0;  // the platform sets the focus

    case WM_COMMAND:
        // OK alone closes the dialog; another command is answered with 0 and never reaches the
        // default procedure.
        if (SHORT1FROMMP(mp1) != DID_OK) return 0;
        WinDismissDlg(hWndDlg, 1);
        return WinDefDlgProc(hWndDlg, message, mp1, mp2);
    }
    return WinDefDlgProc(hWndDlg, message, mp1, mp2);
}

MRESULT AboutBoxDlg(HWND hWndDlg, USHORT message, MPARAM mp1, MPARAM mp2) {
    if (message == WM_COMMAND) {
        // Command 301 closes this box. Messages other than WM_COMMAND go to the default procedure
        // untouched.
        if (SHORT1FROMMP(mp1) != 301) return 0;
        WinDismissDlg(hWndDlg, 1);
    }
    return WinDefDlgProc(hWndDlg, message, mp1, mp2);
}
