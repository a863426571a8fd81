// The front of a GIF87a stream, read on the window thread: the buffered byte
// reader, the six-byte signature, the seven-byte logical screen descriptor and
// the global colour map, which becomes the palette block of the file.
#include <stdio.h>
#include <string.h>

#include "kelvo.h"

CHAR szGlobalFileName[GLOBAL_FILE_NAME_SIZE];
HFILE hFile;
BYTE DiskInputBuffer[DISK_INPUT_BUFFER_SIZE];
SHORT cDiskInCnt;
SHORT cDiskInOff;
BYTE PackedDataBuffer[PACKED_DATA_BUFFER_SIZE];

// The longest format's own characters, a path of up to 255 and the terminator.
static CHAR szMessage[48 + GLOBAL_FILE_NAME_SIZE];

SHORT sScreenWidth;
SHORT sScreenHeight;
USHORT bGlobalColorMapFollows;
SHORT sBitsOfColorRes;
SHORT sScreenBitsPerPixel;
SHORT sNumberOfColorMapEntries;
SHORT sBackgroundColor;
LONG lBackgroundColor;
BYTE bCurrentByte;

SEL selBitmapInfo;
PBITMAPINFO ptrBitmapInfo;
RGB* pGlobalColorMap;

static void ReportError(HWND hWnd, PCSZ pszText, PCSZ pszTitle) {
    WinMessageBox(HWND_DESKTOP, hWnd, pszText, pszTitle, 0, MB_OK);
}

// Refills DiskInputBuffer with one read. A read that fails, or one with no
// file open (hFile 0), counts as the end of the file.
BOOL ReadDiskInputBuffer(HWND hWnd) {
    USHORT cbRead = 0;
    if (hFile == 0 || DosRead(hFile, DiskInputBuffer, DISK_INPUT_BUFFER_SIZE, &cbRead) != NO_ERROR) cbRead = 0;
    cDiskInCnt = (SHORT)cbRead;
    if (cDiskInCnt == 0) {
        // cDiskInOff stays as it is, so every later call reads and reports again.
        ReportError(hWnd, "Read Past End Of File", "File Error");
        return FALSE;
    }
    cDiskInOff = 0;
    return TRUE;
}

SHORT GetBytes(HWND hWnd, PBYTE pbTo, SHORT cCount) {
    SHORT cDone = 0;
    while (cDone < cCount) {
        // GetByte refills the buffer when it is used up, or reports the end of
        // the file; the bytes it holds after that one go at once.
        const SHORT sByte = GetByte(hWnd);
        if (sByte == -1) break;
        pbTo[cDone++] = (BYTE)sByte;
        SHORT cRun = (SHORT)(cDiskInCnt - cDiskInOff);
        if (cRun > cCount - cDone) cRun = (SHORT)(cCount - cDone);
        memcpy(pbTo + cDone, DiskInputBuffer + cDiskInOff, (size_t)cRun);
        cDiskInOff = (SHORT)(cDiskInOff + cRun);
        cDone = (SHORT)(cDone + cRun);
    }
    return cDone;
}

// A file that cannot be opened is said so, with the reason the open gave:
// read as an empty file it would look like a damaged one.
static void ReportOpenError(HWND hWnd, USHORT usError) {
    switch (usError) {
    case ERROR_SHARING_VIOLATION:
        snprintf(szMessage, sizeof szMessage, "%s cannot be opened: in use by another program", szGlobalFileName);
        break;
    case ERROR_ACCESS_DENIED:
        snprintf(szMessage, sizeof szMessage, "%s cannot be opened: access denied", szGlobalFileName);
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        snprintf(szMessage, sizeof szMessage, "%s cannot be opened: no such file", szGlobalFileName);
        break;
    case ERROR_NOT_REGULAR_FILE:
        snprintf(szMessage, sizeof szMessage, "%s cannot be opened: not a plain file", szGlobalFileName);
        break;
    default:
        snprintf(szMessage, sizeof szMessage, "%s cannot be opened: error %u", szGlobalFileName, usError);
        break;
    }
    ReportError(hWnd, szMessage, "File Error");
}

static void CloseInputFile(void) {
    if (hFile != 0) DosClose(hFile);
    hFile = 0;
}

USHORT ProcessHeader(HWND hWnd) {
    USHORT usAction;
    USHORT usError;
    SHORT i;

    // Nothing left over from the previous file may be delivered.
    cDiskInCnt = 0;
    cDiskInOff = 0;

    usError = DosOpen(szGlobalFileName, &hFile, &usAction, 0L, FILE_NORMAL, FILE_OPEN,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE, 0L);
    if (usError != NO_ERROR) {
        hFile = 0;
        ReportOpenError(hWnd, usError);
        return 0;
    }

    for (i = 0; i < 6; i++) PackedDataBuffer[i] = (BYTE)GetByte(hWnd);
    PackedDataBuffer[6] = 0;

    if (memcmp(PackedDataBuffer, "GIF87a", 6) != 0) {
        snprintf(szMessage, sizeof szMessage, "%s is not a valid GIF File", szGlobalFileName);
        ReportError(hWnd, szMessage, "File Error");
        CloseInputFile();
        return 0;
    }

    if (!InitializeGIFInfo(hWnd)) {
        CloseInputFile();
        return 0;
    }
    return 1;
}

