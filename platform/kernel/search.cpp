// Directory search: DosFindFirst reads and sorts the matching entries at once
// and keeps them behind a search handle; DosFindNext hands out the rest, as
// many per call as the count asks and the buffer holds. A DosFindFirst that
// fails leaves no search open, so DosFindClose after it is harmless.
#include <algorithm>
#include <cstddef>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "common/no_destructor.h"
#include "kernel/directory_scan.h"
#include "kernel/error.h"
#include "kernel/cycling_id_table.h"
#include "kernel/path.h"
#include "kernel/suspension.h"
#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace platform::kernel {
namespace {

constexpr std::size_t kMaxSearches = 64;
constexpr USHORT kKnownAttributes = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;

struct Search {
    std::vector<DirectoryEntry> entries;
    std::size_t next = 0;
};

struct SearchTable {
    std::mutex mutex;
    CyclingIdTable<HDIR, Search> searches{1, HDIR_CREATE - 1, kMaxSearches};
};

SearchTable& Searches() {
    static NoDestructor<SearchTable> table;
    return *table;
}

ULONG Clamp32(uint64_t value) {
    return static_cast<ULONG>(std::min<uint64_t>(value, std::numeric_limits<ULONG>::max()));
}

// Date and time in the packed 16-bit form: years from 1980, two-second steps.
void PackTime(std::time_t when, USHORT& date, USHORT& time) {
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr || local.tm_year < 80 || local.tm_year > 80 + 127) {
        date = 0;
        time = 0;
        return;
    }
    date = static_cast<USHORT>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time = static_cast<USHORT>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

void Fill(FILEFINDBUF& out, const DirectoryEntry& entry) {
    out = FILEFINDBUF{};
    PackTime(entry.written, out.fdateLastWrite, out.ftimeLastWrite);
    PackTime(entry.accessed, out.fdateLastAccess, out.ftimeLastAccess);
    out.cbFile = Clamp32(entry.size);
    out.cbFileAlloc = Clamp32(entry.allocated);
    out.attrFile = entry.directory ? FILE_DIRECTORY : FILE_NORMAL;
    // Names are at most 255 bytes (the scan drops longer ones), so they fit
    // whole with their terminator; a backslash in one is handed out as '/'
    // (path.h), so the name joined to its directory opens this entry.
    std::string name = entry.name;
    SwapSeparators(name);
    const std::size_t length = std::min(name.size(), sizeof out.achName - 1);
    name.copy(out.achName, length);
    out.achName[length] = '\0';
    out.cchName = static_cast<UCHAR>(length);
}

// Copies the next entries out; the caller holds the table lock.
Result<USHORT> Deliver(Search& search, PFILEFINDBUF buffer, USHORT bufferBytes, USHORT wanted) {
    const std::size_t fit = bufferBytes / sizeof(FILEFINDBUF);
    const std::size_t count = std::min({fit, std::size_t{wanted}, search.entries.size() - search.next});
    for (std::size_t i = 0; i < count; ++i) Fill(buffer[i], search.entries[search.next + i]);
    search.next += count;
    if (count == 0) return Error::noMoreFiles;
    return static_cast<USHORT>(count);
}

Status CheckBuffer(PFILEFINDBUF buffer, USHORT bufferBytes, PUSHORT count) {
    if (buffer == nullptr || count == nullptr || *count == 0) return Error::invalidParameter;
    if (bufferBytes < sizeof(FILEFINDBUF)) return Error::bufferOverflow;
    return std::nullopt;
}

// With HDIR_CREATE a new search is opened; with a handle of an open search
// that search starts over under the same handle, or is closed on failure.
Result<USHORT> FindFirst(PCSZ pattern, HDIR& handle, USHORT attributes, PFILEFINDBUF buffer, USHORT bufferBytes,
                         USHORT wanted) {
    SearchTable& table = Searches();
    const bool restart = handle != HDIR_CREATE;
    if (restart) {
        std::lock_guard lock(table.mutex);
        if (table.searches.Find(handle) == nullptr) return Error::invalidHandle;
    }
    const auto fail = [&](Error error) -> Result<USHORT> {
        if (restart) {
            std::lock_guard lock(table.mutex);
            (void)table.searches.Remove(handle);
        }
        return error;
    };

    if ((attributes & ~kKnownAttributes) != 0) return fail(Error::invalidParameter);
    Result<SearchPath> path = MapSearchPath(pattern);
    if (!path.ok()) return fail(path.error());
    Result<std::vector<DirectoryEntry>> entries = ScanDirectory(*path, (attributes & FILE_DIRECTORY) != 0);
    if (!entries.ok()) return fail(entries.error());

    std::lock_guard lock(table.mutex);
    if (restart) {
        Search* existing = table.searches.Find(handle);
        if (existing == nullptr) return Error::invalidHandle;  // closed meanwhile by another thread
        *existing = Search{std::move(*entries), 0};
        Result<USHORT> delivered = Deliver(*existing, buffer, bufferBytes, wanted);
        if (!delivered.ok()) (void)table.searches.Remove(handle);
        return delivered;
    }
    std::optional<HDIR> id = table.searches.Insert(Search{std::move(*entries), 0});
    if (!id) return Error::noMoreSearchHandles;
    Result<USHORT> delivered = Deliver(*table.searches.Find(*id), buffer, bufferBytes, wanted);
    if (!delivered.ok()) {
        (void)table.searches.Remove(*id);
        return delivered;
    }
    handle = *id;
    return delivered;
}

Result<USHORT> FindNext(HDIR handle, PFILEFINDBUF buffer, USHORT bufferBytes, USHORT wanted) {
    SearchTable& table = Searches();
    std::lock_guard lock(table.mutex);
    Search* search = table.searches.Find(handle);
    if (search == nullptr) return Error::invalidHandle;
    return Deliver(*search, buffer, bufferBytes, wanted);
}

Status FindClose(HDIR handle) {
    std::optional<Search> search;
    {
        SearchTable& table = Searches();
        std::lock_guard lock(table.mutex);
        search = table.searches.Remove(handle);
    }
    if (!search) return Error::invalidHandle;
    return std::nullopt;
}

}  // namespace
}  // namespace platform::kernel

