// DosOpen, DosRead and DosClose over POSIX descriptors behind 16-bit handles.
// Only regular files open, tested on a descriptor opened without blocking, so
// a FIFO or device never holds the caller up. Deny-read-write is an exclusive
// flock, which also refuses a second open from the same process.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "common/no_destructor.h"
#include "kernel/error.h"
#include "kernel/cycling_id_table.h"
#include "kernel/path.h"
#include "kernel/suspension.h"
#include "kernel/unique_fd.h"
#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace platform::kernel {
namespace {

// Each entry point passes its arguments to an inner function that returns a result or an error,
// then turns that into a code and output values. An open checks the mode, maps the name and
// prepares a descriptor before it takes the table mutex, which guards the handles, the read
// observer and the read limit. Reads copy what they need under that mutex and do their I/O after
// releasing it. The host functions at the end share the same table.
constexpr std::size_t kMaxOpenFiles = 255;
constexpr USHORT kShareMask = 0x0070;
constexpr USHORT kAccessMask = 0x0007;

// Held through a shared_ptr, so a read in progress keeps the descriptor alive after another thread
// has removed the handle, and its number cannot be reused under that read.
struct OpenFile {
    UniqueFd fd;
};

struct FileTable {
    std::mutex mutex;
    CyclingIdTable<HFILE, std::shared_ptr<OpenFile>> files{1, 0xFFFF, kMaxOpenFiles};
    std::shared_ptr<const host::ReadObserver> observer;
    USHORT readLimit = 0;  // 0: every read delivers what it can
};

// Built on first use; the language runs this initialization once even when several threads arrive
// together.
FileTable& Files() {
    static NoDestructor<FileTable> table;
    return *table;
}

// Accepts just one open action, read-only access and two share modes. The last test refuses bits
// outside both masks: together they cover 0x0077, so a mode with 0x0080 set fails even if its
// access and share parts are valid.
Status CheckOpenArguments(USHORT openFlags, USHORT openMode) {
    if (openFlags != FILE_OPEN) return Error::invalidParameter;
    if ((openMode & kAccessMask) != OPEN_ACCESS_READONLY) return Error::invalidParameter;
    const USHORT share = openMode & kShareMask;
    if (share != OPEN_SHARE_DENYREADWRITE && share != OPEN_SHARE_DENYNONE) return Error::invalidParameter;
    if ((openMode & ~(kShareMask | kAccessMask)) != 0) return Error::invalidParameter;
    return std::nullopt;
}

Result<UniqueFd> OpenRegularFile(const std::string& path, bool denyReadWrite) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // errno is read while the return value is built, before fd is destroyed and could change it.
    if (!fd.valid()) return FromErrno(errno, Error::accessDenied);

    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return Error::accessDenied;
    if (S_ISDIR(info.st_mode)) return Error::accessDenied;
    if (!S_ISREG(info.st_mode)) return Error::notRegularFile;

    // Non-blocking mode was needed only for the open itself. The other status flags are read first
    // and written back unchanged.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return Error::accessDenied;

