// The LZW decoder of an image's raster data: one code-size byte, then codes
// of growing width packed least significant bit first into sub-blocks, each
// code standing for a string of pels that goes into the line buffer, which
// goes to the band bitmap whenever a line is full.
//
// DecodeImage is the loop of codes as the format describes it. Its fast path
// (the helpers below) decodes exactly as the stack-based form in
// tests/support/lzw_reference.cpp does, report for report and byte for byte,
// only with less work per code:
//   - codes are taken from the current sub-block up to 64 bits at a time; a
//     sub-block is started (and read from the file) only when a code needs
//     bits that the current one no longer has, which is when the stack-based
//     form starts it;
//   - each entry added since the last clear code also records its string's
//     length, its first pel and its last pels (up to 8) with the entry that
//     holds the rest, so its string is written front to back in blocks of 8
//     pels instead of being pushed and popped pel by pel;
//   - an entry whose chain leaves the entries added since the last clear code
//     (corrupt data: entries above their own slot, or left by an earlier image
//     or file) is unwound onto the stack pel by pel, with its limit.
#include "gif/testing.h"
#include "kelvo.h"

#include <stdint.h>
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

// What the fast path knows of a code below sNewCodes (a single pel) or of an
// entry added since the last clear code: its last ((length - 1) % 8) + 1
// pels in a word (the first of them in the low byte), the pels of its string
// (0 when its chain leaves those entries), the entry whose string is the
// rest (a multiple of 8 pels long, -1 when there is no rest), and the code at
// the root of its chain (its first pel). One entry fills 16 bytes.
typedef struct _LZWSTRING {
    uint64_t ullTail;
    USHORT usLength;
    SHORT sTailPrefix;
    SHORT sRoot;
    SHORT sUnused;
} LZWSTRING;
static LZWSTRING strings[TABLE_SIZE];
// A string written out of line: the longest string plus a word's overrun.
static BYTE abString[STACK_SIZE + 8];

static SHORT sNumAvailByte;
void (*pfnNoteEmptySubBlock)(void);
static BYTE b1;
static PBYTE pPackedDataBuffer;

void ClearDecoderTables(void) {
    memset(prefix, 0, sizeof prefix);
    memset(suffix, 0, sizeof suffix);
    memset(PackedDataBuffer, 0, PACKED_DATA_BUFFER_SIZE);
}

