// What the Open dialog shows of where the user is: the shortened path of the
// current directory, the drives and subdirectories, and the GIF files there.
#include <stdio.h>
#include <string.h>

#include "kelvo.h"

#define ID_PATH 101
#define ID_DIRLIST 103
#define ID_FILELIST 104

#define FULL_PATH_SIZE 25
#define PATTERN_SIZE (4 + DIR_TEXT_SIZE + NAME_TEXT_SIZE)

// Moves a pointer into a text forward to the start of a character, so that a
// cut never splits one.
static PCSZ CharacterStart(PCSZ psz) {
    while ((*psz & 0xC0) == 0x80) psz++;
    return psz;
}

void FillPathName(HWND hWndDlg, PSZ szCurrDrive, PSZ szCurrDirSave) {
    CHAR szCurrDir[DIR_TEXT_SIZE];
    CHAR szFullPath[FULL_PATH_SIZE];
    USHORT cbDir = DIR_TEXT_SIZE;
    PCSZ pszShown;
    size_t cchRoom;

    // A directory that cannot be read shows as the drive alone.
    if (DosQCurDir((USHORT)((BYTE)szCurrDrive[0] - 64), szCurrDirSave, &cbDir) != NO_ERROR) szCurrDirSave[0] = 0;

    strcpy(szCurrDir, szCurrDirSave);
    snprintf(szFullPath, sizeof szFullPath, "%s", szCurrDrive);
    pszShown = szCurrDir;

    // A long directory text shows as "..\" and as many whole trailing
    // components as fit in 9 characters, at least the last one.
    if (strlen(szCurrDir) > 12) {
        strcat(szFullPath, "..\\");
        while (strlen(pszShown) > 9) {
            PCSZ pszBackslash = strchr(pszShown, '\\');
            if (pszBackslash == NULL) break;
            pszShown = pszBackslash + 1;
        }
    }
    // A last component too long for the field keeps its end.
    cchRoom = sizeof szFullPath - 1 - strlen(szFullPath);
    if (strlen(pszShown) > cchRoom) pszShown = CharacterStart(pszShown + strlen(pszShown) - cchRoom);
    strcat(szFullPath, pszShown);

    WinSetWindowText(WinWindowFromID(hWndDlg, ID_PATH), szFullPath);
}

void FillDirList(HWND hWndDlg, ULONG dwAllDrives, PSZ szCurrDrive, PSZ szCurrDirSave) {
    CHAR szPattern[PATTERN_SIZE];
    CHAR szDirBuffer[NAME_TEXT_SIZE];
    FILEFINDBUF findbuf;
    HDIR hdir = HDIR_CREATE;
    USHORT usSearchCount = 500;
    USHORT usAttribute;
    ULONG ulMask;
    SHORT i;
    size_t cch;

    WinSendDlgItemMsg(hWndDlg, ID_DIRLIST, LM_DELETEALL, 0, 0);

    snprintf(szPattern, sizeof szPattern, "%s%s", szCurrDrive, szCurrDirSave);
    cch = strlen(szPattern);
    strcat(szPattern, cch > 0 && szPattern[cch - 1] == '\\' ? "*" : "\\*");

    // One entry for every drive that exists, bit 0 for A up to bit 25 for Z.
    for (i = 0, ulMask = 1; i < 26; i++, ulMask <<= 1) {
        if (dwAllDrives & ulMask) {
            strcpy(szDirBuffer, "[-?-]");
            szDirBuffer[2] = (CHAR)('A' + i);
            WinSendDlgItemMsg(hWndDlg, ID_DIRLIST, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(szDirBuffer));
        }
    }

    // FILE_DIRECTORY returns plain files too; the attribute word of each name
    // tells the directories.
    if (DosFindFirst(szPattern, &hdir, FILE_DIRECTORY, &findbuf, sizeof findbuf, &usSearchCount, 0L) == NO_ERROR &&
        usSearchCount != 0) {
        do {
            usAttribute = 0;
            if (DosQFileMode(findbuf.achName, &usAttribute, 0L) == NO_ERROR && (usAttribute & (FILE_DIRECTORY | 0x80)) &&
                strcmp(findbuf.achName, ".") != 0) {
                snprintf(szDirBuffer, sizeof szDirBuffer, "[%s]", findbuf.achName);
                WinSendDlgItemMsg(hWndDlg, ID_DIRLIST, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                                  MPFROMP(szDirBuffer));
            }
        } while (DosFindNext(hdir, &findbuf, sizeof findbuf, &usSearchCount) == NO_ERROR);
    }
    DosFindClose(hdir);
}

void FillFileList(HWND hWndDlg, PSZ szCurrDrive, PSZ szCurrDirSave, PSZ szFileName) {
    CHAR szPattern[PATTERN_SIZE];
    FILEFINDBUF findbuf;
    HDIR hdir = HDIR_CREATE;
    USHORT usSearchCount = 500;
    size_t cch;

    WinSendDlgItemMsg(hWndDlg, ID_FILELIST, LM_DELETEALL, 0, 0);

    snprintf(szPattern, sizeof szPattern, "%s%s", szCurrDrive, szCurrDirSave);
    cch = strlen(szPattern);
    if (cch == 0 || szPattern[cch - 1] != '\\') strcat(szPattern, "\\");
    strncat(szPattern, szFileName, sizeof szPattern - strlen(szPattern) - 1);

    if (DosFindFirst(szPattern, &hdir, FILE_NORMAL, &findbuf, sizeof findbuf, &usSearchCount, 0L) == NO_ERROR &&
        usSearchCount != 0) {
        do {
            WinSendDlgItemMsg(hWndDlg, ID_FILELIST, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                              MPFROMP(findbuf.achName));
        } while (DosFindNext(hdir, &findbuf, sizeof findbuf, &usSearchCount) == NO_ERROR);
    }
    DosFindClose(hdir);
}