std::size_t platform::host::OpenSearchCount() {
    kernel::SearchTable& table = kernel::Searches();
    std::lock_guard lock(table.mutex);
    return table.searches.Size();
}

USHORT DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, USHORT usAttribute, PFILEFINDBUF pfindbuf, USHORT cbBuf,
                    PUSHORT pcSearch, ULONG ulReserved) {
    platform::kernel::SuspensionPoint();
    using namespace platform::kernel;
    if (phdir == nullptr || ulReserved != 0) return ERROR_INVALID_PARAMETER;
    if (Status bad = CheckBuffer(pfindbuf, cbBuf, pcSearch)) {
        if (pcSearch != nullptr) *pcSearch = 0;
        return ToCode(*bad);
    }
    Result<USHORT> found = FindFirst(pszFileSpec, *phdir, usAttribute, pfindbuf, cbBuf, *pcSearch);
    *pcSearch = found.ok() ? *found : USHORT{0};
    return found.ok() ? USHORT{NO_ERROR} : ToCode(found.error());
}

USHORT DosFindNext(HDIR hdir, PFILEFINDBUF pfindbuf, USHORT cbBuf, PUSHORT pcSearch) {
    platform::kernel::SuspensionPoint();
    using namespace platform::kernel;
    if (Status bad = CheckBuffer(pfindbuf, cbBuf, pcSearch)) {
        if (pcSearch != nullptr) *pcSearch = 0;
        return ToCode(*bad);
    }
    Result<USHORT> found = FindNext(hdir, pfindbuf, cbBuf, *pcSearch);
    *pcSearch = found.ok() ? *found : USHORT{0};
    return found.ok() ? USHORT{NO_ERROR} : ToCode(found.error());
}

USHORT DosFindClose(HDIR hdir) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::ToCode(platform::kernel::FindClose(hdir));
}
