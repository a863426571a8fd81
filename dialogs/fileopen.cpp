// The Open dialog: one list moves between drives and directories (which
// changes the process's current drive and directory), a second list picks a
// GIF file, and Open builds the full path in szGlobalFileName.
#include <stdio.h>
#include <string.h>

#include "kelvo.h"

#define ID_PATH 101
#define ID_FILENAME 102
#define ID_DIRLIST 103
#define ID_FILELIST 104

// The dialog's state outlives the dialog, so the next opening starts where
// the last one was left.
static CHAR szCurrDrive[4];
static ULONG dwAllDrives;
static CHAR szCurrDirSave[DIR_TEXT_SIZE];
static CHAR szFileName[NAME_TEXT_SIZE];
static CHAR szDirDriveSel[NAME_TEXT_SIZE];
static USHORT usSelected;

static void ShowFileName(HWND hWndDlg) { WinSetWindowText(WinWindowFromID(hWndDlg, ID_FILENAME), szFileName); }

// Selection query: the selected index, with the index last returned by either
// list as the start index, then that entry's text. FALSE when nothing is
// selected: then no text is copied and nothing may change.
static BOOL QuerySelection(HWND hWndDlg, USHORT idList, PSZ pszText, SHORT cchText) {
    usSelected = SHORT1FROMMR(WinSendDlgItemMsg(hWndDlg, idList, LM_QUERYSELECTION, MPFROMSHORT(usSelected), 0));
    if ((SHORT)usSelected == LIT_NONE) return FALSE;
    WinSendDlgItemMsg(hWndDlg, idList, LM_QUERYITEMTEXT, MPFROM2SHORT(usSelected, cchText), MPFROMP(pszText));
    return TRUE;
}

// Levels that LeaveUnusableDirectory climbs at most (each one shortens the
// path by two bytes or more), and unreadable directories in a row that the
// way up passes over.
#define MAX_LEVELS_UP 2048
#define MAX_LEVELS_SKIPPED 64

// The parent, or, when the system refuses it (it cannot be read, or its path
// is still too long), the nearest directory above it that the system lets
// the dialog enter.
static USHORT ChangeToParent(void) {
    CHAR szUp[3 * MAX_LEVELS_SKIPPED];
    USHORT usResult = ERROR_ACCESS_DENIED;
    SHORT i;

    strcpy(szUp, "..");
    for (i = 0; i < MAX_LEVELS_SKIPPED && (usResult == ERROR_ACCESS_DENIED || usResult == ERROR_FILENAME_EXCED_RANGE);
         i++) {
        usResult = DosChDir(szUp, 0L);
        if (i + 1 < MAX_LEVELS_SKIPPED) strcat(szUp, "\\..");
    }
    return usResult;
}

// A current directory that the dialog cannot name (its path is longer than
// the directory text holds) or search (the system refuses to read it) would
// show nothing to pick and no way back. The system never enters one through
// the dialog, but the program may have been started in one, or it may have
// changed since; the dialog then moves up to the nearest directory above it
// that it can name and search, or else to the root. The search for ".." reads the directory
// without looking up its entries; at the root it finds nothing.
static void LeaveUnusableDirectory(void) {
    CHAR szDir[DIR_TEXT_SIZE];
    USHORT cbDir;
    FILEFINDBUF findbuf;
    HDIR hdir;
    USHORT usCount;
    USHORT usResult;
    SHORT i;

    for (i = 0; i < MAX_LEVELS_UP; i++) {
        cbDir = sizeof szDir;
        if (DosQCurDir(0, szDir, &cbDir) == NO_ERROR) {
            if (szDir[0] == 0) return;
            hdir = HDIR_CREATE;
            usCount = 1;
            usResult = DosFindFirst("..", &hdir, FILE_DIRECTORY, &findbuf, sizeof findbuf, &usCount, 0L);
            DosFindClose(hdir);
            if (usResult == NO_ERROR) return;
        }
        if (ChangeToParent() != NO_ERROR) break;
    }
    // Nothing above it would do: the root of the drive.
    DosChDir("\\", 0L);
}

static void RefreshLists(HWND hWndDlg) {
    LeaveUnusableDirectory();
    FillPathName(hWndDlg, szCurrDrive, szCurrDirSave);
    strcpy(szFileName, "*.GIF");
    ShowFileName(hWndDlg);
    FillDirList(hWndDlg, dwAllDrives, szCurrDrive, szCurrDirSave);
    FillFileList(hWndDlg, szCurrDrive, szCurrDirSave, szFileName);
}

// A drive entry is "[-C-]", the parent "[..]", a subdirectory "[NAME]": the
// second character tells them apart.
static void PreviewDirEntry(HWND hWndDlg) {
    if (!QuerySelection(hWndDlg, ID_DIRLIST, szDirDriveSel, sizeof szDirDriveSel)) return;
    if (szDirDriveSel[1] == '-') {
        snprintf(szFileName, sizeof szFileName, "%c:\\*.GIF", szDirDriveSel[2]);
    } else {
        const size_t cch = strlen(szDirDriveSel);
        snprintf(szFileName, sizeof szFileName, "%.*s\\*.GIF", cch >= 2 ? (int)(cch - 2) : 0, szDirDriveSel + 1);
    }
    ShowFileName(hWndDlg);
}

