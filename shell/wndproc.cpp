// The client window procedure: window creation and destruction with the
// drawing objects and the decoder thread, the menu commands, the two messages
// that start and finish a file, and the viewer state they drive. Painting,
// sizing, scrolling and keys go to the view.
#include <string.h>

#include "kelvo.h"

// 1 idle (no picture yet), 2 decoding (the decoder owns the file and the
// bitmaps), 3 shown.
SHORT sStatus;
CHAR Title[TITLE_SIZE];

// "KELVO - " and "Working..." while decoding, else the file's path; a path
// too long for the title keeps its end behind "...", cut at a character.
void UpdateTitle(void) {
    static const CHAR szPrefix[] = "KELVO - ";
    static const CHAR szCut[] = "...";
    const CHAR* pszText = sStatus == 2 ? "Working..." : szGlobalFileName;
    const size_t cchPrefix = sizeof szPrefix - 1;
    const size_t cchRoom = TITLE_SIZE - cchPrefix - 1;
    size_t cchText = strlen(pszText);

    memcpy(Title, szPrefix, cchPrefix);
    if (cchText <= cchRoom) {
        memcpy(Title + cchPrefix, pszText, cchText + 1);
    } else {
        const CHAR* pszEnd = pszText + cchText - (cchRoom - (sizeof szCut - 1));
        while ((*pszEnd & 0xC0) == 0x80) pszEnd++;
        memcpy(Title + cchPrefix, szCut, sizeof szCut - 1);
        memcpy(Title + cchPrefix + sizeof szCut - 1, pszEnd, strlen(pszEnd) + 1);
    }
    WinSetWindowText(hwndFrame, Title);
}

void EnableMenuItem(HWND hwnd, SHORT sMenuItem, USHORT bEnable) {
    // Through the client's parent, so that this works before hwndFrame is set.
    HWND hwndParent = WinQueryWindow(hwnd, QW_PARENT, FALSE);
    HWND hwndMenu = WinWindowFromID(hwndParent, FID_MENU);
    WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(sMenuItem, TRUE),
               MPFROM2SHORT(MIA_DISABLED, bEnable ? 0 : MIA_DISABLED));
}

MRESULT BaseWndProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    static DECODEPARAM DecodeParams;
    // The state before the file being decoded: a file that gives no picture
    // leaves the viewer in it, as a refused file does.
    static SHORT sStatusBefore;
    static USHORT tidDecoder;
    static USHORT iThreadStack[5120];
    USHORT usDlgReturn;
    MRESULT retc = 0;

    switch (msg) {
    case WM_CREATE:
        BaseCreateObjects(WinOpenWindowDC(hwnd));
        // The About dialog is the first thing the user sees once the loop runs.
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(406), 0);
        // Set before the thread exists, so the decoder parks as soon as it starts.
        DosSemSet(&DecodeParams.ulSemTrigger);
        tidDecoder = (USHORT)_beginthread(ProcessData, iThreadStack, sizeof iThreadStack, &DecodeParams);
        sStatus = 1;
        EnableMenuItem(hwnd, 501, FALSE);
        break;

    case WM_DESTROY:
        // A decoder in the middle of a file is stopped before anything it may
        // be drawing with is released.
        if (sStatus == 2) DosSuspendThread(tidDecoder);
        BaseDestroyWindow(hwnd);
        break;

    case WM_SIZE:
        ResizeView(hwnd);
        break;

    case WM_MINMAXFRAME:
        if (((PSWP)PVOIDFROMMP(mp1))->fs & SWP_MAXIMIZE)
            ResizeView(hwnd);
        else
            retc = WinDefWindowProc(hwnd, msg, mp1, mp2);
        break;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case 201:  // Exit
            WinPostMsg(hwnd, WM_QUIT, 0, 0);
            break;
        case 202:  // Resume
            break;
        case 401:  // Open
            usDlgReturn = WinDlgBox(HWND_DESKTOP, hwnd, FileOpenDlg, 0, 100, NULL);
            if (usDlgReturn == DID_OK) WinPostMsg(hwnd, WM_USER + 10, 0, 0);
            break;
        case 406:  // About
            WinDlgBox(HWND_DESKTOP, hwnd, AboutBoxDlg, 0, 300, NULL);
            break;
        case 501:  // Info
            WinDlgBox(HWND_DESKTOP, hwnd, FileInfoDlg, 0, 200, NULL);
            break;
        default:  // New, Save, Save As
            retc = WinDefWindowProc(hwnd, msg, mp1, mp2);
            break;
        }
        break;

    case WM_PAINT:
        PaintPicture(hwnd);
        break;

    case WM_VSCROLL:
        ScrollVertically(hwnd, mp2);
        break;

    case WM_HSCROLL:
        ScrollHorizontally(hwnd, mp2);
        break;

    case WM_INITMENU:
        // Without a decoder thread no file can be started.
        if (tidDecoder == 0xFFFF && SHORT1FROMMP(mp1) == 400) EnableMenuItem(hwnd, 401, FALSE);
        break;

    case WM_CHAR:
        retc = ForwardScrollKey(mp1, mp2);
        break;

    case WM_USER + 10:  // read the header of szGlobalFileName and start decoding it
        if (!ProcessHeader(hwnd)) break;
        sStatusBefore = sStatus;
        sStatus = 2;
        UpdateTitle();
        ResetScrollBars(hwnd);
        DecodeParams.hWnd = hwnd;
        DosSemClear(&DecodeParams.ulSemTrigger);
        EnableMenuItem(hwnd, 401, FALSE);
        EnableMenuItem(hwnd, 501, TRUE);
        break;

    case WM_USER + 11:  // the decoder has finished the file
        // Without a master bitmap (the decoder has said why, unless the
        // screen has no pels) there is no picture: the earlier one went when
        // the file began, nothing scrolls, and the state is the one the file
        // found; idle has no Info.
        if (hMasterBitmap != 0) {
            sStatus = 3;
        } else {
            sStatus = sStatusBefore;
            ResetScrollBars(hwnd);
            if (sStatus == 1) EnableMenuItem(hwnd, 501, FALSE);
        }
        WinInvalidateRect(hwnd, NULL, FALSE);
        EnableMenuItem(hwnd, 401, TRUE);
        break;

    default:
        retc = WinDefWindowProc(hwnd, msg, mp1, mp2);
        break;
    }
    return retc;
}
