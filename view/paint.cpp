// Painting the client window: the master bitmap centred on an axis where the
// window is larger than the picture and placed by the scroll position where it
// is smaller, on the GIF background colour.
#include "kelvo.h"

RECTL WindowRect;
SHORT cx;
SHORT cy;
HPS hps2;

static RECTL rUpdateRect;

void PaintPicture(HWND hwnd) {
    POINTL Points[4];

    // Every paint issues its drawing for the whole client area.
    hps2 = WinBeginPaint(hwnd, hPS, &rUpdateRect);
    GpiErase(hps2);

    // sStatus first: the decoder thread writes hMasterBitmap, and only while
    // sStatus is 2; in any other state it is parked and the handle is stable.
    if (sStatus != 2 && hMasterBitmap != 0) {
        WinQueryWindowRect(hwnd, &WindowRect);
        WinFillRect(hps2, &WindowRect, lBackgroundColor);

        cy = (SHORT)((LONG)sScreenHeight >= WindowRect.yTop ? 0 : (WindowRect.yTop - sScreenHeight) / 2);
        cx = (SHORT)((LONG)sScreenWidth >= WindowRect.xRight ? 0 : (WindowRect.xRight - sScreenWidth) / 2);

        // The target reaches one pel past the picture on each axis; the
        // platform leaves what maps outside the master bitmap as it was.
        Points[0].x = WindowRect.xLeft + cx;
        Points[0].y = WindowRect.yTop - sScreenHeight - cy;
        Points[1].x = Points[0].x + sScreenWidth + 1;
        Points[1].y = Points[0].y + sScreenHeight + 1;
        Points[2].x = sHScrollPos;
        Points[2].y = (SHORT)-sVScrollPos;
        GpiBitBlt(hps2, hMasterPS, 3L, Points, ROP_SRCCOPY, BBO_IGNORE);
    }

    UpdateTitle();
    WinEndPaint(hps2);
}
