// Whole reads and writes on a descriptor: the pipes between the batch and its
// workers and the pictures a rerun checks both need every byte or a failure,
// never a short count, and a signal that interrupts a call is not a failure.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace kelvo::collection {

// False at the end of the file or on an error before `size` bytes were read.
inline bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

inline bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace kelvo::collection
