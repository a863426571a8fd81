// The LZW decoder proper: codes in, pels out, over spans of bytes that its
// caller hands it, with all of its state in one LZWDECODER. It reads no file
// and draws no line: DecodeImage (gif/lzw.cpp) gives it the data bytes of one
// sub-block at a time and the pels still missing from the current line, and
// acts on what it returns.
#ifndef KELVO_GIF_LZW_CORE_H
#define KELVO_GIF_LZW_CORE_H

#include <stdint.h>

#include "platform.h"

#define LZW_TABLE_SIZE 4096
#define LZW_STACK_SIZE 4096

// What DecodeLzwCodes stopped for.
#define LZW_END 0        // the ending code was read
#define LZW_NEED_DATA 1  // the input is used up before the next code is whole
#define LZW_LINE_FULL 2  // the output is full (before the next code is read)
#define LZW_BAD_CODE 3   // a string longer than the stack: the data cannot go on

// What the decoder knows of a code below sNewCodes (a single pel) or of an
// entry added since the last clear code: its last ((length - 1) % 8) + 1 pels
// in a word (the first of them in the low byte), the pels of its string (0
// when its chain leaves those entries), the entry whose string is the rest (a
// multiple of 8 pels long, -1 when there is no rest), and the code at the
// root of its chain (its first pel). One entry fills 16 bytes.
typedef struct _LZWSTRING {
    uint64_t ullTail;
    USHORT usLength;
    SHORT sTailPrefix;
    SHORT sRoot;
    SHORT sUnused;
} LZWSTRING;

typedef struct _LZWDECODER {
    // The caller's spans: the data bytes not yet taken, and the room for pels.
    const BYTE* pbIn;
    const BYTE* pbInEnd;
    PBYTE pbOut;
    PBYTE pbOutEnd;
    BOOL fDropPels;  // an image of no pels per line: pels go nowhere

    // Bits taken from the input and not yet used, the next one lowest.
    uint64_t ullBits;
    SHORT cBits;

    SHORT sCodeSize;
    SHORT sCurrentSize;
    SHORT sClearCode;
    SHORT sEndingCode;
    SHORT sNewCodes;
    SHORT sSlot;
    SHORT sTopSlot;
    SHORT sOCode;
    SHORT sFCode;
    BOOL fAfterClear;  // the next code is the first after a clear code

    // Pels of the last string that did not fit the output, at pbPending.
    const BYTE* pbPending;
    SHORT cPending;

    // The tables are never cleared by the decoder: a clear code or a new image
    // only moves sSlot back, and the entries above it keep what earlier codes
    // left there.
    SHORT prefix[LZW_TABLE_SIZE];
    BYTE suffix[LZW_TABLE_SIZE];
    BYTE stack[LZW_STACK_SIZE];
    LZWSTRING strings[LZW_TABLE_SIZE];
    // A string written out of line: the longest string plus a word's overrun.
    BYTE abString[LZW_STACK_SIZE + 8];
} LZWDECODER, *PLZWDECODER;

// Starts the codes of one image of code size sCodeSize (2 to 9): codes one bit
// wider than that, the clear and ending codes after the single pels, no bits
// held, sOCode and sFCode 0, and the start standing as right after a clear
// code. The spans are the caller's to set.
void StartLzwCodes(PLZWDECODER pLzw, SHORT sCodeSize);

// Decodes codes from pbIn into pbOut, advancing both, until one of the LZW_
// results above. pbIn then stands after the last byte whose bits a code used
// (after LZW_NEED_DATA every byte has been taken, its bits held for the code
// they begin). A call with no input for the next code, or with a full output,
// returns at once and changes nothing.
SHORT DecodeLzwCodes(PLZWDECODER pLzw);

#endif
