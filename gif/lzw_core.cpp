// The LZW decoder proper, over the spans its caller hands it (see
// lzw_core.h). It decodes exactly as the plain stack-based form does (each
// string unwound onto a stack and popped pel by pel), only with less work per
// code:
//   - codes are taken from the input up to 64 bits at a time, and more input
//     is asked for only when a code needs bits that the input no longer has;
//   - each entry added since the last clear code also records its string's
//     length, its first pel and its last pels (up to 8) with the entry that
//     holds the rest, so its string is written front to back in blocks of 8
//     pels instead of being pushed and popped pel by pel;
//   - an entry whose chain leaves the entries added since the last clear code
//     (corrupt data: entries above their own slot, or left by an earlier image
//     or file) is unwound onto the stack pel by pel, with its limit.
// A string that does not fit the output is written out of line and handed
// over as the output is renewed, so the caller sees a full line the moment
// its last pel is decoded, and is asked for input only when a code needs it.
#include "gif/lzw_core.h"

#include <string.h>

#define LZW_INLINE static inline __attribute__((always_inline))

// What a decoded code leaves to do beside the results of DecodeLzwCodes: the
// next code may follow.
#define LZW_GO_ON (-1)

void StartLzwCodes(PLZWDECODER pLzw, SHORT sCodeSize) {
    pLzw->sCodeSize = sCodeSize;
    pLzw->sCurrentSize = (SHORT)(sCodeSize + 1);
    pLzw->sTopSlot = (SHORT)(1 << pLzw->sCurrentSize);
    pLzw->sClearCode = (SHORT)(1 << sCodeSize);
    pLzw->sEndingCode = (SHORT)(pLzw->sClearCode + 1);
    pLzw->sNewCodes = pLzw->sSlot = (SHORT)(pLzw->sClearCode + 2);
    pLzw->ullBits = 0;
    pLzw->cBits = 0;
    pLzw->sOCode = 0;
    pLzw->sFCode = 0;
    // The start of an image's data stands as right after a clear code, so a
    // stream that omits the leading clear code decodes as one that sends it.
    pLzw->fAfterClear = TRUE;
    pLzw->pbPending = NULL;
    pLzw->cPending = 0;

    // The codes below the clear code stand for their own pel, stored as its
    // low eight bits.
    for (SHORT sPel = 0; sPel < pLzw->sNewCodes; sPel++) {
        LZWSTRING* pString = &pLzw->strings[sPel];
        pString->ullTail = (BYTE)sPel;
        pString->usLength = (USHORT)(sPel < pLzw->sClearCode ? 1 : 0);
        pString->sTailPrefix = -1;
        pString->sRoot = sPel;
    }
}

// The next code, sCurrentSize bits wide, least significant bit first; -1 when
// the input ends first, the bits taken so far staying for the next call.
LZW_INLINE SHORT ReadCode(PLZWDECODER pLzw) {
    if (pLzw->cBits < pLzw->sCurrentSize) {
        if (pLzw->pbInEnd - pLzw->pbIn >= 8) {
            // Bits of the byte after the ones counted come along too; they are
            // the same bits that byte brings when it is taken.
            uint64_t ullWord;
            memcpy(&ullWord, pLzw->pbIn, 8);
            const SHORT cTaken = (SHORT)((63 - pLzw->cBits) >> 3);
            pLzw->ullBits |= ullWord << pLzw->cBits;
            pLzw->pbIn += cTaken;
            pLzw->cBits = (SHORT)(pLzw->cBits + 8 * cTaken);
        } else {
            while (pLzw->cBits <= 56 && pLzw->pbIn < pLzw->pbInEnd) {
                pLzw->ullBits |= (uint64_t)*pLzw->pbIn++ << pLzw->cBits;
                pLzw->cBits = (SHORT)(pLzw->cBits + 8);
            }
            if (pLzw->cBits < pLzw->sCurrentSize) return -1;
        }
    }
    const SHORT sResult = (SHORT)(pLzw->ullBits & (((uint64_t)1 << pLzw->sCurrentSize) - 1));
    pLzw->ullBits >>= pLzw->sCurrentSize;
    pLzw->cBits = (SHORT)(pLzw->cBits - pLzw->sCurrentSize);
    return sResult;
}

// Gives back the whole bytes whose bits no code has used yet, so that pbIn
// stands after the last byte a code took bits from. Only after a code was
// read in this call: the bytes given back are then all of the current input.
LZW_INLINE void GiveBackUnusedBytes(PLZWDECODER pLzw) {
    pLzw->pbIn -= pLzw->cBits >> 3;
    pLzw->cBits = (SHORT)(pLzw->cBits & 7);
    pLzw->ullBits &= ((uint64_t)1 << pLzw->cBits) - 1;
}

