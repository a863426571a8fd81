#include "support/small_disk.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

#include <cerrno>
#include <string>

namespace kelvo::test {

SmallDisk::SmallDisk(const std::filesystem::path& folder, size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder);
    // The namespace's mounts are made private first, so that the new one
    // reaches no other namespace.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    mounted_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (mounted_) return;
    // The limit is inherited by the processes started from here on, and so
    // is SIGXFSZ ignored, which makes a write past it fail instead of killing.
    getrlimit(RLIMIT_FSIZE, &limit_);
    rlimit small = limit_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_IGN);
}

SmallDisk::~SmallDisk() {
    if (mounted_) {
        umount2(folder_.c_str(), MNT_DETACH);
        return;
    }
    setrlimit(RLIMIT_FSIZE, &limit_);
    signal(SIGXFSZ, SIG_DFL);
}

int SmallDisk::full() const { return mounted_ ? ENOSPC : EFBIG; }

}  // namespace kelvo::test
