// The LZW decoder of an image's raster data: one code-size byte, then codes
// of growing width packed least significant bit first into sub-blocks. Each
// code's string is unwound onto a stack and copied out pel by pel into the
// line buffer, which goes to the band bitmap whenever a line is full.
#include "gif/testing.h"
#include "kelvo.h"

#include <string.h>

#define TABLE_SIZE 4096
#define STACK_SIZE 4096

SEL selDecodeBuffer;
PBYTE pDecodeBufferSave;
PBYTE pbDecodeBuffer;
SHORT sBufferCount;

static SHORT sCodeSize;
static SHORT sCurrentSize;
static SHORT sClearCode;
static SHORT sEndingCode;
static SHORT sNewCodes;
static SHORT sSlot;
static SHORT sTopSlot;
static SHORT sCode;
static SHORT sOCode;
static SHORT sFCode;
static SHORT sWorkCode;

// The tables are never cleared: a clear code or a new image only moves sSlot
// back, and the entries above it keep what earlier codes left there.
static SHORT prefix[TABLE_SIZE];
static BYTE suffix[TABLE_SIZE];
static BYTE stack[STACK_SIZE];
static PBYTE pbStack;

static SHORT sNumBitsLeft;
static SHORT sNumAvailByte;
static BYTE b1;
static PBYTE pPackedDataBuffer;

static const ULONG bCodeMask[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};

void ClearDecoderTables(void) {
    memset(prefix, 0, sizeof prefix);
    memset(suffix, 0, sizeof suffix);
    memset(PackedDataBuffer, 0, PACKED_DATA_BUFFER_SIZE);
}

void InitializeTable(SHORT sSize) {
    sCurrentSize = (SHORT)(sSize + 1);
    sTopSlot = (SHORT)(1 << sCurrentSize);
    sClearCode = (SHORT)(1 << sSize);
    sEndingCode = (SHORT)(sClearCode + 1);
    sNewCodes = sSlot = (SHORT)(sClearCode + 2);
    sNumBitsLeft = 0;
    sNumAvailByte = 0;
}

// Takes the next data byte into b1, starting a new sub-block when the current
// one is used up. A count of 0 reads no byte: what position 0 of the buffer
// still holds is taken, and the next byte needed starts another sub-block.
static BOOL TakeDataByte(HWND hWnd) {
    if (sNumAvailByte <= 0) {
        SHORT i = 0;
        pPackedDataBuffer = PackedDataBuffer;
        sNumAvailByte = GetByte(hWnd);
        if (sNumAvailByte == -1) return FALSE;
        // The sub-block's bytes, as GetByte delivers them one by one: copied
        // in runs from the input buffer, with GetByte itself wherever the
        // buffer needs refilling (or the file has ended).
        while (i < sNumAvailByte) {
            if (cDiskInOff < cDiskInCnt) {
                SHORT sRun = (SHORT)(cDiskInCnt - cDiskInOff);
                if (sRun > sNumAvailByte - i) sRun = (SHORT)(sNumAvailByte - i);
                memcpy(PackedDataBuffer + i, DiskInputBuffer + cDiskInOff, (size_t)sRun);
                cDiskInOff = (SHORT)(cDiskInOff + sRun);
                i = (SHORT)(i + sRun);
            } else {
                const SHORT sByte = GetByte(hWnd);
                if (sByte == -1) return FALSE;
                PackedDataBuffer[i++] = (BYTE)sByte;
            }
        }
    }
    b1 = *pPackedDataBuffer++;
    sNumAvailByte--;
    return TRUE;
}