// A single pel, or an entry whose string the decoder knows (the clear and
// ending codes never get here).
LZW_INLINE BOOL IsKnownString(const LZWDECODER* pLzw, SHORT sCodeNow) {
    return sCodeNow < pLzw->sSlot && pLzw->strings[sCodeNow].usLength != 0;
}

// Writes the known string of sCodeNow, sLength pels, at pbTo, front to back
// in words; up to 7 bytes past its end are overwritten too.
LZW_INLINE void WriteKnownString(const LZWDECODER* pLzw, PBYTE pbTo, SHORT sCodeNow, SHORT sLength) {
    PBYTE pbAt = pbTo + sLength - (((sLength - 1) & 7) + 1);
    memcpy(pbAt, &pLzw->strings[sCodeNow].ullTail, 8);
    for (SHORT sRest = pLzw->strings[sCodeNow].sTailPrefix; sRest >= 0; sRest = pLzw->strings[sRest].sTailPrefix) {
        pbAt -= 8;
        memcpy(pbAt, &pLzw->strings[sRest].ullTail, 8);
    }
}

// Copies as much of the pending string as the output has room for.
static void PutPendingPels(PLZWDECODER pLzw) {
    SHORT cTake = (SHORT)(pLzw->pbOutEnd - pLzw->pbOut);
    if (cTake > pLzw->cPending) cTake = pLzw->cPending;
    memcpy(pLzw->pbOut, pLzw->pbPending, (size_t)cTake);
    pLzw->pbOut += cTake;
    pLzw->pbPending += cTake;
    pLzw->cPending = (SHORT)(pLzw->cPending - cTake);
}

// A string of cCount pels at abString, for an output that may be too short:
// LZW_LINE_FULL when it fills the output, whether pels wait or not.
static __attribute__((noinline)) SHORT PutStringPels(PLZWDECODER pLzw, SHORT cCount) {
    pLzw->pbPending = pLzw->abString;
    pLzw->cPending = cCount;
    PutPendingPels(pLzw);
    return pLzw->pbOut == pLzw->pbOutEnd ? LZW_LINE_FULL : LZW_GO_ON;
}

// Emits the known string of sCodeNow, followed by bExtra when fExtra (a code
// whose entry does not exist yet). Written straight into an output with room
// for it and a word more, which such an output still has afterwards.
LZW_INLINE SHORT EmitKnownString(PLZWDECODER pLzw, SHORT sCodeNow, BOOL fExtra, BYTE bExtra) {
    if (pLzw->fDropPels) return LZW_GO_ON;
    const SHORT sLength = (SHORT)pLzw->strings[sCodeNow].usLength;
    const SHORT sTotal = (SHORT)(sLength + (fExtra ? 1 : 0));
    if (sTotal + 8 <= pLzw->pbOutEnd - pLzw->pbOut) {
        WriteKnownString(pLzw, pLzw->pbOut, sCodeNow, sLength);
        if (fExtra) pLzw->pbOut[sLength] = bExtra;
        pLzw->pbOut += sTotal;
        return LZW_GO_ON;
    }
    WriteKnownString(pLzw, pLzw->abString, sCodeNow, sLength);
    if (fExtra) pLzw->abString[sLength] = bExtra;
    return PutStringPels(pLzw, sTotal);
}

