// The image descriptor that follows an image separator (","): the image's
// place and size on the logical screen, its flags and any local colour map,
// which is read past since every image is drawn with the global one.
#include "kelvo.h"

SHORT sImageLeft;
SHORT sImageTop;
SHORT sImageWidth;
SHORT sNumBytesToAdd;
SHORT sImageHeight;
SHORT sCurrentLine;
SHORT sPassNumber;
USHORT bInterlacedImage;
USHORT bLocalColorMapFollows;
SHORT sImageBitsPerPixel;
SHORT sNumberOfLocalMapEntries;

// Two bytes, low byte first; a missing byte counts as 255.
static LONG GetWord(HWND hWnd) {
    const BYTE bLow = (BYTE)GetByte(hWnd);
    const BYTE bHigh = (BYTE)GetByte(hWnd);
    return (LONG)bLow + 256L * (LONG)bHigh;
}

void BuildImageDescriptor(HWND hWnd) {
    LONG lWidth, lHeight, lAdd;
    SHORT i;

    sImageLeft = (SHORT)GetWord(hWnd);
    sImageTop = (SHORT)GetWord(hWnd);

    // Every line of the band bitmap is a whole number of 8-pel groups.
    lWidth = GetWord(hWnd);
    lAdd = (lWidth % 8) == 0 ? 0 : 8 - (lWidth % 8);
    lHeight = GetWord(hWnd);

    bCurrentByte = (BYTE)GetByte(hWnd);
    bLocalColorMapFollows = (bCurrentByte & 0x80) ? 1 : 0;
    bInterlacedImage = (bCurrentByte & 0x40) ? 1 : 0;
    sImageBitsPerPixel = (SHORT)((bCurrentByte & 0x07) + 1);

    // The image's sizes are signed 16-bit values in the decoder and the band;
    // an image past that is not drawn, but its data are still decoded so that
    // the stream stays in step: as an image of no pels it stores nothing.
    if (lWidth + lAdd > 32767 || lHeight > 32767) {
        WinMessageBox(HWND_DESKTOP, hWnd, "Image larger than 32767 pels is not drawn", "GIF Decoder Error", 0,
                      MB_OK);
        lWidth = lAdd = lHeight = 0;
    }
    sNumBytesToAdd = (SHORT)lAdd;
    sImageWidth = (SHORT)(lWidth + lAdd);
    sImageHeight = (SHORT)lHeight;
    sCurrentLine = (SHORT)(sImageHeight - 1);
    sPassNumber = 1;

    if (bLocalColorMapFollows == 1) {
        sNumberOfLocalMapEntries = (SHORT)(1 << sImageBitsPerPixel);
        for (i = 0; i < 3 * sNumberOfLocalMapEntries; i++) GetByte(hWnd);
    }

    CreateImageBitmapL();
}
