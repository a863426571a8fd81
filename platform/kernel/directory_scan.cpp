// Reading one directory for a search: names are matched first, and only
// matching ones are looked up (following symbolic links) to sort out what
// kind of entry each is. The kept list is trimmed as it grows, so a huge
// directory costs at most twice the entry limit.
#include "kernel/directory_scan.h"
#include "kernel/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "kernel/wildcard.h"

namespace platform::kernel {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

bool IsRoot(int directoryFd) {
    struct stat here {};
    struct stat root {};
    return ::fstat(directoryFd, &here) == 0 && ::stat(DriveRoot().c_str(), &root) == 0 && here.st_dev == root.st_dev &&
           here.st_ino == root.st_ino;
}

bool ByName(const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; }

void KeepFirst(std::vector<DirectoryEntry>& entries, std::size_t count) {
    if (entries.size() <= count) return;
    std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count), entries.end(), ByName);
    entries.resize(count);
}

}  // namespace

Result<std::vector<DirectoryEntry>> ScanDirectory(const SearchPath& search, bool withDirectories) {
    // opendir opens with O_DIRECTORY, so a FIFO given as the directory fails
    // at once instead of blocking.
    UniqueDir dir(::opendir(search.directory.c_str()));
    if (!dir) {
        const Error error = FromErrno(errno, Error::pathNotFound);
        return error == Error::fileNotFound ? Error::pathNotFound : error;
    }
    const int directoryFd = ::dirfd(dir.get());
    const bool atRoot = IsRoot(directoryFd);

    std::vector<DirectoryEntry> entries;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view name(item->d_name);
        if (name.empty() || name.size() > kMaxNameBytes) continue;
        if (name.front() == '.' && (name != ".." || atRoot)) continue;
        if (!MatchWildcard(search.pattern, name)) continue;

        struct stat info {};
        if (::fstatat(directoryFd, item->d_name, &info, 0) != 0) continue;
        const bool directory = S_ISDIR(info.st_mode);
        if (!(S_ISREG(info.st_mode) || (directory && withDirectories))) continue;

        entries.push_back(DirectoryEntry{
            .name = std::string(name),
            .directory = directory,
            .size = directory ? 0 : static_cast<uint64_t>(info.st_size),
            .allocated = static_cast<uint64_t>(info.st_blocks) * 512u,
            .written = info.st_mtime,
            .accessed = info.st_atime,
        });
        if (entries.size() >= 2 * kMaxSearchEntries) KeepFirst(entries, kMaxSearchEntries);
    }
    KeepFirst(entries, kMaxSearchEntries);
    std::sort(entries.begin(), entries.end(), ByName);
    return entries;
}

}  // namespace platform::kernel
