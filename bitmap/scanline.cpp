// Stores each decoded line into the band bitmap at the scan line where it
// belongs. The band counts its lines from the bottom, so the line index starts
// at the top line and moves down: straight for a plain image, in four passes
// for an interlaced one.
#include "kelvo.h"

// Interlace passes 1 to 4 take every 8th, 8th, 4th and 2nd row; each pass
// after the first starts half a step below the top (rows 4, 2 and 1).
static SHORT PassStep(SHORT sPass) { return (SHORT)(sPass <= 2 ? 8 : 8 >> (sPass - 2)); }

static SHORT PassStartLine(SHORT sPass) {
    return (SHORT)(sImageHeight - 1 - (sPass == 1 ? 0 : PassStep(sPass) / 2));
}

void WriteALine(HWND hWnd, SHORT sLineWidth) {
    static SHORT i;
    LONG cScanSet;
    ERRORID error;
    (void)hWnd;
    (void)sLineWidth;

    // The added bytes that raise the line to the band width take the
    // background index, so the columns right of the image show the background.
    if (sNumBytesToAdd != 0) {
        for (i = 0; i < sNumBytesToAdd; i++)
            pDecodeBufferSave[sImageWidth - sNumBytesToAdd + i] = (BYTE)sBackgroundColor;
    }

    if (sCurrentLine >= 0 && sCurrentLine < sImageHeight) {
        cScanSet = GpiSetBitmapBits(hImageLPS, (LONG)sCurrentLine, 1L, pDecodeBufferSave, ptrBitmapInfo);
        error = WinGetLastError(hab);
        (void)cScanSet;
        (void)error;
    }

    // Once the image is complete the line index stays below 0: surplus lines,
    // however many, must not wrap the 16-bit index round into the band.
    if (sCurrentLine < 0) return;
    if (bInterlacedImage == 0) {
        sCurrentLine--;
    } else {
        sCurrentLine = (SHORT)(sCurrentLine - PassStep(sPassNumber));
        while (sCurrentLine < 0 && sPassNumber < 4) {
            sPassNumber++;
            sCurrentLine = PassStartLine(sPassNumber);
        }
    }
}
