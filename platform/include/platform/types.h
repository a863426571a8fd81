// Basic types, records and parameter packing of the platform's C API.
// Handles are 32-bit ids into the platform's tables (0 is "none" or failure);
// MPARAM and MRESULT are pointer-sized so that a message can carry a pointer,
// with the two 16-bit halves of a packed value in the low 32 bits.
#ifndef KELVO_PLATFORM_TYPES_H
#define KELVO_PLATFORM_TYPES_H

#include <stddef.h>
#include <stdint.h>

typedef void VOID;
typedef void* PVOID;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef USHORT BOOL;

typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef CHAR* PCH;
typedef BYTE* PBYTE;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef LONG* PLONG;
typedef ULONG* PULONG;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif
#define NULLHANDLE 0u

typedef USHORT HFILE;
typedef HFILE* PHFILE;
typedef USHORT HDIR;
typedef HDIR* PHDIR;
typedef USHORT SEL;
typedef SEL* PSEL;
typedef USHORT TID;
typedef void* HSEM;

typedef ULONG LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HDC;
typedef LHANDLE HPS;
typedef LHANDLE HBITMAP;
typedef LHANDLE HMODULE;
typedef LHANDLE HPOINTER;
typedef LHANDLE HACCEL;
typedef HWND* PHWND;

typedef ULONG ERRORID;

typedef uintptr_t MPARAM;
typedef uintptr_t MRESULT;

// Packing and unpacking of message parameters.
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(uintptr_t)(p))
#define MPFROMHWND(h) ((MPARAM)(ULONG)(h))
#define MPFROMSHORT(s) ((MPARAM)(USHORT)(s))
#define MPFROM2SHORT(lo, hi) ((MPARAM)(((ULONG)(USHORT)(lo)) | (((ULONG)(USHORT)(hi)) << 16)))
#define MPFROMLONG(l) ((MPARAM)(ULONG)(l))
#define PVOIDFROMMP(mp) ((PVOID)(uintptr_t)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(ULONG)(mp))
#define SHORT2FROMMP(mp) ((USHORT)(((ULONG)(mp)) >> 16))
#define LONGFROMMP(mp) ((LONG)(ULONG)(mp))
#define MRFROMSHORT(s) ((MRESULT)(USHORT)(s))
#define MRFROM2SHORT(lo, hi) ((MRESULT)MPFROM2SHORT(lo, hi))
#define MRFROMLONG(l) ((MRESULT)(ULONG)(l))
#define MRFROMP(p) ((MRESULT)(uintptr_t)(p))
#define SHORT1FROMMR(mr) ((USHORT)(ULONG)(mr))
#define SHORT2FROMMR(mr) ((USHORT)(((ULONG)(mr)) >> 16))
#define LONGFROMMR(mr) ((LONG)(ULONG)(mr))
#define MAKEULONG(lo, hi) (((ULONG)(USHORT)(lo)) | (((ULONG)(USHORT)(hi)) << 16))

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL;
typedef POINTL* PPOINTL;

typedef struct _RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL;
typedef RECTL* PRECTL;

typedef struct _SIZEL {
    LONG cx;
    LONG cy;
} SIZEL;
typedef SIZEL* PSIZEL;

// Colour entries are three bytes, stored blue, green, red.
#pragma pack(push, 1)
typedef struct _RGB {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
} RGB;
typedef RGB* PRGB;

typedef struct _BITMAPINFOHEADER {
    ULONG cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
} BITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;

// A bitmap header followed by its colour table; argbColor is declared with one
// entry and indexed past it for as many entries as the bit count implies.
typedef struct _BITMAPINFO {
    ULONG cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
    RGB argbColor[1];
} BITMAPINFO;
typedef BITMAPINFO* PBITMAPINFO;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(RGB) == 3, "colour entries are three bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 12, "the bitmap header is twelve bytes");
#endif

#endif