SHORT GetNextCode(HWND hWnd) {
    LONG lResult;

    if (sNumBitsLeft == 0) {
        if (!TakeDataByte(hWnd)) return -1;
        sNumBitsLeft = 8;
    }
    lResult = (LONG)(b1 >> (8 - sNumBitsLeft));
    while (sNumBitsLeft < sCurrentSize) {
        if (!TakeDataByte(hWnd)) return -1;
        lResult |= (LONG)b1 << sNumBitsLeft;
        sNumBitsLeft = (SHORT)(sNumBitsLeft + 8);
    }
    sNumBitsLeft = (SHORT)(sNumBitsLeft - sCurrentSize);
    return (SHORT)((ULONG)lResult & bCodeMask[sCurrentSize]);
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

// The code reader and the byte taker are inlined into the loop below, which
// runs once for every code of the image.
__attribute__((flatten)) USHORT DecodeImage(HWND hWnd) {
    const SHORT sLineWidth = (SHORT)(sImageWidth - sNumBytesToAdd);

    sCodeSize = GetByte(hWnd);
    if (sCodeSize == -1) return AbandonImage(hWnd, "Bad Code Size - 1st read", FALSE);
    if (sCodeSize < 2 || sCodeSize > 9) return AbandonImage(hWnd, "Bad Code Size - 9 < sCodeSize < 2", FALSE);

    InitializeTable(sCodeSize);
    sFCode = 0;
    sOCode = 0;

    if (DosAllocSeg((USHORT)(sImageWidth + 1), &selDecodeBuffer, 0) != NO_ERROR)
        return AbandonImage(hWnd, "Not enough memory for the line buffer", FALSE);
    pDecodeBufferSave = pbDecodeBuffer = (PBYTE)MAKEP(selDecodeBuffer, 0);
    pbStack = stack;
    sBufferCount = sLineWidth;

    // The table state lives in registers while the codes run (the R copies),
    // and goes back to the module-level variables when the image ends.
    SHORT sSlotR = sSlot, sTopSlotR = sTopSlot, sOCodeR = sOCode, sFCodeR = sFCode;
#define SAVE_TABLE_STATE() (sSlot = sSlotR, sTopSlot = sTopSlotR, sOCode = sOCodeR, sFCode = sFCodeR)

    // The start of an image's data stands as right after a clear code, so a
    // stream that omits the leading clear code decodes as one that sends it:
    // the first code is a single pel and adds no entry.
    BOOL fAfterClear = TRUE;
    for (;;) {
        sCode = GetNextCode(hWnd);
        if (sCode == sEndingCode) break;
        if (sCode < 0) {
            SAVE_TABLE_STATE();
            return AbandonImage(hWnd, "Bad Return - GetNextCode", TRUE);
        }

        // Several clear codes in a row act as one.
        if (sCode == sClearCode) {
            sCurrentSize = (SHORT)(sCodeSize + 1);
            sSlotR = sNewCodes;
            sTopSlotR = (SHORT)(1 << sCurrentSize);
            fAfterClear = TRUE;
            continue;
        }

        if (fAfterClear) {
            fAfterClear = FALSE;
            if (sCode >= sSlotR) sCode = 0;
            sOCodeR = sFCodeR = sCode;
            *pbStack++ = (BYTE)sCode;
        } else {
            PBYTE pbTop = pbStack;
            SHORT sWork = sCode;
            // A code whose entry does not exist yet stands for the previous
            // string followed by that string's first pel.
            if (sWork >= sSlotR) {
                *pbTop++ = (BYTE)sFCodeR;
                sWork = sOCodeR;
            }
            while (sWork >= sNewCodes) {
                // Corrupt data can chain entries into a loop or a string longer
                // than any table can hold; the stack is never written past.
                if (pbTop >= stack + STACK_SIZE - 1) {
                    pbStack = stack;
                    sWorkCode = sWork;
                    SAVE_TABLE_STATE();
                    return AbandonImage(hWnd, "Bad Code - string longer than the decoder stack", TRUE);
                }
                *pbTop++ = suffix[sWork];
                sWork = prefix[sWork];
            }
            *pbTop++ = (BYTE)sWork;
            pbStack = pbTop;
            sWorkCode = sWork;

            if (sSlotR < sTopSlotR) {
                sFCodeR = sWork;
                suffix[sSlotR] = (BYTE)sFCodeR;
                prefix[sSlotR] = sOCodeR;
                sSlotR++;
                sOCodeR = sCode;
            }
            if (sSlotR >= sTopSlotR && sCurrentSize < 12) {
                sTopSlotR = (SHORT)(sTopSlotR << 1);
                sCurrentSize++;
            }
        }

        // Pop the string into the line buffer, last pushed first, as many pels
        // at a time as the line still takes; a full line goes to the band at
        // once. An image of no pels per line never fills a line: its pels are
        // dropped.
        if (sLineWidth == 0) pbStack = stack;
        while (pbStack > stack) {
            PBYTE pbTop = pbStack;
            PBYTE pbOut = pbDecodeBuffer;
            SHORT sCount = (SHORT)(pbTop - stack);
            if (sCount > sBufferCount) sCount = sBufferCount;
            sBufferCount = (SHORT)(sBufferCount - sCount);
            for (size_t n = (size_t)sCount; n != 0; n--) *pbOut++ = *--pbTop;
            pbStack = pbTop;
            pbDecodeBuffer = pbOut;
            if (sBufferCount == 0) {
                WriteALine(hWnd, sImageWidth);
                pbDecodeBuffer = pDecodeBufferSave;
                sBufferCount = sLineWidth;
            }
        }
    }

    SAVE_TABLE_STATE();
#undef SAVE_TABLE_STATE

    // A last line that the data left incomplete is stored all the same; its
    // missing pels show the background colour rather than the previous line.
    if (sBufferCount != sLineWidth) {
        memset(pbDecodeBuffer, (BYTE)sBackgroundColor, (size_t)sBufferCount);
        WriteALine(hWnd, (SHORT)(sImageWidth - sBufferCount));
    }
    DosFreeSeg(selDecodeBuffer);
    CopyBitmapLToMaster();
    GpiSetBitmap(hImageLPS, NULLHANDLE);
    GpiDeleteBitmap(hImageLBitmap);
    return 1;
}
