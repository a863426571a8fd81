// Graphics: device contexts (window and memory), presentation spaces,
// bitmaps, bit-block transfer, fills and colour lookup. Coordinates are pels
// with the origin at the lower-left corner and y growing upwards. The display
// is true colour: a colour index is the RGB value 0xRRGGBB itself.
#ifndef KELVO_PLATFORM_GRAPHICS_H
#define KELVO_PLATFORM_GRAPHICS_H

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Device contexts.
#define OD_MEMORY 8L
#define OD_DIRECT 5L

// Names handed to DevOpenDC; only the first lCount fields are read.
typedef struct _DEVOPENSTRUC {
    PSZ pszLogAddress;
    PSZ pszDriverName;
    PVOID pdriv;
    PSZ pszDataType;
    PSZ pszComment;
    PSZ pszQueueProcName;
    PSZ pszQueueProcParams;
    PSZ pszSpoolerParams;
    PSZ pszNetworkParams;
} DEVOPENSTRUC;
typedef DEVOPENSTRUC* PDEVOPENSTRUC;
typedef PVOID PDEVOPENDATA;

HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
BOOL DevCloseDC(HDC hdc);

// Device capabilities, by index.
#define CAPS_COLORS 14L
#define CAPS_COLOR_PLANES 15L
#define CAPS_COLOR_BITCOUNT 16L
#define CAPS_COLOR_TABLE_SUPPORT 17L
#define CAPS_PHYS_COLORS 33L
#define CAPS_COLOR_INDEX 34L
#define CAPS_WIDTH 35L
#define CAPS_HEIGHT 36L

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

// Presentation spaces.
#define PU_PELS 0x0008L
#define GPIA_ASSOC 0x4000L

HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);
BOOL GpiErase(HPS hps);

// Colours.
#define CLR_WHITE 0x00FFFFFFL
#define CLR_BLACK 0x00000000L

LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);

// Bitmaps. Every bitmap stores 32-bit pels whatever its bit count, all 0 when
// created without initial data. A bitmap has at most 32767 pels a side and
// 2^28 pels in all. An 8-bit bitmap created without initial data but with an
// 8-bit colour table (`pbmiInfo`) shows its pels through that table until
// lines with another one are stored.
#define CBM_INIT 0x0004L
#define HBM_ERROR ((HBITMAP)0xFFFFFFFFu)
#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)

HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER pbmih, ULONG flOptions, PBYTE pbInitData, PBITMAPINFO pbmiInfo);
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);
BOOL GpiDeleteBitmap(HBITMAP hbm);
LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO pbmiInfo);
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO pbmiInfo);

// Bit-block transfer.
#define ROP_SRCCOPY 0x00CCL
#define BBO_OR 0L
#define BBO_AND 1L
#define BBO_IGNORE 2L

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions);

// Last error of an anchor block.
#define PMERR_OK 0x0000u
#define PMERR_INVALID_HANDLE 0x1001u
#define PMERR_INVALID_PARAMETER 0x1002u
#define PMERR_BITMAP_TOO_LARGE 0x1003u
#define PMERR_BITMAP_IN_USE 0x1004u
#define PMERR_NO_BITMAP_SELECTED 0x1005u
#define PMERR_INCOMPATIBLE_BITMAP 0x1006u
#define PMERR_NOT_ENOUGH_MEMORY 0x1007u
#define PMERR_INVALID_SCANLINE 0x1008u
#define PMERR_PS_BUSY 0x1009u
#define PMERR_INVALID_HWND 0x100Au
#define PMERR_NO_MSG_QUEUE 0x100Bu
#define PMERR_NOT_IN_A_PM_SESSION 0x100Cu
#define PMERR_RESOURCE_NOT_FOUND 0x100Du
#define PMERR_INVALID_FLAG 0x100Eu
#define PMERR_DC_IS_ASSOCIATED 0x1020u

ERRORID WinGetLastError(HAB hab);

#ifdef __cplusplus
}
#endif

#endif
