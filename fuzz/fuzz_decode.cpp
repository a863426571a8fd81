// libFuzzer target: each input is a file that the program's own header reader
// and decoder thread read on the headless display, as if the user had opened
// it. The input lives in an in-memory file of this process (fuzz/input_file.h);
// the LZW tables are cleared first, so that a crash depends on its input alone. Besides the sanitizers, a few exact rules about the outcome are
// checked, and a broken one aborts like a crash. Every input gives back what
// it took: nothing the platform keeps may grow from one input to the next,
// so that libFuzzer's per-input leak check never has to scan the heap.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/bitmap_limits.h"
#include "fuzz/input_file.h"
#include "gif/testing.h"
#include "kelvo.h"
#include "platform/host/graphics.h"
#include "platform/host/kernel.h"
#include "platform/host/window.h"
#include "tools/decode_runner.h"

namespace {

[[noreturn]] void Broken(const char* rule) {
    std::fprintf(stderr, "fuzz_decode: broken rule: %s\n", rule);
    std::abort();
}

void Require(bool holds, const char* rule) {
    if (!holds) Broken(rule);
}

// A header field as the reader sees it: bytes past the end read as 255.
unsigned Byte(const uint8_t* data, size_t size, size_t offset) { return offset < size ? data[offset] : 0xFF; }
unsigned Word(const uint8_t* data, size_t size, size_t offset) {
    return Byte(data, size, offset) | Byte(data, size, offset + 1) << 8;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvo::fuzz::SetBitmapLimits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = kelvo::fuzz::RewriteInputFile(data, size);
    ClearDecoderTables();

    const unsigned width = Word(data, size, 6), height = Word(data, size, 8);
    const kelvo::DecodedFile decoded = kelvo::DecodeGifFile(path, true);

    using Outcome = kelvo::DecodedFile::Outcome;
    if (decoded.outcome == Outcome::refused) {
        Require(!decoded.reports.empty(), "a refused file has been reported");
    } else {
        Require(size >= 6 && std::memcmp(data, "GIF87a", 6) == 0, "only a GIF87a signature is accepted");
        Require(Byte(data, size, 12) == 0, "only a terminated screen descriptor is accepted");
    }
    if (decoded.outcome == Outcome::accepted) {
        Require(static_cast<unsigned>(decoded.width) == width && static_cast<unsigned>(decoded.height) == height,
                "the master bitmap has the logical screen's size");
        Require(decoded.pels.size() == static_cast<size_t>(width) * height, "every pel of the master is read");
    }
    // Only the master bitmap outlives a file: every band has been deleted.
    Require(platform::host::QueryGraphicsCounts().bitmaps <= 1, "no band bitmap outlives its file");
    Require(platform::host::SegmentCount() == 0, "no segment outlives its file");
    Require(platform::host::OpenFileCount() == 0, "no file is left open");
    Require(platform::host::Reports().empty(), "the platform keeps no report");
    // The runner's window, queue and drawing objects are made by the first
    // input; none after.
    static const platform::host::WindowCounts windows = platform::host::QueryWindowCounts();
    static const platform::host::GraphicsCounts graphics = platform::host::QueryGraphicsCounts();
    const platform::host::WindowCounts windowsNow = platform::host::QueryWindowCounts();
    const platform::host::GraphicsCounts graphicsNow = platform::host::QueryGraphicsCounts();
    Require(windowsNow.windows == windows.windows && windowsNow.queues == windows.queues,
            "no window or queue is left over");
    Require(graphicsNow.deviceContexts == graphics.deviceContexts &&
                graphicsNow.presentationSpaces == graphics.presentationSpaces,
            "no device context or presentation space is left over");
    Require(platform::host::QueuedMessageCount(hmq) == 0, "no message is left in the queue");
    return 0;
}
