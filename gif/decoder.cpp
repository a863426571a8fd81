// The decoder thread's body: parked on the trigger semaphore between files, it
// walks one file's data stream block by block (images, extension blocks,
// trailer) from where the header reader stopped, then hands the file back.
#include "gif/testing.h"
#include "kelvo.h"

PFNDECODEIMAGE pfnDecodeImage = DecodeImage;
BYTE bExtFunctionCode;
void (*pfnNoteBlock)(void);

void ProcessData(void* Params) {
    DECODEPARAM* pParams = (DECODEPARAM*)Params;
    SHORT sExtBlockCount;
    SHORT sByte;
    SHORT i;

    for (;;) {
        // Set from start-up and after every file: wait for the next hand-over.
        DosSemWait(&pParams->ulSemTrigger, SEM_INDEFINITE_WAIT);

        CreateMasterBitmap(pParams->hWnd);

        for (;;) {
            sByte = GetByte(pParams->hWnd);
            if (sByte == -1) break;
            bCurrentByte = (BYTE)sByte;
            if (pfnNoteBlock != NULL) pfnNoteBlock();

            if (bCurrentByte == 0x3B) break;  // ";" trailer

            if (bCurrentByte == 0x2C) {  // "," image
                BuildImageDescriptor(pParams->hWnd);
                pfnDecodeImage(pParams->hWnd);
                continue;
            }

            if (bCurrentByte == 0x21) {  // "!" extension block: function code, sub-blocks, a count of 0
                sByte = GetByte(pParams->hWnd);
                if (sByte == -1) goto EndOfStream;
                bExtFunctionCode = (BYTE)sByte;
                for (;;) {
                    sExtBlockCount = GetByte(pParams->hWnd);
                    if (sExtBlockCount == -1) goto EndOfStream;
                    if (sExtBlockCount == 0) break;
                    for (i = 0; i < sExtBlockCount; i++) {
                        if (GetByte(pParams->hWnd) == -1) goto EndOfStream;
                    }
                }
            }
            // Any other byte (the 0 that ends an image's sub-blocks, stray
            // bytes between blocks) is passed over.
        }

    EndOfStream:
        // The file goes back in this order, so that a file handed over after
        // the completion message finds the thread at, or on its way to, its wait.
        DosClose(hFile);
        DosFreeSeg(selBitmapInfo);
        DosSemSet(&pParams->ulSemTrigger);
        WinPostMsg(pParams->hWnd, WM_USER + 11, 0, 0);
    }
}
