// Start-up and shutdown of the main window: the drawing objects that live
// from the client window's creation to its destruction.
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