static void InitializeTable(SHORT sSize) {
    sCurrentSize = (SHORT)(sSize + 1);
    sTopSlot = (SHORT)(1 << sCurrentSize);
    sClearCode = (SHORT)(1 << sSize);
    sEndingCode = (SHORT)(sClearCode + 1);
    sNewCodes = sSlot = (SHORT)(sClearCode + 2);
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
        if (sNumAvailByte == 0 && pfnNoteEmptySubBlock != NULL) pfnNoteEmptySubBlock();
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

// Ends an image that could not be decoded to its ending code: its band is
// neither copied nor kept.
static USHORT AbandonImage(HWND hWnd, PCSZ pszText, BOOL fFreeBuffer) {
    WinMessageBox(HWND_DESKTOP, hWnd, pszText, "GIF Decoder Error", 0, MB_OK);
    if (fFreeBuffer) DosFreeSeg(selDecodeBuffer);
    GpiSetBitmap(hImageLPS, NULLHANDLE);
    GpiDeleteBitmap(hImageLBitmap);
    return 0;
}

// The state of one image's decoding, kept in registers while the codes run.
typedef struct _LZWRUN {
    uint64_t ullBits;  // bits taken from the sub-block and not yet used, the next one lowest
    SHORT cBits;       // how many
    PBYTE pbIn;        // the current sub-block's bytes not yet taken
    PBYTE pbEnd;
    SHORT sSlot;
    SHORT sTopSlot;
    SHORT sOCode;
    SHORT sFCode;
    SHORT sSize;  // sCurrentSize
    PBYTE pbOut;  // pbDecodeBuffer
    SHORT sRemain;  // sBufferCount
    SHORT sLineWidth;
} LZWRUN;

#define LZW_INLINE static inline __attribute__((always_inline))

// The current sub-block is used up and the code needs more bits: they are
// taken byte by byte through TakeDataByte, which starts the next sub-block
// (reading it from the file), and the rest of that sub-block is left for
// ReadCode.
static __attribute__((noinline)) BOOL TakeNextSubBlock(LZWRUN* pRun, HWND hWnd) {
    sNumAvailByte = 0;
    while (pRun->cBits < pRun->sSize) {
        if (!TakeDataByte(hWnd)) return FALSE;
        pRun->ullBits |= (uint64_t)b1 << pRun->cBits;
        pRun->cBits = (SHORT)(pRun->cBits + 8);
    }
    pRun->pbIn = pPackedDataBuffer;
    pRun->pbEnd = pPackedDataBuffer + (sNumAvailByte > 0 ? sNumAvailByte : 0);
    return TRUE;
}

// The next code, sCurrentSize bits wide, least significant bit first: from
// the bits of the current sub-block as long as it has enough, else through
// TakeNextSubBlock; -1 when the data ends (or cannot be read) first.
LZW_INLINE SHORT ReadCode(LZWRUN* pRun, HWND hWnd) {
    if (pRun->cBits < pRun->sSize) {
        if (pRun->pbEnd - pRun->pbIn >= 8) {
            uint64_t ullWord;
            memcpy(&ullWord, pRun->pbIn, 8);
            const SHORT cTaken = (SHORT)((63 - pRun->cBits) >> 3);
            pRun->ullBits |= ullWord << pRun->cBits;
            pRun->pbIn += cTaken;
            pRun->cBits = (SHORT)(pRun->cBits + 8 * cTaken);
        } else {
            while (pRun->cBits <= 56 && pRun->pbIn < pRun->pbEnd) {
                pRun->ullBits |= (uint64_t)*pRun->pbIn++ << pRun->cBits;
                pRun->cBits = (SHORT)(pRun->cBits + 8);
            }
        }
        if (pRun->cBits < pRun->sSize && !TakeNextSubBlock(pRun, hWnd)) return -1;
    }
    const SHORT sResult = (SHORT)(pRun->ullBits & (((uint64_t)1 << pRun->sSize) - 1));
    pRun->ullBits >>= pRun->sSize;
    pRun->cBits = (SHORT)(pRun->cBits - pRun->sSize);
    return sResult;
}

// A single pel, or an entry whose string the fast path knows (the clear and
// ending codes never get here).
LZW_INLINE BOOL IsKnownString(const LZWRUN* pRun, SHORT sCodeNow) {
    return sCodeNow < pRun->sSlot && strings[sCodeNow].usLength != 0;
}

LZW_INLINE SHORT KnownLength(SHORT sCodeNow) { return (SHORT)strings[sCodeNow].usLength; }

LZW_INLINE SHORT KnownRoot(SHORT sCodeNow) { return strings[sCodeNow].sRoot; }

// The codes below the clear code stand for their own pel, stored as its low
// eight bits.
static void NoteSinglePels(void) {
    for (SHORT sPel = 0; sPel < sNewCodes; sPel++) {
        strings[sPel].ullTail = (BYTE)sPel;
        strings[sPel].usLength = (USHORT)(sPel < sClearCode ? 1 : 0);
        strings[sPel].sTailPrefix = -1;
        strings[sPel].sRoot = sPel;
    }
}

// Writes the known string of sCodeNow, sLength pels, at pbTo, front to back
// in words; up to 7 bytes past its end are overwritten too.
LZW_INLINE void WriteKnownString(PBYTE pbTo, SHORT sCodeNow, SHORT sLength) {
    PBYTE pbAt = pbTo + sLength - (((sLength - 1) & 7) + 1);
    memcpy(pbAt, &strings[sCodeNow].ullTail, 8);
    for (SHORT sRest = strings[sCodeNow].sTailPrefix; sRest >= 0; sRest = strings[sRest].sTailPrefix) {
        pbAt -= 8;
        memcpy(pbAt, &strings[sRest].ullTail, 8);
    }
}

// Hands every full line to the band as its last pel arrives.
static __attribute__((noinline)) void PutPels(LZWRUN* pRun, HWND hWnd, const BYTE* pbFrom, SHORT sCount) {
    while (sCount > 0) {
        const SHORT sTake = sCount < pRun->sRemain ? sCount : pRun->sRemain;
        memcpy(pRun->pbOut, pbFrom, (size_t)sTake);
        pRun->pbOut += sTake;
        pRun->sRemain = (SHORT)(pRun->sRemain - sTake);
        pbFrom += sTake;
        sCount = (SHORT)(sCount - sTake);
        if (pRun->sRemain == 0) {
            WriteALine(hWnd, sImageWidth);
            pRun->pbOut = pDecodeBufferSave;
            pRun->sRemain = pRun->sLineWidth;
        }
    }
}

// Emits the known string of sCodeNow, followed by bExtra when fExtra (a code
// whose entry does not exist yet). An image of no pels per line drops them.
LZW_INLINE void EmitKnownString(LZWRUN* pRun, HWND hWnd, SHORT sCodeNow, BOOL fExtra, BYTE bExtra) {
    if (pRun->sLineWidth == 0) return;
    const SHORT sLength = KnownLength(sCodeNow);
    const SHORT sTotal = (SHORT)(sLength + (fExtra ? 1 : 0));
    if (sTotal + 8 <= pRun->sRemain) {
        WriteKnownString(pRun->pbOut, sCodeNow, sLength);
        if (fExtra) pRun->pbOut[sLength] = bExtra;
        pRun->pbOut += sTotal;
        pRun->sRemain = (SHORT)(pRun->sRemain - sTotal);
        return;
    }
    WriteKnownString(abString, sCodeNow, sLength);
    if (fExtra) abString[sLength] = bExtra;
    PutPels(pRun, hWnd, abString, sTotal);
}

// Records what the fast path knows of the entry at sSlot, which extends the
// string of sPrefix by the pel bLast.
LZW_INLINE void NoteEntry(const LZWRUN* pRun, SHORT sPrefix, BYTE bLast) {
    LZWSTRING* pNew = &strings[pRun->sSlot];
    const LZWSTRING* pPrefix = &strings[sPrefix];
    if (sPrefix >= pRun->sSlot || pPrefix->usLength == 0) {
        pNew->usLength = 0;
        return;
    }
    const SHORT cInTail = (SHORT)(((pPrefix->usLength - 1) & 7) + 1);
    const BOOL fNewWord = cInTail == 8;
    pNew->ullTail = fNewWord ? bLast : pPrefix->ullTail | (uint64_t)bLast << (8 * (cInTail & 7));
    pNew->sTailPrefix = fNewWord ? sPrefix : pPrefix->sTailPrefix;
    pNew->usLength = (USHORT)(pPrefix->usLength + 1);
    pNew->sRoot = pPrefix->sRoot;
}

// Adds the entry of the code just decoded, whose string begins with sRoot,
// and widens the codes when the table reaches the current width's top.
LZW_INLINE void AddEntry(LZWRUN* pRun, SHORT sCodeNow, SHORT sRoot) {
    if (pRun->sSlot < pRun->sTopSlot) {
        NoteEntry(pRun, pRun->sOCode, (BYTE)sRoot);
        pRun->sFCode = sRoot;
        suffix[pRun->sSlot] = (BYTE)sRoot;
        prefix[pRun->sSlot] = pRun->sOCode;
        pRun->sSlot++;
        pRun->sOCode = sCodeNow;
    }
    if (pRun->sSlot >= pRun->sTopSlot && pRun->sSize < 12) {
        pRun->sTopSlot = (SHORT)(pRun->sTopSlot << 1);
        pRun->sSize++;
    }
}

// A code whose string the fast path does not know, unwound onto the stack and
// popped into the line in the plain form. Corrupt data can chain entries into a
// loop or a string longer than any table can hold: the stack is never written
// past, and FALSE ends the image.
static __attribute__((noinline)) BOOL DecodeThroughStack(LZWRUN* pRun, HWND hWnd, SHORT sCodeNow) {
    PBYTE pbTop = stack;
    SHORT sWork = sCodeNow;
    if (sWork >= pRun->sSlot) {
        *pbTop++ = (BYTE)pRun->sFCode;
        sWork = pRun->sOCode;
    }
    while (sWork >= sNewCodes) {
        if (pbTop >= stack + STACK_SIZE - 1) {
            sWorkCode = sWork;
            return FALSE;
        }
        *pbTop++ = suffix[sWork];
        sWork = prefix[sWork];
    }
    *pbTop++ = (BYTE)sWork;
    sWorkCode = sWork;
    AddEntry(pRun, sCodeNow, sWork);

    if (pRun->sLineWidth == 0) return TRUE;
    while (pbTop > stack) {
        const SHORT sCount = (SHORT)(pbTop - stack);
        const SHORT sTake = sCount < pRun->sRemain ? sCount : pRun->sRemain;
        for (SHORT n = 0; n < sTake; n++) *pRun->pbOut++ = *--pbTop;
        pRun->sRemain = (SHORT)(pRun->sRemain - sTake);
        if (pRun->sRemain == 0) {
            WriteALine(hWnd, sImageWidth);
            pRun->pbOut = pDecodeBufferSave;
            pRun->sRemain = pRun->sLineWidth;
        }
    }
    return TRUE;
}

// Decodes one code other than a clear or ending code, after the first one
// that follows a clear code. FALSE when its string overflows the stack.
LZW_INLINE BOOL DecodeCode(LZWRUN* pRun, HWND hWnd, SHORT sCodeNow) {
    if (sCodeNow < pRun->sSlot) {
        if (!IsKnownString(pRun, sCodeNow)) return DecodeThroughStack(pRun, hWnd, sCodeNow);
        EmitKnownString(pRun, hWnd, sCodeNow, FALSE, 0);
        AddEntry(pRun, sCodeNow, KnownRoot(sCodeNow));
        return TRUE;
    }
    // A code whose entry does not exist yet stands for the previous string
    // followed by the pel sFCode.
    if (!IsKnownString(pRun, pRun->sOCode)) return DecodeThroughStack(pRun, hWnd, sCodeNow);
    EmitKnownString(pRun, hWnd, pRun->sOCode, TRUE, (BYTE)pRun->sFCode);
    AddEntry(pRun, sCodeNow, KnownRoot(pRun->sOCode));
    return TRUE;
}

// The first code after a clear code (or at the start of the data) is a single
// pel and adds no entry; one not below sSlot stands for the pel 0.
LZW_INLINE void DecodeFirstCode(LZWRUN* pRun, HWND hWnd, SHORT sCodeNow) {
    if (sCodeNow >= pRun->sSlot) sCodeNow = 0;
    pRun->sOCode = pRun->sFCode = sCodeNow;
    const BYTE bPel = (BYTE)sCodeNow;
    if (pRun->sLineWidth != 0) PutPels(pRun, hWnd, &bPel, 1);
}

#undef LZW_INLINE

__attribute__((flatten)) USHORT DecodeImage(HWND hWnd) {
    LZWRUN run;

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
    sBufferCount = (SHORT)(sImageWidth - sNumBytesToAdd);
    NoteSinglePels();

    run.ullBits = 0;
    run.cBits = 0;
    run.pbIn = run.pbEnd = PackedDataBuffer;
    run.sSlot = sSlot;
    run.sTopSlot = sTopSlot;
    run.sOCode = sOCode;
    run.sFCode = sFCode;
    run.sSize = sCurrentSize;
    run.pbOut = pbDecodeBuffer;
    run.sRemain = sBufferCount;
    run.sLineWidth = sBufferCount;
#define SAVE_RUN()                                                                                    \
    (sSlot = run.sSlot, sTopSlot = run.sTopSlot, sOCode = run.sOCode, sFCode = run.sFCode,            \
     sCurrentSize = run.sSize, pbDecodeBuffer = run.pbOut, sBufferCount = run.sRemain)

    // The start of an image's data stands as right after a clear code, so a
    // stream that omits the leading clear code decodes as one that sends it:
    // the first code is a single pel and adds no entry.
    BOOL fAfterClear = TRUE;
    for (;;) {
        sCode = ReadCode(&run, hWnd);
        if (sCode == sEndingCode) break;
        if (sCode < 0) {
            SAVE_RUN();
            return AbandonImage(hWnd, "Bad Return - GetNextCode", TRUE);
        }

        // Several clear codes in a row act as one.
        if (sCode == sClearCode) {
            run.sSize = (SHORT)(sCodeSize + 1);
            run.sSlot = sNewCodes;
            run.sTopSlot = (SHORT)(1 << run.sSize);
            fAfterClear = TRUE;
            continue;
        }

        if (fAfterClear) {
            fAfterClear = FALSE;
            DecodeFirstCode(&run, hWnd, sCode);
        } else if (!DecodeCode(&run, hWnd, sCode)) {
            SAVE_RUN();
            return AbandonImage(hWnd, "Bad Code - string longer than the decoder stack", TRUE);
        }
    }

    SAVE_RUN();
#undef SAVE_RUN

    // A last line that the data left incomplete is stored all the same; its
    // missing pels show the background colour rather than the previous line.
    if (sBufferCount != run.sLineWidth) {
        memset(pbDecodeBuffer, (BYTE)sBackgroundColor, (size_t)sBufferCount);
        WriteALine(hWnd, (SHORT)(sImageWidth - sBufferCount));
    }
    DosFreeSeg(selDecodeBuffer);
    CopyBitmapLToMaster();
    GpiSetBitmap(hImageLPS, NULLHANDLE);
    GpiDeleteBitmap(hImageLBitmap);
    return 1;
}
