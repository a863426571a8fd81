// Kernel services: files, directory search, drives and current directory,
// memory segments, RAM semaphores and threads. Every call returns 0 for
// success or one of the NO_/ERROR_ codes below. Names are drive-letter paths:
// C: (drive 3) is the file system root and the only drive.
#ifndef KELVO_PLATFORM_KERNEL_H
#define KELVO_PLATFORM_KERNEL_H

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Error codes.
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DRIVE 15
#define ERROR_NO_MORE_FILES 18
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_NO_MORE_SEARCH_HANDLES 113
#define ERROR_INVALID_NAME 123
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_SEM_TIMEOUT 121
#define ERROR_INVALID_THREADID 309
#define ERROR_NOT_REGULAR_FILE 310

// DosOpen: attribute, open flags and open mode.
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020

#define FILE_OPEN 0x0001

#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYNONE 0x0040

// Action codes handed back by DosOpen.
#define FILE_EXISTED 0x0001

USHORT DosOpen(PCSZ pszFileName, PHFILE phf, PUSHORT pusAction, ULONG ulFileSize, USHORT usAttribute,
               USHORT fsOpenFlags, USHORT fsOpenMode, ULONG ulReserved);
USHORT DosRead(HFILE hf, PVOID pBuffer, USHORT cbRead, PUSHORT pcbActual);
USHORT DosClose(HFILE hf);

// Directory search. A FILEFINDBUF holds one entry; achName holds a whole
// name of up to 255 characters and its terminator. Entries come sorted by
// name; at most cbBuf / sizeof(FILEFINDBUF) of them per call. A DosFindFirst
// that fails leaves no search open.
#define HDIR_CREATE ((HDIR)0xFFFF)
#define CCHMAXPATHCOMP 256

typedef struct _FILEFINDBUF {
    USHORT fdateCreation;
    USHORT ftimeCreation;
    USHORT fdateLastAccess;
    USHORT ftimeLastAccess;
    USHORT fdateLastWrite;
    USHORT ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    USHORT attrFile;
    UCHAR cchName;
    CHAR achName[CCHMAXPATHCOMP];
} FILEFINDBUF;
typedef FILEFINDBUF* PFILEFINDBUF;

USHORT DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, USHORT usAttribute, PFILEFINDBUF pfindbuf, USHORT cbBuf,
                    PUSHORT pcSearch, ULONG ulReserved);
USHORT DosFindNext(HDIR hdir, PFILEFINDBUF pfindbuf, USHORT cbBuf, PUSHORT pcSearch);
USHORT DosFindClose(HDIR hdir);
USHORT DosQFileMode(PCSZ pszFileName, PUSHORT pusAttribute, ULONG ulReserved);

// Drives are numbered from 1 for A; the drive map has bit 0 for A.
USHORT DosQCurDisk(PUSHORT pusDriveNumber, PULONG pulLogicalDrives);
USHORT DosSelectDisk(USHORT usDriveNumber);
USHORT DosQCurDir(USHORT usDriveNumber, PSZ pszPathBuf, PUSHORT pcbPathBuf);
// Refuses, before changing anything, a directory whose current directory text
// would be longer than 255 bytes (ERROR_FILENAME_EXCED_RANGE) or that cannot
// be listed (ERROR_ACCESS_DENIED): every directory that can become current
// can be named by DosQCurDir and searched.
USHORT DosChDir(PCSZ pszDirPath, ULONG ulReserved);

// Memory segments. A selector names one allocation; MAKEP gives a pointer
// into it (0 for an unknown selector).
USHORT DosAllocSeg(USHORT usSize, PSEL psel, USHORT fsAlloc);
USHORT DosFreeSeg(SEL sel);
PVOID DosSelToPointer(SEL sel);
#define MAKEP(sel, off) ((PVOID)((PBYTE)DosSelToPointer(sel) + (off)))

// RAM semaphores: the 32-bit word at the given address, 0 when clear.
#define SEM_INDEFINITE_WAIT (-1L)
#define SEM_IMMEDIATE_RETURN 0L

USHORT DosSemSet(HSEM hsem);
USHORT DosSemClear(HSEM hsem);
USHORT DosSemWait(HSEM hsem, LONG lTimeout);

// Threads. _beginthread takes the caller's stack but runs the thread on one
// of the platform's own. Suspension is for good and cooperative: the call
// returns once the target is parked at its next platform call or sits in a
// platform wait (DosSemWait, a message box's answer), which it never leaves.
int _beginthread(void (*start)(void*), void* stack_bottom, unsigned stack_size, void* arglist);
USHORT DosSuspendThread(TID tid);

#ifdef __cplusplus
}
#endif

#endif