// The colours of a file that brings no global colour map: black and white
// first, as a two-colour picture expects them, then the 6 x 6 x 6 colour cube,
// then a grey ramp up to white.
static void FillDefaultPalette(void) {
    static const BYTE abCubeLevel[6] = {0, 51, 102, 153, 204, 255};
    SHORT i;

    pGlobalColorMap[0].bRed = pGlobalColorMap[0].bGreen = pGlobalColorMap[0].bBlue = 0;
    pGlobalColorMap[1].bRed = pGlobalColorMap[1].bGreen = pGlobalColorMap[1].bBlue = 255;
    for (i = 0; i < 216; i++) {
        pGlobalColorMap[2 + i].bRed = abCubeLevel[i / 36];
        pGlobalColorMap[2 + i].bGreen = abCubeLevel[(i / 6) % 6];
        pGlobalColorMap[2 + i].bBlue = abCubeLevel[i % 6];
    }
    for (i = 218; i < 256; i++) {
        const BYTE bGrey = (BYTE)((i - 218) * 255 / 37);
        pGlobalColorMap[i].bRed = pGlobalColorMap[i].bGreen = pGlobalColorMap[i].bBlue = bGrey;
    }
}

USHORT InitializeGIFInfo(HWND hWnd) {
    BYTE bLow, bHigh;
    SHORT i;
    LONG lRgb;

    // Logical screen descriptor: width and height low byte first, flags,
    // background index, and a byte that must be 0.
    bLow = (BYTE)GetByte(hWnd);
    bHigh = (BYTE)GetByte(hWnd);
    sScreenWidth = (SHORT)(bLow + 256 * bHigh);
    bLow = (BYTE)GetByte(hWnd);
    bHigh = (BYTE)GetByte(hWnd);
    sScreenHeight = (SHORT)(bLow + 256 * bHigh);

    bCurrentByte = (BYTE)GetByte(hWnd);
    bGlobalColorMapFollows = (bCurrentByte & 0x80) ? 1 : 0;
    sBitsOfColorRes = (SHORT)(((bCurrentByte >> 4) & 0x07) + 1);
    sScreenBitsPerPixel = (SHORT)((bCurrentByte & 0x07) + 1);
    sNumberOfColorMapEntries = (SHORT)(1 << sScreenBitsPerPixel);

    sBackgroundColor = (SHORT)(BYTE)GetByte(hWnd);

    if ((BYTE)GetByte(hWnd) != 0) {
        ReportError(hWnd, "Screen Descriptor not terminated with null", "GIF Initialization Error");
        return 0;
    }

    // The screen's sides are signed 16-bit values everywhere the picture is
    // placed, centred and scrolled; a side of 32768 or more would turn negative.
    if (sScreenWidth < 0 || sScreenHeight < 0) {
        ReportError(hWnd, "Logical Screen larger than 32767 pels", "GIF Initialization Error");
        return 0;
    }

    if (DosAllocSeg(PALETTE_BLOCK_SIZE, &selBitmapInfo, 0) != NO_ERROR) {
        ReportError(hWnd, "Not enough memory for the colour table", "GIF Initialization Error");
        return 0;
    }
    ptrBitmapInfo = (PBITMAPINFO)MAKEP(selBitmapInfo, 0);
    pGlobalColorMap = (RGB*)((PBYTE)ptrBitmapInfo + 12);

    if (bGlobalColorMapFollows == 0) {
        FillDefaultPalette();
        return 1;
    }

    // The file stores red, green, blue; an entry holds them the other way round.
    for (i = 0; i < sNumberOfColorMapEntries; i++) {
        pGlobalColorMap[i].bRed = (BYTE)GetByte(hWnd);
        pGlobalColorMap[i].bGreen = (BYTE)GetByte(hWnd);
        pGlobalColorMap[i].bBlue = (BYTE)GetByte(hWnd);
    }
    for (i = sNumberOfColorMapEntries; i < 256; i++) {
        pGlobalColorMap[i].bRed = pGlobalColorMap[i].bGreen = pGlobalColorMap[i].bBlue = 255;
    }

    lRgb = (LONG)pGlobalColorMap[sBackgroundColor].bRed * 65536L +
           (LONG)pGlobalColorMap[sBackgroundColor].bGreen * 256L + (LONG)pGlobalColorMap[sBackgroundColor].bBlue;
    lBackgroundColor = GpiQueryColorIndex(hPS, 0L, lRgb);
    return 1;
}
