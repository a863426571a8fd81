// KELVO: the program's shared state and functions, declared once and grouped
// by the subsystem that owns each group; every group is defined in its
// subsystem's folder. The program sees the platform only through platform.h.
#ifndef KELVO_H
#define KELVO_H

#include "platform.h"

/* GIF decoding (gif/): file input state, screen state and palette block. */

#define GLOBAL_FILE_NAME_SIZE 256
#define DISK_INPUT_BUFFER_SIZE 4096
#define PACKED_DATA_BUFFER_SIZE 257
#define PALETTE_BLOCK_SIZE (12 + 256 * 3)

extern CHAR szGlobalFileName[GLOBAL_FILE_NAME_SIZE];
extern HFILE hFile;
extern BYTE DiskInputBuffer[DISK_INPUT_BUFFER_SIZE];
extern SHORT cDiskInCnt;
extern SHORT cDiskInOff;
extern BYTE PackedDataBuffer[PACKED_DATA_BUFFER_SIZE];

extern SHORT sScreenWidth;
extern SHORT sScreenHeight;
extern USHORT bGlobalColorMapFollows;
extern SHORT sBitsOfColorRes;
extern SHORT sScreenBitsPerPixel;
extern SHORT sNumberOfColorMapEntries;
extern SHORT sBackgroundColor;
extern LONG lBackgroundColor;
extern BYTE bCurrentByte;

extern SEL selBitmapInfo;
extern PBITMAPINFO ptrBitmapInfo;
extern RGB* pGlobalColorMap;

USHORT ProcessHeader(HWND hWnd);
USHORT InitializeGIFInfo(HWND hWnd);
BOOL ReadDiskInputBuffer(HWND hWnd);

// The innermost read of the decoder, once for every byte of the file: in the
// common case one comparison, one load and one increment, so it is inline;
// the refill and the end-of-file report are ReadDiskInputBuffer's.
inline SHORT GetByte(HWND hWnd) {
    if (cDiskInOff >= cDiskInCnt && !ReadDiskInputBuffer(hWnd)) return -1;
    return DiskInputBuffer[cDiskInOff++];
}

/* GIF decoding (gif/): image state, decoder thread and LZW decoder. */

extern SHORT sImageLeft;
extern SHORT sImageTop;
extern SHORT sImageWidth;
extern SHORT sNumBytesToAdd;
extern SHORT sImageHeight;
extern SHORT sCurrentLine;
extern SHORT sPassNumber;
extern USHORT bInterlacedImage;
extern USHORT bLocalColorMapFollows;
extern SHORT sImageBitsPerPixel;
extern SHORT sNumberOfLocalMapEntries;

extern SEL selDecodeBuffer;
extern PBYTE pDecodeBufferSave;
extern PBYTE pbDecodeBuffer;
extern SHORT sBufferCount;

// The record handed to the decoder thread: the window that receives
// WM_USER+11, and the trigger semaphore (set while the decoder is parked).
typedef struct _DECODEPARAM {
    HWND hWnd;
    ULONG ulSemTrigger;
} DECODEPARAM;

void BuildImageDescriptor(HWND hWnd);
USHORT DecodeImage(HWND hWnd);
SHORT GetNextCode(HWND hWnd);
void InitializeTable(SHORT sCodeSize);
void ProcessData(void* Params);

/* Bitmap composition (bitmap/): master and band bitmaps, scan-line output. */

extern HBITMAP hMasterBitmap;
extern BITMAPINFOHEADER MasterBitmapInfoHeader;
extern HBITMAP hImageLBitmap;
extern BITMAPINFOHEADER ImageLBitmapInfoHeader;
extern BITMAPINFO BitmapInfo;

void CreateMasterBitmap(void);
void CreateImageBitmapL(void);
void CopyBitmapLToMaster(void);
void WriteALine(HWND hWnd, SHORT sLineWidth);

/* Application shell (shell/): drawing objects. */

extern HAB hab;
extern HMQ hmq;
extern HWND hwndFrame;
extern HWND hwndClient;
extern HDC hDC;
extern HPS hPS;
extern LONG DevColorCaps[6];
extern HDC hMasterDC;
extern HPS hMasterPS;
extern HDC hImageLDC;
extern HPS hImageLPS;

#endif
