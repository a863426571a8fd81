// What one file holds, as the program's own reading of it finds it: the
// screen descriptor as the information dialog shows it, every block in file
// order with the byte offset where the decoder met it, and every report with
// the offset of the reader when it was raised. Produced while the file is
// decoded (DescribeGifFile), delivered block by block to a sink, so that a file
// of a million blocks costs no more memory than a file of one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tools/decode_runner.h"

namespace kelvo::collection {

struct ScreenInfo {
    int width = 0;
    int height = 0;
    bool globalColorMap = false;
    int bitsOfColor = 0;
    int numberOfColors = 0;
    int backgroundIndex = 0;
    std::optional<uint32_t> backgroundRgb;  // 0xRRGGBB; only for an accepted file
};

struct BlockInfo {
    enum class Kind { signature, screenDescriptor, globalColorMap, image, extension, stray, trailer, endOfFile };
    Kind kind = Kind::stray;
    uint64_t offset = 0;
    uint64_t length = 0;  // 0 for the end of the file
    // signature: the six bytes as read
    std::string signature;
    // global colour map and image: entries of the map
    int mapEntries = 0;
    // image, from the image state the decoder drew it with
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    bool localColorMap = false;
    int bitsPerPixel = 0;
    // extension: its function code, when the file held it
    std::optional<int> functionCode;
    // trailer: bytes the file holds after it, which the decoder never reads
    uint64_t bytesAfter = 0;
    // image or extension that the end of the file cut short
    bool cutShort = false;
    // image: how the decoder drew it (never part of the block's own description)
    int paddingColumns = 0;        // columns added at its right to reach a multiple of 8
    bool drawn = false;            // decoded to its ending code and copied onto a master bitmap
    int linesNotReached = 0;       // lines of a drawn image that its data did not reach
    std::optional<int> refusedCodeSize;  // the code-size byte, when the decoder refused it
    uint64_t emptySubBlocks = 0;   // sub-blocks of count 0 that the decoder read past
    uint64_t firstEmptySubBlockAt = 0;
};

struct ReportInfo {
    std::string title;
    std::string text;
    uint64_t offset = 0;  // the reader's position: the bytes taken from the file when it was raised
};

class DescriptionSink {
public:
    virtual ~DescriptionSink() = default;
    virtual void Screen(const ScreenInfo& screen) = 0;
    virtual void Block(const BlockInfo& block) = 0;
    virtual void Report(const ReportInfo& report) = 0;
};

struct Described {
    DecodedFile decoded;
    double decodeMilliseconds = 0;
    uint64_t bytesRead = 0;  // what the reader took from the file
};

// Called once the header of a file is accepted, before the decoder makes its
// master bitmap of the screen's width and height.
using BeforeBitmap = std::function<void(int width, int height)>;

// Decodes the file exactly as a fresh one-file run would (the decoder's tables
// are cleared first) and tells the sink what it finds, on this thread or the
// decoder thread, one call at a time.
Described DescribeGifFile(const std::string& path, DescriptionSink& sink, bool wantPels = true,
                          const BeforeBitmap& beforeBitmap = {});

}  // namespace kelvo::collection
