/*
 * Makes the file on first use and keeps its descriptor open until the process ends, so the path
 * stays valid while each rewrite replaces the contents in place.
 */
#include "fuzz/input_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kelvo::fuzz {
namespace {

struct InputFile {
    int fd = -1;
    std::string path;
};

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

const InputFile& Input() {
    static const InputFile input = [] {
        InputFile file;
        file.fd = memfd_create("kelvo-fuzz-input", MFD_CLOEXEC);
        if (file.fd < 0) Fail("fuzz: memfd_create");
        file.path = "/proc/self/fd/" + std::to_string(file.fd);
        return file;
    }();
    return input;
}

}  // namespace

const std::string& RewriteInputFile(const uint8_t* data, size_t size) {
    const InputFile& file = Input();
    // Without this, a 10-byte input after a 50-byte one would keep 40 old bytes at its end.
    if (ftruncate(file.fd, 0) != 0) Fail("fuzz: the input file cannot be emptied");
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(file.fd, data + done, size - done, static_cast<off_t>(done));
        // A short write continues from done; a zero return must stop here, or the loop would never
        // end.
        if (n <= 0) Fail("fuzz: the input file cannot be written");
        done += static_cast<size_t>(n);
    }
    return file.path;
}

const std::string& InputFilePath() { return Input().path; }

}  // namespace kelvo::fuzz
