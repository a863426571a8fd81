// DosQFileMode: the attribute word of one name, following symbolic links.
// Directories are FILE_DIRECTORY, regular files FILE_NORMAL, and anything
// else (FIFOs, devices, sockets) FILE_SYSTEM, so it never passes for either.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "kernel/error.h"
#include "kernel/path.h"
#include "kernel/suspension.h"
#include "platform/kernel.h"

namespace platform::kernel {
namespace {

Result<USHORT> QueryMode(PCSZ name) {
    Result<std::string> path = MapPath(name);
    if (!path.ok()) return path.error();
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0) return FromErrno(errno, Error::accessDenied);
    if (S_ISDIR(info.st_mode)) return USHORT{FILE_DIRECTORY};
    if (S_ISREG(info.st_mode)) return USHORT{FILE_NORMAL};
    return USHORT{FILE_SYSTEM};
}

}  // namespace
}  // namespace platform::kernel

USHORT DosQFileMode(PCSZ pszFileName, PUSHORT pusAttribute, ULONG ulReserved) {
    platform::kernel::SuspensionPoint();
    if (pusAttribute == nullptr || ulReserved != 0) return ERROR_INVALID_PARAMETER;
    platform::kernel::Result<USHORT> mode = platform::kernel::QueryMode(pszFileName);
    if (!mode.ok()) return platform::kernel::ToCode(mode.error());
    *pusAttribute = *mode;
    return NO_ERROR;
}
