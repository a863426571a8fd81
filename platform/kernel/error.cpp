// The one translation from the kernel's Error values to the API's codes, and
// from errno to Error for the path and open calls.
#include "kernel/error.h"

#include <cerrno>

#include "platform/kernel.h"

namespace platform::kernel {

// The switch names every Error value and has no default, so a compiler that checks enum switches
// can point out a newly added value that lacks a code here.
USHORT ToCode(Error error) {
    switch (error) {
        case Error::fileNotFound: return ERROR_FILE_NOT_FOUND;
        case Error::pathNotFound: return ERROR_PATH_NOT_FOUND;
        case Error::tooManyOpenFiles: return ERROR_TOO_MANY_OPEN_FILES;
        case Error::accessDenied: return ERROR_ACCESS_DENIED;
        case Error::invalidHandle: return ERROR_INVALID_HANDLE;
        case Error::notEnoughMemory: return ERROR_NOT_ENOUGH_MEMORY;
        case Error::invalidDrive: return ERROR_INVALID_DRIVE;
        case Error::noMoreFiles: return ERROR_NO_MORE_FILES;
        case Error::sharingViolation: return ERROR_SHARING_VIOLATION;
        case Error::invalidParameter: return ERROR_INVALID_PARAMETER;
        case Error::bufferOverflow: return ERROR_BUFFER_OVERFLOW;
        case Error::noMoreSearchHandles: return ERROR_NO_MORE_SEARCH_HANDLES;
        case Error::invalidName: return ERROR_INVALID_NAME;
        case Error::semTimeout: return ERROR_SEM_TIMEOUT;
        case Error::invalidThreadId: return ERROR_INVALID_THREADID;
        case Error::notRegularFile: return ERROR_NOT_REGULAR_FILE;
        case Error::readFault: return ERROR_READ_FAULT;
        case Error::filenameExcedRange: return ERROR_FILENAME_EXCED_RANGE;
    }
    // Reached only when the argument holds a number outside the enumerators; it keeps such a value
    // from passing as success.
    return ERROR_INVALID_PARAMETER;
}

Error FromErrno(int errnoValue, Error fallback) {
    switch (errnoValue) {
        // A missing last name and a missing parent both give ENOENT, so directory callers such as
        // ScanDirectory turn this result into pathNotFound themselves.
        case ENOENT: return Error::fileNotFound;
        case ENOTDIR:
        case ELOOP: return Error::pathNotFound;
        case EACCES:
        case EPERM: return Error::accessDenied;
        case EMFILE:
        case ENFILE: return Error::tooManyOpenFiles;
        // FromChangeErrno catches ENAMETOOLONG before calling here, so DosChDir reports
        // filenameExcedRange instead.
        case ENAMETOOLONG: return Error::invalidName;
        case ENOMEM: return Error::notEnoughMemory;
        // The caller's fallback decides: EIO becomes accessDenied from QueryMode but pathNotFound
        // from ScanDirectory.
        default: return fallback;
    }
}

}  // namespace platform::kernel
