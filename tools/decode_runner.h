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
    std::vector<std::pair<std::string, std::string>> reports;  // caption, text, in order
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pels;  // top row first, 0x00RRGGBB
};

// A look at one decoding as it happens, for tools that describe files.
struct DecodeObserver {
    // Each report, on the thread that raised it, as it is raised.
    std::function<void(const std::string& caption, const std::string& text)> report;
    // On the calling thread once the header has been read, before the decoder
    // thread takes the file (so the screen state and palette block can be read).
    std::function<void(bool accepted)> header;
};

// May be called any number of times in one process: the decoder thread is
// started on the first call and parked between files. Without `wantPels` the
// master bitmap is left where it is (its size is still given).
DecodedFile DecodeGifFile(const std::string& path, bool wantPels = true, const DecodeObserver* observer = nullptr);

}  // namespace kelvo
