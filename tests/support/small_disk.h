// A place that fills up, for tests of what a program does on a full disk. Run
// as root, a tmpfs of the given size is mounted on the folder in a mount
// namespace of this process's own, which the programs it then starts share and
// nothing else sees. Where that cannot be had, the processes it starts get a
// limit on the size of any file they write, past which a write fails with
// EFBIG as one on a full disk fails with ENOSPC (the limit holds for this
// process too: make the inputs first). Undone when the object goes.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <filesystem>

namespace kelvo::test {

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // The errno of a write that does not fit.
    int full() const;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    rlimit limit_{};
};

}  // namespace kelvo::test
