// Runs the program's own header reader and decoder thread on one file, the way
// the window procedure does, on the headless display, and hands back the
// master bitmap and every report. Shared by kelvo-decode, the tests, the
// benchmark and the fuzz harness.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {

struct DecodedFile {
    enum class Outcome { refused, accepted, noBitmap };
    Outcome outcome = Outcome::refused;
    std::vector<std::pair<std::string, std::string>> reports;  // caption, text, in order (none with a sink)
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pels;  // top row first, 0x00RRGGBB
};

// Takes each report (caption, text) the moment it is raised, on the thread
// that raised it, one at a time and in order.
using ReportSink = std::function<void(const std::string& caption, const std::string& text)>;

// May be called any number of times in one process: the decoder thread is
// started on the first call and parked between files. Without `wantPels` the
// master bitmap is left where it is (its size is still given). With a sink,
// every report goes to it and none is kept, so that a file of any number of
// reports takes no more memory than one of none; without one, the reports
// are collected in the result. The platform's own record of reports keeps
// none of them either way.
// `onHeader`, if given, runs on the calling thread once the header has been
// read (accepted or not), before the decoder thread takes the file: the screen
// state and an accepted file's palette block can be read there.
DecodedFile DecodeGifFile(const std::string& path, bool wantPels = true, const ReportSink& sink = {},
                          const std::function<void(bool accepted)>& onHeader = {});

// Frees the last file's master bitmap, which otherwise stays until the next
// file's is made: a process that shares memory with others under a budget
// holds none between files.
void ReleaseMasterBitmap();

}  // namespace kelvo
