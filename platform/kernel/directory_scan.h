// One directory's entries that a search returns, read at once and sorted by
// name so that a search always yields the same order.
#pragma once

#include <ctime>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/error.h"
#include "kernel/path.h"

namespace platform::kernel {

struct DirectoryEntry {
    std::string name;
    bool directory = false;
    uint64_t size = 0;
    uint64_t allocated = 0;
    std::time_t written = 0;
    std::time_t accessed = 0;
};

// A search keeps at most this many entries, the first ones by name.
inline constexpr std::size_t kMaxSearchEntries = 65535;

// The entries of `search.directory` whose names match `search.pattern`:
// regular files, and directories too when `withDirectories` is set (symbolic
// links count as what they point to; dangling ones, FIFOs, sockets and
// devices never appear). Names starting with a dot are left out, except ".."
// outside the root; "." never appears.
Result<std::vector<DirectoryEntry>> ScanDirectory(const SearchPath& search, bool withDirectories);

}  // namespace platform::kernel
