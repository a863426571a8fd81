// The description is read off the program's own state as it decodes: the
// kernel's read observer counts the bytes delivered to the file input buffer,
// so that the reader's position is that count less what the buffer still
// holds; the block loop's hook says where each block begins, and the image
// state and bExtFunctionCode say what the block was once the next one begins.
// How each image was drawn is read off the same state: the image decoder's
// result, the line index it left, the code-size byte it refused, and the
// empty sub-blocks it read past.
#include "tools/collection/description.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string.h>

#include "gif/testing.h"
#include "kelvo.h"
#include "platform/host/kernel.h"

namespace kelvo::collection {
namespace {

using Kind = BlockInfo::Kind;

// Bytes that DosRead has delivered for the file being described. Written on
// whichever thread reads (the header on this one, the data stream on the
// decoder thread), which the program's own hand-over keeps apart.
std::atomic<uint64_t> gDelivered{0};
// DosRead calls made for it: none when the file could not be opened.
std::atomic<uint64_t> gReads{0};

uint64_t ReaderPosition() {
    const SHORT cCount = cDiskInCnt;
    const SHORT cOffset = std::min(cDiskInOff, cCount);
    return gDelivered.load(std::memory_order_relaxed) - static_cast<uint64_t>(cCount) + static_cast<uint64_t>(cOffset);
}

// Follows the block loop of one file. A block's end is known when the next
// one begins; a zero count right after an image is that image's terminator.
class BlockTracker {
public:
    explicit BlockTracker(DescriptionSink& sink) : sink_(sink) {}

    void NoteByte(BYTE bByte) {
        const uint64_t at = ReaderPosition() - 1;
        if (pending_ && open_) {
            Close(at);
            if (pending_->kind == Kind::image && bByte == 0) {
                pending_->length += 1;
                Flush();
                return;
            }
        }
        const bool stray = bByte != 0x2C && bByte != 0x21 && bByte != 0x3B;
        if (stray && pending_ && pending_->kind == Kind::stray && pending_->offset + pending_->length == at) {
            pending_->length += 1;
            return;
        }
        Flush();
        pending_ = BlockInfo{};
        pending_->offset = at;
        pending_->length = 1;
        open_ = bByte == 0x2C || bByte == 0x21;
        pending_->kind = stray ? Kind::stray : bByte == 0x2C ? Kind::image : bByte == 0x21 ? Kind::extension : Kind::trailer;
        if (pending_->kind == Kind::trailer) trailerAt_ = at;
    }

    // The image decoder has returned with `result` for the image just begun;
    // the reader stood at `start`, its code-size byte, before.
    void ImageDone(USHORT result, uint64_t start) {
        if (!pending_ || pending_->kind != Kind::image) return;
        BlockInfo& image = *pending_;
        image.drawn = result != 0 && hMasterBitmap != 0;
        if (image.drawn) image.linesNotReached = LinesNotReached();
        const SHORT cOffset = cDiskInOff;
        if (result == 0 && ReaderPosition() == start + 1 && cOffset >= 1 && cOffset <= cDiskInCnt) {
            const int codeSize = DiskInputBuffer[cOffset - 1];
            if (codeSize < 2 || codeSize > 9) image.refusedCodeSize = codeSize;
        }
    }

    void NoteEmptySubBlock() {
        if (!pending_ || pending_->kind != Kind::image) return;
        if (pending_->emptySubBlocks++ == 0) pending_->firstEmptySubBlockAt = ReaderPosition() - 1;
    }

    // After the data stream has ended, at the trailer or the end of the file.
    void End(uint64_t fileSize) {
        const uint64_t end = ReaderPosition();
        if (pending_ && open_) {
            Close(end);
            pending_->cutShort = true;
        }
        if (pending_ && pending_->kind == Kind::trailer) pending_->bytesAfter = fileSize > end ? fileSize - end : 0;
        Flush();
        if (!trailerAt_) {
            BlockInfo eof;
            eof.kind = Kind::endOfFile;
            eof.offset = end;
            eof.length = 0;
            sink_.Block(eof);
        }
    }

private:
    void Close(uint64_t at) {
        BlockInfo& block = *pending_;
        open_ = false;
        block.length = at - block.offset;
        if (block.kind == Kind::image) {
            block.left = sImageLeft;
            block.top = sImageTop;
            block.width = sImageWidth - sNumBytesToAdd;
            block.height = sImageHeight;
            block.interlaced = bInterlacedImage != 0;
            block.localColorMap = bLocalColorMapFollows != 0;
            block.bitsPerPixel = sImageBitsPerPixel;
            block.mapEntries = block.localColorMap ? 1 << sImageBitsPerPixel : 0;
            block.paddingColumns = sNumBytesToAdd;
        } else if (block.kind == Kind::extension && block.length >= 2) {
            block.functionCode = bExtFunctionCode;
        }
    }

