// Start-up and shutdown of the main window: the message queue, the window
// class, the standard frame window with its menu, accelerators, icon and
// scroll bars, and the release of the drawing objects at destruction.
#include <string.h>

#include "kelvo.h"

static CHAR szClassName[] = "KELVO";

BOOL BaseInitApp(void) {
    ULONG ctlData;

    hmq = WinCreateMsgQueue(hab, 0);
    if (hmq == 0) return FALSE;

    strcpy(szGlobalFileName, "NONE");

    if (!WinRegisterClass(hab, szClassName, BaseWndProc, CS_SIZEREDRAW, 0)) return FALSE;

    // Title bar, system menu, menu, sizing border, minimise and maximise
    // buttons, both scroll bars, shell position, task list, icon, accelerators.
    ctlData = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
              FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON | FCF_ACCELTABLE;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &ctlData, szClassName, NULL, 0L, 0, 1, &hwndClient);

    WinShowWindow(hwndFrame, TRUE);
    UpdateTitle();

    // Until a picture larger than the client area is shown.
    WinEnableWindow(WinWindowFromID(hwndFrame, FID_VERTSCROLL), FALSE);
    WinEnableWindow(WinWindowFromID(hwndFrame, FID_HORZSCROLL), FALSE);
    return TRUE;
}

// Each presentation space goes before its device context; the window device
// context goes with the window.
void BaseDestroyWindow(HWND hwnd) {
    (void)hwnd;
    if (hMasterBitmap != 0) {
        GpiSetBitmap(hMasterPS, NULLHANDLE);
        GpiDeleteBitmap(hMasterBitmap);
    }
    GpiDestroyPS(hMasterPS);
    DevCloseDC(hMasterDC);
    GpiDestroyPS(hImageLPS);
    DevCloseDC(hImageLDC);
    GpiDestroyPS(hPS);
}
