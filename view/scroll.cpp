// Scrolling a picture larger than the client area, pel by pel: the scroll
// ranges, the scroll requests, which move the client's pels with the window
// scroll and repaint only the exposed strip from the master bitmap, and the
// cursor keys, which the scroll bars turn into the same requests.
#include "kelvo.h"

SHORT sVScrollPos;
SHORT sVScrollMax;
SHORT sHScrollPos;
SHORT sHScrollMax;
POINTL ScrollPoints[3];

// Direction of the last request on each axis: 'U' or 'D', 'L' or 'R'.
static CHAR VScrollDir;
static CHAR HScrollDir;

#define LINE_STEP 1
#define PAGE_STEP 10

void ResetScrollBars(HWND hWnd) {
    RECTL rclClient;
    LONG lMax;
    LONG lWidth = sScreenWidth;
    LONG lHeight = sScreenHeight;
    HWND hwndVScroll = WinWindowFromID(hwndFrame, FID_VERTSCROLL);
    HWND hwndHScroll = WinWindowFromID(hwndFrame, FID_HORZSCROLL);

    // A file whose master bitmap could not be made leaves no picture to
    // scroll. sStatus first: while it is 2 the decoder writes hMasterBitmap,
    // and the ranges are the new file's.
    if (sStatus != 2 && hMasterBitmap == 0) lWidth = lHeight = 0;

    WinQueryWindowRect(hWnd, &rclClient);
    lMax = lHeight - rclClient.yTop;
    sVScrollMax = (SHORT)(lMax < 0 ? 0 : lMax);
    sVScrollPos = 0;
    lMax = lWidth - rclClient.xRight;
    sHScrollMax = (SHORT)(lMax < 0 ? 0 : lMax);
    sHScrollPos = 0;

    WinSendMsg(hwndVScroll, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, sVScrollMax));
    WinSendMsg(hwndHScroll, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, sHScrollMax));
    WinEnableWindow(hwndVScroll, lHeight > rclClient.yTop);
    WinEnableWindow(hwndHScroll, lWidth > rclClient.xRight);

    ScrollPoints[2].x = 0;
    ScrollPoints[2].y = 0;
}

void ResizeView(HWND hwnd) {
    WinQueryWindowRect(hwnd, &WindowRect);
    ResetScrollBars(hwnd);
}

// The step of a request, clamped so that the position stays within 0 and the
// maximum; the slider acts only when it is released.
static SHORT ScrollStep(MPARAM mp2, SHORT sPos, SHORT sMax, CHAR* pDir, CHAR chBack, CHAR chForward) {
    SHORT sInc;

    switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP:
        sInc = -LINE_STEP;
        *pDir = chBack;
        break;
    case SB_LINEDOWN:
        sInc = LINE_STEP;
        *pDir = chForward;
        break;
    case SB_PAGEUP:
        sInc = -PAGE_STEP;
        *pDir = chBack;
        break;
    case SB_PAGEDOWN:
        sInc = PAGE_STEP;
        *pDir = chForward;
        break;
    case SB_SLIDERPOSITION:
        sInc = (SHORT)((SHORT)SHORT1FROMMP(mp2) - sPos);
        *pDir = sInc < 0 ? chBack : chForward;
        break;
    default:
        sInc = 0;
        break;
    }
    if (sInc > (SHORT)(sMax - sPos)) sInc = (SHORT)(sMax - sPos);
    if (sInc < (SHORT)-sPos) sInc = (SHORT)-sPos;
    return sInc;
}

