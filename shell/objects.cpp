// The drawing objects: the anchor block, the queue, the frame and client
// windows, the client's device context and presentation space, and the two
// memory device contexts with the presentation spaces of the master and band
// bitmaps. They live from the client window's creation to its destruction.
#include "kelvo.h"

HAB hab;
HMQ hmq;
HWND hwndFrame;
HWND hwndClient;
HDC hDC;
HPS hPS;
LONG DevColorCaps[6];
HDC hMasterDC;
HPS hMasterPS;
HDC hImageLDC;
HPS hImageLPS;

static const DEVOPENSTRUC dcdatablk = {NULL, (PSZ) "DISPLAY", NULL, NULL, NULL, NULL, NULL, NULL, NULL};

// The presentation space of the client's device context, the colour
// capabilities, and the master and band memory contexts compatible with it.
// The client window calls this at its creation, and the decode tool with a
// memory context in place of the window's, so both decode with the same objects.
void BaseCreateObjects(HDC hdc) {
    SIZEL sizl;

    hDC = hdc;
    sizl.cx = 0;
    sizl.cy = 0;
    hPS = GpiCreatePS(hab, hDC, &sizl, PU_PELS | GPIA_ASSOC);
    DevQueryCaps(hDC, CAPS_COLORS, 4L, &DevColorCaps[0]);
    DevQueryCaps(hDC, CAPS_PHYS_COLORS, 2L, &DevColorCaps[4]);
    hMasterDC = DevOpenDC(hab, OD_MEMORY, "*", 8L, (PDEVOPENDATA)&dcdatablk, hDC);
    hMasterPS = GpiCreatePS(hab, hMasterDC, &sizl, PU_PELS | GPIA_ASSOC);
    hImageLDC = DevOpenDC(hab, OD_MEMORY, "*", 8L, (PDEVOPENDATA)&dcdatablk, hDC);
    hImageLPS = GpiCreatePS(hab, hImageLDC, &sizl, PU_PELS | GPIA_ASSOC);
}
