// The two off-screen bitmaps of a picture: the master bitmap, the size of the
// file's logical screen, and the band bitmap of one image, which receives the
// image's lines and is then copied onto the master bitmap at the image's place.
#include <stdio.h>
#include <string.h>

#include "kelvo.h"

HBITMAP hMasterBitmap;
BITMAPINFOHEADER MasterBitmapInfoHeader;
HBITMAP hImageLBitmap;
BITMAPINFOHEADER ImageLBitmapInfoHeader;
BITMAPINFO BitmapInfo;

// Without a master bitmap the file is decoded onto nothing and no picture is
// shown: that is said, before the data stream's own reports. A screen of no
// pels has nothing to show, so nothing is said of it.
static void ReportNoMasterBitmap(HWND hWnd, ERRORID error) {
    CHAR szMessage[80];

    if (sScreenWidth == 0 || sScreenHeight == 0) return;
    if (error == PMERR_BITMAP_TOO_LARGE)
        snprintf(szMessage, sizeof szMessage, "The picture of %d x %d pels is too large to show", sScreenWidth,
                 sScreenHeight);
    else
        snprintf(szMessage, sizeof szMessage, "Not enough memory for a picture of %d x %d pels", sScreenWidth,
                 sScreenHeight);
    WinMessageBox(HWND_DESKTOP, hWnd, szMessage, "GIF Decoder Error", 0, MB_OK);
}

void CreateMasterBitmap(HWND hWnd) {
    ERRORID error;
    RECTL rclMaster;
    LONG lRgb;

    if (hMasterBitmap != 0) {
        GpiSetBitmap(hMasterPS, NULLHANDLE);
        GpiDeleteBitmap(hMasterBitmap);
    }

    MasterBitmapInfoHeader.cbFix = 12;
    MasterBitmapInfoHeader.cx = (USHORT)sScreenWidth;
    MasterBitmapInfoHeader.cy = (USHORT)sScreenHeight;
    MasterBitmapInfoHeader.cPlanes = 1;
    MasterBitmapInfoHeader.cBitCount = (USHORT)DevColorCaps[2];

    hMasterBitmap = GpiCreateBitmap(hMasterPS, &MasterBitmapInfoHeader, 0L, NULL, NULL);
    error = WinGetLastError(hab);
    if (hMasterBitmap == 0) ReportNoMasterBitmap(hWnd, error);
    GpiSetBitmap(hMasterPS, hMasterBitmap);
    error = WinGetLastError(hab);
    (void)error;

    // Pels that no image of the file covers show the file's background colour.
    if (hMasterBitmap != 0) {
        rclMaster.xLeft = 0;
        rclMaster.yBottom = 0;
        rclMaster.xRight = sScreenWidth;
        rclMaster.yTop = sScreenHeight;
        lRgb = (LONG)pGlobalColorMap[sBackgroundColor].bRed * 65536L +
               (LONG)pGlobalColorMap[sBackgroundColor].bGreen * 256L + (LONG)pGlobalColorMap[sBackgroundColor].bBlue;
        WinFillRect(hMasterPS, &rclMaster, GpiQueryColorIndex(hMasterPS, 0L, lRgb));
    }
}

void CreateImageBitmapL(void) {
    ERRORID error;

    BitmapInfo.cbFix = ImageLBitmapInfoHeader.cbFix = 12;
    BitmapInfo.cx = ImageLBitmapInfoHeader.cx = (USHORT)sImageWidth;
    BitmapInfo.cy = ImageLBitmapInfoHeader.cy = (USHORT)sImageHeight;
    BitmapInfo.cPlanes = ImageLBitmapInfoHeader.cPlanes = 1;
    BitmapInfo.cBitCount = ImageLBitmapInfoHeader.cBitCount = 8;

    // The palette block now describes 8-bit lines of the band's width,
    // followed by the file's 256 colours: each stored line is passed with it.
    memcpy(ptrBitmapInfo, &BitmapInfo, 12);

    // The band is made with the file's colours as well, so that the lines no
    // decoded line reaches show palette entry 0 even when no line comes at all.
    hImageLBitmap = GpiCreateBitmap(hImageLPS, &ImageLBitmapInfoHeader, 0L, NULL, ptrBitmapInfo);
    error = WinGetLastError(hab);
    GpiSetBitmap(hImageLPS, hImageLBitmap);
    error = WinGetLastError(hab);
    (void)error;
}

void CopyBitmapLToMaster(void) {
    POINTL Points[3];
    LONG cHits;
    ERRORID error;
    // A GIF position is an unsigned 16-bit value, and the image's edges are
    // computed in 32 bits: a place past 32767, or an image reaching past it,
    // must neither wrap round into the screen nor out of it.
    const LONG lLeft = (LONG)(USHORT)sImageLeft;
    const LONG lBottom = (LONG)sScreenHeight - sImageHeight - (LONG)(USHORT)sImageTop;

    // GIF positions count from the top-left corner, the bitmaps from the
    // lower-left one.
    Points[0].x = lLeft;
    Points[0].y = lBottom;
    Points[1].x = lLeft + sImageWidth;
    Points[1].y = lBottom + sImageHeight;
    Points[2].x = 0;
    Points[2].y = 0;

    cHits = GpiBitBlt(hMasterPS, hImageLPS, 3L, Points, ROP_SRCCOPY, BBO_IGNORE);
    error = WinGetLastError(hab);
    (void)cHits;
    (void)error;
}
