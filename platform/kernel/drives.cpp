// Drives and the current directory. The only drive is C:, the file system
// root; its current directory is the process's, and DosChDir changes it for
// the whole process. DosQCurDir gives it without drive or leading backslash.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/error.h"
#include "kernel/path.h"
#include "kernel/suspension.h"
#include "kernel/unique_fd.h"
#include "platform/kernel.h"

namespace platform::kernel {
namespace {

Result<std::string> CurrentDirectoryText() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return Error::pathNotFound;
    return ToDriveRelative(buffer);
}

// Copies the text and its terminator when they fit in `*length` bytes;
// otherwise writes at most an empty string and sets `*length` to the size
// needed (capped at the largest 16-bit count).
Status CopyOut(const std::string& text, PSZ buffer, PUSHORT length) {
    const std::size_t needed = text.size() + 1;
    if (needed > *length) {
        if (*length >= 1) buffer[0] = '\0';
        *length = static_cast<USHORT>(std::min<std::size_t>(needed, 0xFFFF));
        return Error::bufferOverflow;
    }
    std::memcpy(buffer, text.c_str(), needed);
    return std::nullopt;
}

Status QueryCurrentDirectory(USHORT drive, PSZ buffer, PUSHORT length) {
    if (length == nullptr || (buffer == nullptr && *length != 0)) return Error::invalidParameter;
    if (Status bad = CheckDrive(drive)) return bad;
    Result<std::string> text = CurrentDirectoryText();
    if (!text.ok()) return text.error();
    return CopyOut(*text, buffer, length);
}

// ".." at the root of the drive stays there, also when the root is a folder.
bool AtDriveRoot() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr && DriveRoot() == buffer;
}

Error FromChangeErrno(int errnoValue) {
    if (errnoValue == ENAMETOOLONG) return Error::filenameExcedRange;
    const Error error = FromErrno(errnoValue, Error::pathNotFound);
    return error == Error::fileNotFound ? Error::pathNotFound : error;
}

// The directory is resolved, measured and opened for reading before the
// change, and the change goes to the very directory opened: a directory
// whose text DosQCurDir could not give, or which could not be searched, never
// becomes current.
Status ChangeDirectory(PCSZ name) {
    Result<std::string> path = MapPath(name);
    if (!path.ok()) return path.error();
    if (*path == ".." && AtDriveRoot()) return std::nullopt;
    char resolved[PATH_MAX];
    if (::realpath(path->c_str(), resolved) == nullptr) return FromChangeErrno(errno);
    if (ToDriveRelative(resolved).size() > kMaxDirectoryTextBytes) return Error::filenameExcedRange;
    const UniqueFd directory(::open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid()) return FromChangeErrno(errno);
    if (::fchdir(directory.get()) != 0) return FromChangeErrno(errno);
    return std::nullopt;
}

}  // namespace
}  // namespace platform::kernel

USHORT DosQCurDisk(PUSHORT pusDriveNumber, PULONG pulLogicalDrives) {
    platform::kernel::SuspensionPoint();
    if (pusDriveNumber == nullptr || pulLogicalDrives == nullptr) return ERROR_INVALID_PARAMETER;
    *pusDriveNumber = platform::kernel::kDriveC;
    *pulLogicalDrives = platform::kernel::kDriveMap;
    return NO_ERROR;
}

USHORT DosSelectDisk(USHORT usDriveNumber) {
    platform::kernel::SuspensionPoint();
    // Drive 0 means "the current drive" only in queries.
    if (usDriveNumber != platform::kernel::kDriveC) return ERROR_INVALID_DRIVE;
    return NO_ERROR;
}

USHORT DosQCurDir(USHORT usDriveNumber, PSZ pszPathBuf, PUSHORT pcbPathBuf) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::ToCode(platform::kernel::QueryCurrentDirectory(usDriveNumber, pszPathBuf, pcbPathBuf));
}

USHORT DosChDir(PCSZ pszDirPath, ULONG ulReserved) {
    platform::kernel::SuspensionPoint();
    if (ulReserved != 0) return ERROR_INVALID_PARAMETER;
    return platform::kernel::ToCode(platform::kernel::ChangeDirectory(pszDirPath));
}