// A directory the system does not let the dialog enter is reported; the
// dialog stays where it was.
static void ReportRefusedChange(HWND hWndDlg, PCSZ pszName, USHORT usResult) {
    CHAR szText[NAME_TEXT_SIZE + 64];

    switch (usResult) {
    case NO_ERROR:
        return;
    case ERROR_FILENAME_EXCED_RANGE:
        snprintf(szText, sizeof szText, "The path of %s would be longer than 255 characters", pszName);
        break;
    case ERROR_ACCESS_DENIED:
        snprintf(szText, sizeof szText, "The directory %s cannot be read", pszName);
        break;
    default:
        snprintf(szText, sizeof szText, "The directory %s cannot be opened", pszName);
        break;
    }
    WinMessageBox(HWND_DESKTOP, hWndDlg, szText, "File Error", 0, MB_OK);
}

static void EnterDirEntry(HWND hWndDlg) {
    size_t cch;
    USHORT usDrive;

    if (!QuerySelection(hWndDlg, ID_DIRLIST, szDirDriveSel, sizeof szDirDriveSel)) return;
    cch = strlen(szDirDriveSel);
    if (cch < 3) return;  // no bracketed entry: nothing the user picked
    if (szDirDriveSel[1] == '-') {
        usDrive = (USHORT)((BYTE)szDirDriveSel[2] - 64);
        DosSelectDisk(usDrive);
        szCurrDrive[0] = szDirDriveSel[2];
    } else if (szDirDriveSel[1] == '.') {
        ReportRefusedChange(hWndDlg, "..", ChangeToParent());
    } else {
        szDirDriveSel[cch - 1] = 0;
        ReportRefusedChange(hWndDlg, szDirDriveSel + 1, DosChDir(szDirDriveSel + 1, 0L));
    }
    RefreshLists(hWndDlg);
}

static void SelectFile(HWND hWndDlg) {
    if (!QuerySelection(hWndDlg, ID_FILELIST, szFileName, sizeof szFileName)) return;
    ShowFileName(hWndDlg);
}

// The drive, the directory, a backslash unless there is one already (at the
// root), and the name; a path longer than the viewer can hold is refused here
// rather than cut.
static BOOL BuildGlobalFileName(HWND hWndDlg) {
    CHAR szPath[GLOBAL_FILE_NAME_SIZE + NAME_TEXT_SIZE + DIR_TEXT_SIZE];
    size_t cch;

    snprintf(szPath, sizeof szPath, "%s%s", szCurrDrive, szCurrDirSave);
    cch = strlen(szPath);
    if (cch == 0 || szPath[cch - 1] != '\\') strcat(szPath, "\\");
    strcat(szPath, szFileName);
    if (strlen(szPath) >= sizeof szGlobalFileName) {
        WinMessageBox(HWND_DESKTOP, hWndDlg, "The path is longer than 255 characters", "File Error", 0, MB_OK);
        return FALSE;
    }
    strcpy(szGlobalFileName, szPath);
    return TRUE;
}

MRESULT FileOpenDlg(HWND hWndDlg, USHORT message, MPARAM mp1, MPARAM mp2) {
    USHORT wCurrDrive;

    switch (message) {
    case WM_INITDLG:
        DosQCurDisk(&wCurrDrive, &dwAllDrives);
        snprintf(szCurrDrive, sizeof szCurrDrive, "%c:\\", (CHAR)(wCurrDrive + 64));
        RefreshLists(hWndDlg);
        return 0;

    case WM_CONTROL:
        switch (SHORT1FROMMP(mp1)) {
        case ID_DIRLIST:
            if (SHORT2FROMMP(mp1) == LN_SELECT) PreviewDirEntry(hWndDlg);
            if (SHORT2FROMMP(mp1) == LN_ENTER) EnterDirEntry(hWndDlg);
            break;
        case ID_FILELIST:
            if (SHORT2FROMMP(mp1) == LN_SELECT) SelectFile(hWndDlg);
            if (SHORT2FROMMP(mp1) == LN_ENTER) {
                SelectFile(hWndDlg);
                WinPostMsg(hWndDlg, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
            }
            break;
        }
        return 0;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            if (BuildGlobalFileName(hWndDlg)) WinDismissDlg(hWndDlg, 1);
            break;
        case DID_CANCEL:
            WinDismissDlg(hWndDlg, 2);
            break;
        default:
            return 0;
        }
        return WinDefDlgProc(hWndDlg, message, mp1, mp2);
    }
    return WinDefDlgProc(hWndDlg, message, mp1, mp2);
}
