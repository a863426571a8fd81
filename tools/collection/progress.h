// How far a batch has come, on standard error: on a terminal one line
// redrawn in place (a bar, files done of the total, MB/s, time left), cut to
// the terminal's width so that it never wraps; else a plain line each time
// another tenth of the files is done. The rate counts the bytes the decoder
// read, not the files' sizes (a refused file is read for a few bytes only),
// and the time left assumes the files still to do are read in the same
// proportion of their sizes as those done.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace kelvo::collection {

class Progress {
public:
    Progress(std::FILE* out, bool enabled, size_t totalFiles, uint64_t totalBytes);

    void Done(uint64_t size, uint64_t bytesRead);  // one more file, of `size` bytes
    // Redraws the terminal line if it is due (about five times a second).
    void Tick();
    // Removes the terminal line so that other text can be printed.
    void Clear();
    // The time, in seconds, until the next redraw is due; for a wait.
    double SecondsToNextTick() const;

    // "[####......]  4711/10000 files  38.2 MB/s  0:42 left", in fewer than
    // `width` columns (cut short when even the shortest bar does not fit).
    static std::string Line(size_t done, size_t total, double megabytesPerSecond, double secondsLeft, int width);

private:
    void Draw();

    std::FILE* out_;
    bool enabled_;
    bool terminal_;
    size_t totalFiles_;
    uint64_t totalBytes_;
    size_t doneFiles_ = 0;
    uint64_t doneSize_ = 0;
    uint64_t readBytes_ = 0;
    int tenthsShown_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace kelvo::collection