    // A shared lock for deny-none opens, so that they and a deny-read-write
    // open exclude each other in either order.
    if (::flock(fd.get(), (denyReadWrite ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Error::sharingViolation : Error::accessDenied;
    }
    return fd;
}

Result<HFILE> Open(PCSZ name, USHORT openFlags, USHORT openMode) {
    if (Status bad = CheckOpenArguments(openFlags, openMode)) return *bad;
    Result<std::string> path = MapPath(name);
    if (!path.ok()) return path.error();

    // The file system work happens before the table is locked, so a slow open does not hold up
    // calls on other handles.
    Result<UniqueFd> fd = OpenRegularFile(*path, (openMode & kShareMask) == OPEN_SHARE_DENYREADWRITE);
    if (!fd.ok()) return fd.error();

    auto file = std::make_shared<OpenFile>(OpenFile{std::move(*fd)});
    FileTable& table = Files();
    std::lock_guard lock(table.mutex);
    std::optional<HFILE> handle = table.files.Insert(std::move(file));
    if (!handle) return Error::tooManyOpenFiles;
    return *handle;
}

// Reads until the count, the end of the file or an error. Bytes read before
// an error are delivered; an error before any byte delivers none.
Result<USHORT> ReadFully(int fd, std::byte* buffer, USHORT count) {
    std::size_t done = 0;
    while (done < count) {
        // A short read continues where it stopped: with count 1000 and 600 bytes delivered, the
        // next call asks for 400 at buffer + 600. A signal (EINTR) just repeats the call.
        const ssize_t got = ::read(fd, buffer + done, count - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            // End of file is a success, so a read that starts there returns 0 bytes and no error.
            break;
        } else if (errno != EINTR) {
            if (done == 0) return Error::readFault;
            break;
        }
    }
    return static_cast<USHORT>(done);
}

// The handle is checked before the buffer, so a bad handle with a null buffer reports
// invalidHandle. Limit and observer are copied together with the file, so a change made during the
// read affects later reads only.
Result<USHORT> Read(HFILE handle, void* buffer, const USHORT count) {
    FileTable& table = Files();
    USHORT most = count;
    std::shared_ptr<OpenFile> file;
    std::shared_ptr<const host::ReadObserver> observer;
    {
        std::lock_guard lock(table.mutex);
        std::shared_ptr<OpenFile>* found = table.files.Find(handle);
        if (found == nullptr) return Error::invalidHandle;
        file = *found;
        observer = table.observer;
        // With a limit of 100, a request for 512 bytes reads at most 100, and one for 50 is
        // unchanged.
        if (table.readLimit != 0 && most > table.readLimit) most = table.readLimit;
    }
    // A null buffer is allowed for a count of 0, because the read loop then never runs.
    if (buffer == nullptr && count != 0) return Error::invalidParameter;

    Result<USHORT> delivered = ReadFully(file->fd.get(), static_cast<std::byte*>(buffer), most);
    // Called without the mutex, so the observer may itself use functions that lock the table. It
    // gets the count the caller asked for, not the limited one, and 0 delivered bytes for a failed
    // read.
    if (observer) (*observer)(handle, count, delivered.ok() ? *delivered : USHORT{0});
    return delivered;
}

Status Close(HFILE handle) {
    // Declared outside the locked block so that the last reference, if this is it, is dropped
    // after the mutex is released.
    std::optional<std::shared_ptr<OpenFile>> file;
    {
        FileTable& table = Files();
        std::lock_guard lock(table.mutex);
        file = table.files.Remove(handle);
    }
    if (!file) return Error::invalidHandle;
    return std::nullopt;
}

}  // namespace
}  // namespace platform::kernel

namespace platform::host {

std::size_t OpenFileCount() {
    kernel::FileTable& table = kernel::Files();
    std::lock_guard lock(table.mutex);
    return table.files.Size();
}

void SetReadObserver(ReadObserver observer) {
    // An empty observer is stored as a null pointer, which is what Read tests before calling it.
    auto shared = observer ? std::make_shared<const ReadObserver>(std::move(observer)) : nullptr;
    kernel::FileTable& table = kernel::Files();
    std::lock_guard lock(table.mutex);
    table.observer = std::move(shared);
}

void SetReadLimit(USHORT most) {
    kernel::FileTable& table = kernel::Files();
    std::lock_guard lock(table.mutex);
    table.readLimit = most;
}

}  // namespace platform::host

USHORT DosOpen(PCSZ pszFileName, PHFILE phf, PUSHORT pusAction, ULONG /*ulFileSize*/, USHORT /*usAttribute*/,
               USHORT fsOpenFlags, USHORT fsOpenMode, ULONG ulReserved) {
    // A thread with a pending suspend request parks here and does not return, so this must stay
    // ahead of any locking: a thread parked with the mutex held would block the others for good.
    platform::kernel::SuspensionPoint();
    if (phf == nullptr || ulReserved != 0) return ERROR_INVALID_PARAMETER;
    *phf = 0;
    platform::kernel::Result<HFILE> handle = platform::kernel::Open(pszFileName, fsOpenFlags, fsOpenMode);
    if (!handle.ok()) return platform::kernel::ToCode(handle.error());
    *phf = *handle;
    // Written on success only, whereas the handle is set to 0 before the attempt; handles start at
    // 1, so 0 never names an open file.
    if (pusAction != nullptr) *pusAction = FILE_EXISTED;
    return NO_ERROR;
}

// The byte count is zeroed before the read, so a failure leaves 0 there and not a stale value.
USHORT DosRead(HFILE hf, PVOID pBuffer, USHORT cbRead, PUSHORT pcbActual) {
    platform::kernel::SuspensionPoint();
    if (pcbActual == nullptr) return ERROR_INVALID_PARAMETER;
    *pcbActual = 0;
    platform::kernel::Result<USHORT> delivered = platform::kernel::Read(hf, pBuffer, cbRead);
    if (!delivered.ok()) return platform::kernel::ToCode(delivered.error());
    *pcbActual = *delivered;
    return NO_ERROR;
}

USHORT DosClose(HFILE hf) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::ToCode(platform::kernel::Close(hf));
}
