// Reads of the input file served from the input's own bytes. A target linked
// with -Wl,--wrap=open,--wrap=read,--wrap=close (see CMakeLists.txt) reaches
// these in place of the C library's for the platform's calls: an open of the
// input file's path is a real open (so the platform's checks and locks see
// the real file), and each read of that descriptor copies the next bytes of
// the input, as the kernel would from the in-memory file that holds the
// same bytes, without a system call. A target that reads one byte per call
// spends most of its time in the kernel otherwise. Every other descriptor
// goes to the C library.
#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "fuzz/input_file.h"

extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int fd, void* buffer, size_t count);
int __real_close(int fd);
}

namespace kelvo::fuzz {
namespace {

// The descriptors open on the input file and the place of each. The program
// opens one at a time; a few are allowed for safety.
struct OpenInput {
    int fd = -1;
    size_t offset = 0;
};

struct InputReads {
    std::mutex mutex;
    const uint8_t* data = nullptr;
    size_t size = 0;
    OpenInput open[4];
    uint64_t served = 0;
};

InputReads& Reads() {
    static InputReads reads;
    return reads;
}

}  // namespace

void ServeInputReads(const uint8_t* data, size_t size) {
    InputReads& reads = Reads();
    std::lock_guard lock(reads.mutex);
    reads.data = data;
    reads.size = size;
}

uint64_t InputReadsServed() {
    InputReads& reads = Reads();
    std::lock_guard lock(reads.mutex);
    return reads.served;
}

}  // namespace kelvo::fuzz

extern "C" int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    const int fd = __real_open(path, flags, mode);
    if (fd < 0 || path == nullptr || kelvo::fuzz::InputFilePath() != path) return fd;
    kelvo::fuzz::InputReads& reads = kelvo::fuzz::Reads();
    std::lock_guard lock(reads.mutex);
    for (kelvo::fuzz::OpenInput& open : reads.open) {
        if (open.fd >= 0) continue;
        open = {fd, 0};
        break;
    }
    return fd;
}

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    kelvo::fuzz::InputReads& reads = kelvo::fuzz::Reads();
    {
        std::lock_guard lock(reads.mutex);
        for (kelvo::fuzz::OpenInput& open : reads.open) {
            if (open.fd != fd || fd < 0) continue;
            const size_t left = open.offset < reads.size ? reads.size - open.offset : 0;
            const size_t n = count < left ? count : left;
            if (n != 0) std::memcpy(buffer, reads.data + open.offset, n);
            open.offset += n;
            ++reads.served;
            return static_cast<ssize_t>(n);
        }
    }
    return __real_read(fd, buffer, count);
}

extern "C" int __wrap_close(int fd) {
    {
        kelvo::fuzz::InputReads& reads = kelvo::fuzz::Reads();
        std::lock_guard lock(reads.mutex);
        for (kelvo::fuzz::OpenInput& open : reads.open)
            if (open.fd == fd) open = {};
    }
    return __real_close(fd);
}