void ScrollVertically(HWND hwnd, MPARAM mp2) {
    SHORT sVScrollInc;
    RECTL rInvalidScrollRect;

    if (sStatus == 2) return;  // the decoder owns the master bitmap
    sVScrollInc = ScrollStep(mp2, sVScrollPos, sVScrollMax, &VScrollDir, 'U', 'D');
    if (sVScrollInc == 0) return;

    sVScrollPos = (SHORT)(sVScrollPos + sVScrollInc);
    WinSendMsg(WinWindowFromID(hwndFrame, FID_VERTSCROLL), SBM_SETPOS, MPFROMSHORT(sVScrollPos), 0);

    // A step down moves the contents up and exposes a strip at the bottom.
    WinScrollWindow(hwnd, 0, sVScrollInc, NULL, NULL, NULLHANDLE, &rInvalidScrollRect, 0);
    WinFillRect(hPS, &rInvalidScrollRect, lBackgroundColor);

    // The source is the master pel that a full paint shows at the strip's
    // lower-left corner.
    ScrollPoints[0].x = rInvalidScrollRect.xLeft + cx;
    ScrollPoints[0].y = rInvalidScrollRect.yBottom;
    ScrollPoints[1].x = rInvalidScrollRect.xRight - cx;
    ScrollPoints[1].y = rInvalidScrollRect.yTop;
    if (cx == 0) ScrollPoints[2].x = sHScrollPos;
    if (VScrollDir == 'U' && -sVScrollInc <= WindowRect.yTop)
        ScrollPoints[2].y = (SHORT)(sVScrollMax - sVScrollPos + sVScrollInc) + WindowRect.yTop;
    else
        ScrollPoints[2].y = sVScrollMax - sVScrollPos;
    GpiBitBlt(hPS, hMasterPS, 3L, ScrollPoints, ROP_SRCCOPY, BBO_IGNORE);
}

void ScrollHorizontally(HWND hwnd, MPARAM mp2) {
    SHORT sHScrollInc;
    RECTL rInvalidScrollRect;
    LONG lBottomMargin;

    if (sStatus == 2) return;
    sHScrollInc = ScrollStep(mp2, sHScrollPos, sHScrollMax, &HScrollDir, 'L', 'R');
    if (sHScrollInc == 0) return;

    sHScrollPos = (SHORT)(sHScrollPos + sHScrollInc);
    WinSendMsg(WinWindowFromID(hwndFrame, FID_HORZSCROLL), SBM_SETPOS, MPFROMSHORT(sHScrollPos), 0);

    // A step right moves the contents left and exposes a strip at the right.
    WinScrollWindow(hwnd, (SHORT)-sHScrollInc, 0, NULL, NULL, NULLHANDLE, &rInvalidScrollRect, 0);
    WinFillRect(hPS, &rInvalidScrollRect, lBackgroundColor);

    // Where painting puts the picture's lower edge.
    lBottomMargin = cy == 0 ? 0 : WindowRect.yTop - sScreenHeight - cy;
    ScrollPoints[0].x = rInvalidScrollRect.xLeft;
    ScrollPoints[0].y = rInvalidScrollRect.yBottom + lBottomMargin;
    ScrollPoints[1].x = rInvalidScrollRect.xRight;
    ScrollPoints[1].y = rInvalidScrollRect.yTop - cy;
    if (cy == 0) ScrollPoints[2].y = sVScrollMax - sVScrollPos;
    if (HScrollDir == 'L' || sHScrollInc > WindowRect.xRight)
        ScrollPoints[2].x = sHScrollPos;
    else
        ScrollPoints[2].x = sHScrollPos - sHScrollInc + WindowRect.xRight;
    GpiBitBlt(hPS, hMasterPS, 3L, ScrollPoints, ROP_SRCCOPY, BBO_IGNORE);
}

// Page Up, Page Down and the arrows go to the scroll bar of their axis, which
// answers with its own scroll request; every other key ends here.
MRESULT ForwardScrollKey(MPARAM mp1, MPARAM mp2) {
    switch (SHORT2FROMMP(mp2)) {
    case VK_PAGEUP:
    case VK_PAGEDOWN:
    case VK_UP:
    case VK_DOWN:
        return WinSendMsg(WinWindowFromID(hwndFrame, FID_VERTSCROLL), WM_CHAR, mp1, mp2);
    case VK_LEFT:
    case VK_RIGHT:
        return WinSendMsg(WinWindowFromID(hwndFrame, FID_HORZSCROLL), WM_CHAR, mp1, mp2);
    default:
        return 0;
    }
}
