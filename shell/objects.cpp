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