    // The lines the decoder left unstored, from where its line index stands:
    // the rest of the current pass and every later pass's.
    static int LinesNotReached() {
        const int height = sImageHeight;
        int line = sCurrentLine;
        if (line < 0) return 0;
        if (bInterlacedImage == 0) return line + 1;
        static constexpr int kStep[] = {8, 8, 4, 2};
        static constexpr int kFirstRow[] = {0, 4, 2, 1};
        int lines = 0;
        for (int pass = std::clamp<int>(sPassNumber, 1, 4); pass <= 4; ++pass) {
            if (line >= 0) lines += line / kStep[pass - 1] + 1;
            if (pass < 4) line = height - 1 - kFirstRow[pass];
        }
        return lines;
    }

    void Flush() {
        if (pending_) sink_.Block(*pending_);
        pending_.reset();
        open_ = false;
    }

    DescriptionSink& sink_;
    std::optional<BlockInfo> pending_;
    bool open_ = false;
    std::optional<uint64_t> trailerAt_;
};

BlockTracker* gTracker = nullptr;

void NoteBlock() {
    if (gTracker != nullptr) gTracker->NoteByte(bCurrentByte);
}

void NoteEmptySubBlock() {
    if (gTracker != nullptr) gTracker->NoteEmptySubBlock();
}

// The image decoder the block loop had, observed.
PFNDECODEIMAGE gDecodeImage = nullptr;

USHORT DecodeImageObserved(HWND hWnd) {
    const uint64_t start = ReaderPosition();
    const USHORT result = gDecodeImage(hWnd);
    if (gTracker != nullptr) gTracker->ImageDone(result, start);
    return result;
}

// The header as ProcessHeader left it: the signature bytes in
// PackedDataBuffer, the screen state, and the palette block of an accepted file.
void DescribeHeader(bool accepted, DescriptionSink& sink) {
    // A file that could not be opened holds nothing to describe, and
    // PackedDataBuffer still holds the last file's signature.
    if (gReads.load(std::memory_order_relaxed) == 0) return;
    const uint64_t position = ReaderPosition();
    BlockInfo signature;
    signature.kind = Kind::signature;
    signature.length = std::min<uint64_t>(position, 6);
    signature.signature.assign(reinterpret_cast<const char*>(PackedDataBuffer), 6);
    const bool isGif = memcmp(PackedDataBuffer, "GIF87a", 6) == 0;
    sink.Block(signature);
    if (!isGif) return;

    ScreenInfo screen;
    screen.width = sScreenWidth;
    screen.height = sScreenHeight;
    screen.globalColorMap = bGlobalColorMapFollows != 0;
    screen.bitsOfColor = sBitsOfColorRes;
    screen.numberOfColors = 1 << sScreenBitsPerPixel;
    screen.backgroundIndex = sBackgroundColor;
    if (accepted) {
        const RGB& entry = pGlobalColorMap[sBackgroundColor & 0xFF];
        screen.backgroundRgb = uint32_t{entry.bRed} << 16 | uint32_t{entry.bGreen} << 8 | entry.bBlue;
    }
    sink.Screen(screen);

    BlockInfo descriptor;
    descriptor.kind = Kind::screenDescriptor;
    descriptor.offset = 6;
    descriptor.length = std::clamp<uint64_t>(position, 6, 13) - 6;
    sink.Block(descriptor);
    if (accepted && screen.globalColorMap) {
        BlockInfo map;
        map.kind = Kind::globalColorMap;
        map.offset = 13;
        map.length = position - 13;
        map.mapEntries = screen.numberOfColors;
        sink.Block(map);
    }
}

uint64_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

Described DescribeGifFile(const std::string& path, DescriptionSink& sink, bool wantPels,
                          const BeforeBitmap& beforeBitmap) {
    static const bool installed = [] {
        platform::host::SetReadObserver([](HFILE, USHORT, USHORT delivered) {
            gDelivered.fetch_add(delivered, std::memory_order_relaxed);
            gReads.fetch_add(1, std::memory_order_relaxed);
        });
        pfnNoteBlock = NoteBlock;
        pfnNoteEmptySubBlock = NoteEmptySubBlock;
        gDecodeImage = pfnDecodeImage;
        pfnDecodeImage = DecodeImageObserved;
        return true;
    }();
    (void)installed;

    // A fresh one-file run starts with empty tables and an empty reader.
    ClearDecoderTables();
    cDiskInCnt = cDiskInOff = 0;
    gDelivered.store(0, std::memory_order_relaxed);
    gReads.store(0, std::memory_order_relaxed);

    BlockTracker tracker(sink);
    gTracker = &tracker;
    bool accepted = false;
    const ReportSink report = [&sink](const std::string& caption, const std::string& text) {
        sink.Report({caption, text, ReaderPosition()});
    };
    const auto header = [&sink, &accepted, &beforeBitmap](bool headerAccepted) {
        accepted = headerAccepted;
        DescribeHeader(headerAccepted, sink);
        if (headerAccepted && beforeBitmap) beforeBitmap((USHORT)sScreenWidth, (USHORT)sScreenHeight);
    };

    const auto start = std::chrono::steady_clock::now();
    Described described;
    described.decoded = DecodeGifFile(path, wantPels, report, header);
    described.decodeMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    described.bytesRead = gDelivered.load(std::memory_order_relaxed);
    if (accepted) tracker.End(FileSize(path));
    gTracker = nullptr;
    return described;
}

}  // namespace kelvo::collection
