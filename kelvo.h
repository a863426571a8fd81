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

// The next cCount bytes into pbTo, as GetByte delivers them one by one (the
// same reads at the same bytes) but a buffer's worth at a time; at the end of
// the file it stops after GetByte's report. How many were delivered.
SHORT GetBytes(HWND hWnd, PBYTE pbTo, SHORT cCount);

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

// The function code of the last extension block read; it is not otherwise
// examined.
extern BYTE bExtFunctionCode;
// For tools that describe a file block by block (NULL in the viewer): called
// on the decoder thread each time the block loop has read a byte into
// bCurrentByte, before that byte is acted on.
extern void (*pfnNoteBlock)(void);
// For the same tools (NULL in the viewer): called on the decoder thread when
// an image's data start a sub-block whose count is 0, which is read past.
extern void (*pfnNoteEmptySubBlock)(void);

void BuildImageDescriptor(HWND hWnd);
USHORT DecodeImage(HWND hWnd);
void ProcessData(void* Params);

/* Bitmap composition (bitmap/): master and band bitmaps, scan-line output. */

extern HBITMAP hMasterBitmap;
extern BITMAPINFOHEADER MasterBitmapInfoHeader;
extern HBITMAP hImageLBitmap;
extern BITMAPINFOHEADER ImageLBitmapInfoHeader;
extern BITMAPINFO BitmapInfo;

// hWnd owns the report of a screen whose bitmap cannot be made.
void CreateMasterBitmap(HWND hWnd);
void CreateImageBitmapL(void);
void CopyBitmapLToMaster(void);
void WriteALine(HWND hWnd, SHORT sLineWidth);

/* Application shell (shell/): drawing objects, control state, the entry
   points and the window procedure. */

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

#define TITLE_SIZE 80

extern SHORT sStatus;
extern CHAR Title[TITLE_SIZE];

BOOL BaseInitApp(void);
MRESULT BaseWndProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
void BaseCreateObjects(HDC hdc);
void BaseDestroyWindow(HWND hwnd);
void EnableMenuItem(HWND hwnd, SHORT sMenuItem, USHORT bEnable);
void UpdateTitle(void);

/* Image view (view/): painting and scrolling. */

extern SHORT sVScrollPos;
extern SHORT sVScrollMax;
extern SHORT sHScrollPos;
extern SHORT sHScrollMax;
extern RECTL WindowRect;
extern SHORT cx;
extern SHORT cy;
extern POINTL ScrollPoints[3];
extern HPS hps2;

void PaintPicture(HWND hwnd);
void ResetScrollBars(HWND hWnd);
void ResizeView(HWND hwnd);
void ScrollVertically(HWND hwnd, MPARAM mp2);
void ScrollHorizontally(HWND hwnd, MPARAM mp2);
MRESULT ForwardScrollKey(MPARAM mp1, MPARAM mp2);

/* File selection and information dialogs (dialogs/). */

// Names on Linux are not 8.3: a list entry holds a whole name of up to 255
// characters with its brackets, and a directory text a whole path.
#define NAME_TEXT_SIZE 260
#define DIR_TEXT_SIZE 256

MRESULT FileOpenDlg(HWND hWndDlg, USHORT message, MPARAM mp1, MPARAM mp2);
void FillPathName(HWND hWndDlg, PSZ szCurrDrive, PSZ szCurrDirSave);
void FillDirList(HWND hWndDlg, ULONG dwAllDrives, PSZ szCurrDrive, PSZ szCurrDirSave);
void FillFileList(HWND hWndDlg, PSZ szCurrDrive, PSZ szCurrDirSave, PSZ szFileName);
MRESULT FileInfoDlg(HWND hWndDlg, USHORT message, MPARAM mp1, MPARAM mp2);
MRESULT AboutBoxDlg(HWND hWndDlg, USHORT message, MPARAM mp1, MPARAM mp2);

#endif