// Records what the decoder knows of the entry at sSlot, which extends the
// string of sPrefix by the pel bLast.
LZW_INLINE void NoteEntry(PLZWDECODER pLzw, SHORT sPrefix, BYTE bLast) {
    LZWSTRING* pNew = &pLzw->strings[pLzw->sSlot];
    const LZWSTRING* pPrefix = &pLzw->strings[sPrefix];
    if (sPrefix >= pLzw->sSlot || pPrefix->usLength == 0) {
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
// and widens the codes when the table reaches the current width's top. When
// the table is full nothing is added, and sOCode and sFCode stay as they are.
LZW_INLINE void AddEntry(PLZWDECODER pLzw, SHORT sCodeNow, SHORT sRoot) {
    if (pLzw->sSlot < pLzw->sTopSlot) {
        NoteEntry(pLzw, pLzw->sOCode, (BYTE)sRoot);
        pLzw->sFCode = sRoot;
        pLzw->suffix[pLzw->sSlot] = (BYTE)sRoot;
        pLzw->prefix[pLzw->sSlot] = pLzw->sOCode;
        pLzw->sSlot++;
        pLzw->sOCode = sCodeNow;
    }
    if (pLzw->sSlot >= pLzw->sTopSlot && pLzw->sCurrentSize < 12) {
        pLzw->sTopSlot = (SHORT)(pLzw->sTopSlot << 1);
        pLzw->sCurrentSize++;
    }
}

// A code whose string the decoder does not know, unwound onto the stack in the
// plain form and popped into abString. Corrupt data can chain entries into a
// loop or a string longer than any table can hold: the stack is never written
// past, and LZW_BAD_CODE ends the data.
static __attribute__((noinline)) SHORT DecodeThroughStack(PLZWDECODER pLzw, SHORT sCodeNow) {
    PBYTE pbTop = pLzw->stack;
    SHORT sWorkCode = sCodeNow;
    if (sWorkCode >= pLzw->sSlot) {
        *pbTop++ = (BYTE)pLzw->sFCode;
        sWorkCode = pLzw->sOCode;
    }
    while (sWorkCode >= pLzw->sNewCodes) {
        if (pbTop >= pLzw->stack + LZW_STACK_SIZE - 1) return LZW_BAD_CODE;
        *pbTop++ = pLzw->suffix[sWorkCode];
        sWorkCode = pLzw->prefix[sWorkCode];
    }
    *pbTop++ = (BYTE)sWorkCode;
    AddEntry(pLzw, sCodeNow, sWorkCode);

    if (pLzw->fDropPels) return LZW_GO_ON;
    SHORT cCount = 0;
    while (pbTop > pLzw->stack) pLzw->abString[cCount++] = *--pbTop;
    return PutStringPels(pLzw, cCount);
}

// Decodes one code other than a clear or ending code, after the first one
// that follows a clear code: LZW_GO_ON, LZW_LINE_FULL, or LZW_BAD_CODE when
// its string overflows the stack.
LZW_INLINE SHORT DecodeCode(PLZWDECODER pLzw, SHORT sCodeNow) {
    SHORT sResult;
    if (sCodeNow < pLzw->sSlot) {
        if (!IsKnownString(pLzw, sCodeNow)) return DecodeThroughStack(pLzw, sCodeNow);
        sResult = EmitKnownString(pLzw, sCodeNow, FALSE, 0);
        AddEntry(pLzw, sCodeNow, pLzw->strings[sCodeNow].sRoot);
        return sResult;
    }
    // A code whose entry does not exist yet stands for the previous string
    // followed by the pel sFCode.
    const SHORT sOCode = pLzw->sOCode;
    if (!IsKnownString(pLzw, sOCode)) return DecodeThroughStack(pLzw, sCodeNow);
    sResult = EmitKnownString(pLzw, sOCode, TRUE, (BYTE)pLzw->sFCode);
    AddEntry(pLzw, sCodeNow, pLzw->strings[sOCode].sRoot);
    return sResult;
}

// The first code after a clear code (or at the start of the data) is a single
// pel and adds no entry; one not below sSlot stands for the pel 0. The output
// has room: it is never full when a code is read.
LZW_INLINE SHORT DecodeFirstCode(PLZWDECODER pLzw, SHORT sCodeNow) {
    if (sCodeNow >= pLzw->sSlot) sCodeNow = 0;
    pLzw->sOCode = pLzw->sFCode = sCodeNow;
    if (pLzw->fDropPels) return LZW_GO_ON;
    *pLzw->pbOut++ = (BYTE)sCodeNow;
    return pLzw->pbOut == pLzw->pbOutEnd ? LZW_LINE_FULL : LZW_GO_ON;
}

__attribute__((flatten)) SHORT DecodeLzwCodes(PLZWDECODER pLzw) {
    // What the output had no room for comes first; a full output ends the call
    // before another code, and another input byte, is taken.
    if (pLzw->cPending > 0) PutPendingPels(pLzw);
    if (pLzw->pbOut == pLzw->pbOutEnd && !pLzw->fDropPels) return LZW_LINE_FULL;

    for (;;) {
        const SHORT sCode = ReadCode(pLzw);
        if (sCode < 0) return LZW_NEED_DATA;
        if (sCode == pLzw->sEndingCode) {
            GiveBackUnusedBytes(pLzw);
            return LZW_END;
        }

        // Several clear codes in a row act as one.
        if (sCode == pLzw->sClearCode) {
            pLzw->sCurrentSize = (SHORT)(pLzw->sCodeSize + 1);
            pLzw->sSlot = pLzw->sNewCodes;
            pLzw->sTopSlot = (SHORT)(1 << pLzw->sCurrentSize);
            pLzw->fAfterClear = TRUE;
            continue;
        }

        SHORT sResult;
        if (pLzw->fAfterClear) {
            pLzw->fAfterClear = FALSE;
            sResult = DecodeFirstCode(pLzw, sCode);
        } else {
            sResult = DecodeCode(pLzw, sCode);
        }
        if (sResult != LZW_GO_ON) {
            GiveBackUnusedBytes(pLzw);
            return sResult;
        }
    }
}
