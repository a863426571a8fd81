// The raster data of one image: one code-size byte, then sub-blocks (a count
// byte and that many data bytes) holding codes of growing width, packed least
// significant bit first, up to the ending code. DecodeImage reads every byte
// of them through the byte reader, one sub-block at a time when a code needs
// it, and hands the data bytes to the LZW decoder proper (lzw_core.cpp),
// which turns codes into pels in the line buffer; each full line goes to the
// band bitmap, and the finished band onto the master bitmap.
#include "gif/lzw_core.h"
#include "gif/testing.h"
#include "kelvo.h"

#include <string.h>

SEL selDecodeBuffer;
PBYTE pDecodeBufferSave;
PBYTE pbDecodeBuffer;
SHORT sBufferCount;

static LZWDECODER Lzw;

void (*pfnNoteEmptySubBlock)(void);

void ClearDecoderTables(void) {
    memset(Lzw.prefix, 0, sizeof Lzw.prefix);
    memset(Lzw.suffix, 0, sizeof Lzw.suffix);
    memset(PackedDataBuffer, 0, PACKED_DATA_BUFFER_SIZE);
}

// Sets the code table up for a code size, with no data byte at hand, so that
// the first code starts on a fresh sub-block.
static void InitializeTable(SHORT sSize) {
    StartLzwCodes(&Lzw, sSize);
    Lzw.pbIn = Lzw.pbInEnd = PackedDataBuffer;
}

// Starts the next sub-block, when a code needs more bits than the current one
// holds: its count byte, then that many data bytes into PackedDataBuffer, all
// through the byte reader. A count of 0 reads no byte: the byte taken is
// whatever position 0 of the buffer still holds, and the next byte needed
// starts another sub-block. FALSE when the file ends first.
static BOOL TakeSubBlock(HWND hWnd) {
    const SHORT sNumAvailByte = GetByte(hWnd);
    if (sNumAvailByte == -1) return FALSE;
    if (sNumAvailByte == 0 && pfnNoteEmptySubBlock != NULL) pfnNoteEmptySubBlock();
    if (GetBytes(hWnd, PackedDataBuffer, sNumAvailByte) != sNumAvailByte) return FALSE;
    Lzw.pbIn = PackedDataBuffer;
    Lzw.pbInEnd = PackedDataBuffer + (sNumAvailByte > 0 ? sNumAvailByte : 1);
    return TRUE;
}

// Ends an image that could not be decoded to its ending code: its band is
// neither copied nor kept.
static USHORT AbandonImage(HWND hWnd, PCSZ pszText, BOOL fFreeBuffer) {
    WinMessageBox(HWND_DESKTOP, hWnd, pszText, "GIF Decoder Error", 0, MB_OK);
    if (fFreeBuffer) DosFreeSeg(selDecodeBuffer);
    GpiSetBitmap(hImageLPS, NULLHANDLE);
    GpiDeleteBitmap(hImageLBitmap);
    return 0;
}

USHORT DecodeImage(HWND hWnd) {
    SHORT sCodeSize;
    SHORT sResult;

    sCodeSize = GetByte(hWnd);
    if (sCodeSize == -1) return AbandonImage(hWnd, "Bad Code Size - 1st read", FALSE);
    if (sCodeSize < 2 || sCodeSize > 9) return AbandonImage(hWnd, "Bad Code Size - 9 < sCodeSize < 2", FALSE);

    InitializeTable(sCodeSize);

    if (DosAllocSeg((USHORT)(sImageWidth + 1), &selDecodeBuffer, 0) != NO_ERROR)
        return AbandonImage(hWnd, "Not enough memory for the line buffer", FALSE);
    pDecodeBufferSave = pbDecodeBuffer = (PBYTE)MAKEP(selDecodeBuffer, 0);
    sBufferCount = (SHORT)(sImageWidth - sNumBytesToAdd);

    // The decoder writes each line's own pels; an image of no pels per line
    // never fills one, and its pels are dropped.
    Lzw.pbOut = pbDecodeBuffer;
    Lzw.pbOutEnd = pbDecodeBuffer + sBufferCount;
    Lzw.fDropPels = sBufferCount == 0;

    for (;;) {
        sResult = DecodeLzwCodes(&Lzw);
        if (sResult == LZW_END) break;
        if (sResult == LZW_LINE_FULL) {
            // Each line goes to the band the moment its last pel is decoded.
            WriteALine(hWnd, sImageWidth);
            Lzw.pbOut = pDecodeBufferSave;
        } else if (sResult == LZW_NEED_DATA) {
            if (!TakeSubBlock(hWnd)) return AbandonImage(hWnd, "Bad Return - GetNextCode", TRUE);
        } else {
            return AbandonImage(hWnd, "Bad Code - string longer than the decoder stack", TRUE);
        }
    }
    pbDecodeBuffer = Lzw.pbOut;
    sBufferCount = (SHORT)(Lzw.pbOutEnd - Lzw.pbOut);

    // A last line that the data left incomplete is stored all the same; its
    // missing pels show the background colour rather than the previous line.
    if (sBufferCount != sImageWidth - sNumBytesToAdd) {
        memset(pbDecodeBuffer, (BYTE)sBackgroundColor, (size_t)sBufferCount);
        WriteALine(hWnd, (SHORT)(sImageWidth - sBufferCount));
    }
    DosFreeSeg(selDecodeBuffer);
    CopyBitmapLToMaster();
    GpiSetBitmap(hImageLPS, NULLHANDLE);
    GpiDeleteBitmap(hImageLBitmap);
    return 1;
}
