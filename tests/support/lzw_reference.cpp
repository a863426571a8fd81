/*
 * Decodes one LZW image from the bytes GetByte delivers and passes finished lines to WriteALine.
 * RefTakeDataByte unpacks sub-blocks into bytes, RefGetNextCode cuts codes out of them, and
 * ReferenceDecodeImage turns codes into pels through the prefix and suffix tables. The decoder's
 * state lives in file-wide variables, so one image must be finished before the next starts.
 * RefInitializeTable has to run before the first code is read.
 */
#include "tests/support/lzw_reference.h"

#include <string.h>

#include "kelvo.h"

namespace kelvo::test {
namespace {

constexpr SHORT kTableSize = 4096;
constexpr SHORT kStackSize = 4096;

SHORT sCodeSize;
SHORT sCurrentSize;
SHORT sClearCode;
SHORT sEndingCode;
SHORT sNewCodes;
SHORT sSlot;
SHORT sTopSlot;
SHORT sCode;
SHORT sOCode;
SHORT sFCode;
SHORT sWorkCode;
SHORT prefix[kTableSize];
BYTE suffix[kTableSize];
BYTE stack[kStackSize];
PBYTE pbStack;
SHORT sNumBitsLeft;
SHORT sNumAvailByte;
BYTE b1;
PBYTE pPackedDataBuffer;

const ULONG bCodeMask[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};

// Code size 2 gives 3-bit codes, clear 4, ending 5, first free slot 6 and a limit of 8. Zeroing
// both counters makes the first code start at a new sub-block.
void RefInitializeTable(SHORT sSize) {
    sCurrentSize = (SHORT)(sSize + 1);
    sTopSlot = (SHORT)(1 << sCurrentSize);
    sClearCode = (SHORT)(1 << sSize);
    sEndingCode = (SHORT)(sClearCode + 1);
    sNewCodes = sSlot = (SHORT)(sClearCode + 2);
    sNumBitsLeft = 0;
    sNumAvailByte = 0;
}

// When the current sub-block is used up, the next byte is read as a count and that many bytes are
// buffered before one is handed out in b1. FALSE means GetByte returned -1 on the way.
BOOL RefTakeDataByte(HWND hWnd) {
    if (sNumAvailByte <= 0) {
        pPackedDataBuffer = PackedDataBuffer;
        sNumAvailByte = GetByte(hWnd);
        if (sNumAvailByte == -1) return FALSE;
        for (SHORT i = 0; i < sNumAvailByte; i++) {
            const SHORT sByte = GetByte(hWnd);
            if (sByte == -1) return FALSE;
            PackedDataBuffer[i] = (BYTE)sByte;
        }
    }
    b1 = *pPackedDataBuffer++;
    sNumAvailByte--;
    return TRUE;
}

SHORT RefGetNextCode(HWND hWnd) {
    if (sNumBitsLeft == 0) {
        if (!RefTakeDataByte(hWnd)) return -1;
        sNumBitsLeft = 8;
    }
    // The unread bits are the high ones of b1, so they are shifted down and further bytes are
    // joined above them. With 0x8C, 0x53 and 3-bit codes, the third code has 2 bits left, 0x8C >>
    // 6 = 2; adding 0x53 << 2 gives 0x14E, whose low 3 bits are 6.
    LONG lResult = (LONG)(b1 >> (8 - sNumBitsLeft));
    while (sNumBitsLeft < sCurrentSize) {
        if (!RefTakeDataByte(hWnd)) return -1;
        lResult |= (LONG)b1 << sNumBitsLeft;
        sNumBitsLeft = (SHORT)(sNumBitsLeft + 8);
    }
    sNumBitsLeft = (SHORT)(sNumBitsLeft - sCurrentSize);
    return (SHORT)((ULONG)lResult & bCodeMask[sCurrentSize]);
}

// Returns 0 so that a caller can return the call itself. fFreeBuffer is TRUE only once the line
// buffer has been allocated. The bitmap is taken out of the presentation space first, since a
// selected bitmap cannot be deleted.
USHORT RefAbandonImage(HWND hWnd, PCSZ pszText, BOOL fFreeBuffer) {
    WinMessageBox(HWND_DESKTOP, hWnd, pszText, "GIF Decoder Error", 0, MB_OK);
    if (fFreeBuffer) DosFreeSeg(selDecodeBuffer);
    GpiSetBitmap(hImageLPS, NULLHANDLE);
    GpiDeleteBitmap(hImageLBitmap);
    return 0;
}

// An image of no pels per line never fills a line: its pels are dropped.
void EmitPel(HWND hWnd, BYTE bPel) {
    if (sImageWidth - sNumBytesToAdd == 0) return;
    *pbDecodeBuffer++ = bPel;
    // sBufferCount holds the pels still missing from the line; at 0 the line is written and the
    // buffer starts over.
    if (--sBufferCount == 0) {
        WriteALine(hWnd, sImageWidth);
        pbDecodeBuffer = pDecodeBufferSave;
        sBufferCount = (SHORT)(sImageWidth - sNumBytesToAdd);
    }
}

}  // namespace

// Decoding an image does not erase these tables, so entries last into the next image unless this
// is called.
void ClearReferenceTables(void) {
    memset(prefix, 0, sizeof prefix);
    memset(suffix, 0, sizeof suffix);
}

USHORT ReferenceDecodeImage(HWND hWnd) {
    sCodeSize = GetByte(hWnd);
    if (sCodeSize == -1) return RefAbandonImage(hWnd, "Bad Code Size - 1st read", FALSE);
    if (sCodeSize < 2 || sCodeSize > 9) return RefAbandonImage(hWnd, "Bad Code Size - 9 < sCodeSize < 2", FALSE);

    RefInitializeTable(sCodeSize);
    sFCode = 0;
    sOCode = 0;
    if (DosAllocSeg((USHORT)(sImageWidth + 1), &selDecodeBuffer, 0) != NO_ERROR)
        return RefAbandonImage(hWnd, "Not enough memory for the line buffer", FALSE);
    pDecodeBufferSave = pbDecodeBuffer = (PBYTE)MAKEP(selDecodeBuffer, 0);
    pbStack = stack;
    sBufferCount = (SHORT)(sImageWidth - sNumBytesToAdd);

    // The start of the data stands as right after a clear code.
    BOOL fAfterClear = TRUE;
    for (;;) {
        sCode = RefGetNextCode(hWnd);
        if (sCode == sEndingCode) break;
        if (sCode < 0) return RefAbandonImage(hWnd, "Bad Return - GetNextCode", TRUE);

        if (sCode == sClearCode) {
            sCurrentSize = (SHORT)(sCodeSize + 1);
            sSlot = sNewCodes;
            sTopSlot = (SHORT)(1 << sCurrentSize);
            fAfterClear = TRUE;
            continue;
        }
        if (fAfterClear) {
            fAfterClear = FALSE;
            // No string exists yet after a clear, so a code from the first free slot upward is
            // taken as colour 0.
            if (sCode >= sSlot) sCode = 0;
            sOCode = sFCode = sCode;
            EmitPel(hWnd, (BYTE)sCode);
            continue;
        }

        sWorkCode = sCode;
        // A code not yet in the table stands for the previous string followed by its own first
        // pel. That pel is pushed first because the stack comes out in reverse. For codes 1, 6
        // after a clear at code size 2, 6 is still free, so it yields 1, 1.
        if (sWorkCode >= sSlot) {
            *pbStack++ = (BYTE)sFCode;
            sWorkCode = sOCode;
        }
        while (sWorkCode >= sNewCodes) {
            // The limit leaves one byte for the push after the loop.
            if (pbStack >= stack + kStackSize - 1) {
                pbStack = stack;
                return RefAbandonImage(hWnd, "Bad Code - string longer than the decoder stack", TRUE);
            }
            *pbStack++ = suffix[sWorkCode];
            sWorkCode = prefix[sWorkCode];
        }
        *pbStack++ = (BYTE)sWorkCode;
        // Once the table is full, the previous code and its first pel also stay as they were.
        if (sSlot < sTopSlot) {
            sFCode = sWorkCode;
            suffix[sSlot] = (BYTE)sFCode;
            prefix[sSlot] = sOCode;
            sSlot++;
            sOCode = sCode;
        }
        // At code size 2, filling slot 7 moves sSlot to 8, so the next code has 4 bits and the
        // limit becomes 16. At 12 bits both stay put.
        if (sSlot >= sTopSlot && sCurrentSize < 12) {
            sTopSlot = (SHORT)(sTopSlot << 1);
            sCurrentSize++;
        }
        while (pbStack > stack) EmitPel(hWnd, *--pbStack);
    }

    // The missing pels of an incomplete last line show the background colour.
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

}  // namespace kelvo::test
