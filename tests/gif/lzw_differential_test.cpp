// The program's LZW decoder against the stack-based reference decoder, on a
// million generated images of raster data (fewer under the sanitizers): valid,
// damaged and truncated streams of every code size, in runs of images that
// share the tables as the images of one file do, and runs that go on with the
// tables earlier runs left, as later files do. Both decoders must hand over
// the same lines with the same pels at the same byte of the input, raise the
// same reports at the same byte, stop at the same byte with the same result,
// and leave the same byte in the sub-block buffer.
#include <gtest/gtest.h>

#include <string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gif/testing.h"
#include "kelvo.h"
#include "platform/host/window.h"
#include "support/lzw_reference.h"
#include "support/lzw_streams.h"

namespace kelvo::test {
namespace {

// Everything observable of one decoder's run over a few images, as bytes.
std::string* g_trace = nullptr;

template <typename T>
void Append(const T& value) {
    g_trace->append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace
}  // namespace kelvo::test

// The band's side, in place of the program's: every line with its own pels
// (the added bytes are the band's business) and the input position at the
// moment it is handed over.
HBITMAP hImageLBitmap;

void WriteALine(HWND, SHORT sLineWidth) {
    using kelvo::test::Append;
    kelvo::test::g_trace->push_back('L');
    Append(sLineWidth);
    Append(cDiskInOff);
    kelvo::test::g_trace->append(reinterpret_cast<const char*>(pDecodeBufferSave),
                                 static_cast<size_t>(sImageWidth - sNumBytesToAdd));
}

void CopyBitmapLToMaster(void) { kelvo::test::g_trace->push_back('C'); }

void CreateImageBitmapL(void) {}

namespace kelvo::test {
namespace {

#if defined(KELVO_SANITIZED)
constexpr int kImages = 50000;
#else
constexpr int kImages = 1000000;
#endif
constexpr int kShards = 10;

void Feed(const LzwImage& image, SHORT sBackground) {
    hFile = 0;
    memcpy(DiskInputBuffer, image.raster.data(), image.raster.size());
    cDiskInCnt = static_cast<SHORT>(image.raster.size());
    cDiskInOff = 0;
    sNumBytesToAdd = static_cast<SHORT>(image.width % 8 ? 8 - image.width % 8 : 0);
    sImageWidth = static_cast<SHORT>(image.width + sNumBytesToAdd);
    sImageHeight = static_cast<SHORT>(image.height);
    sCurrentLine = static_cast<SHORT>(image.height - 1);
    sPassNumber = 1;
    sBackgroundColor = sBackground;
}

std::string TraceOf(USHORT (*decode)(HWND), const std::vector<LzwImage>& images, SHORT sBackground) {
    std::string trace;
    g_trace = &trace;
    for (const LzwImage& image : images) {
        Feed(image, sBackground);
        const USHORT usResult = decode(0);
        trace.push_back('E');
        Append(usResult);
        Append(cDiskInOff);
        Append(PackedDataBuffer[0]);
    }
    g_trace = nullptr;
    return trace;
}

class LzwDifferentialTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ClearDecoderTables();
        ClearReferenceTables();
        platform::host::SetReportLogLimit(0);
        platform::host::SetReportObserver([](const platform::host::Report& report) {
            g_trace->push_back('R');
            g_trace->append(report.caption);
            g_trace->push_back('\t');
            g_trace->append(report.text);
            Append(cDiskInOff);
        });
    }
    void TearDown() override { platform::host::SetReportObserver({}); }
};

TEST_P(LzwDifferentialTest, DecodesEveryGeneratedImageAsTheReferenceDoes) {
    LzwStreamGenerator generator(static_cast<uint64_t>(GetParam()));
    BYTE abPacked[PACKED_DATA_BUFFER_SIZE];
    for (int done = 0, run = 0; done < kImages / kShards; ++run) {
        // A run of up to four images shares the tables, as one file's images
        // do; half the runs start from the tables the earlier runs left.
        if (generator.Below(2) == 0) {
            ClearDecoderTables();
            ClearReferenceTables();
        }
        std::vector<LzwImage> images(static_cast<size_t>(1 + generator.Below(4)));
        for (LzwImage& image : images) {
            image = generator.Next();
            if (image.raster.size() > DISK_INPUT_BUFFER_SIZE) image.raster.resize(DISK_INPUT_BUFFER_SIZE);
        }
        done += static_cast<int>(images.size());
        const SHORT sBackground = static_cast<SHORT>(generator.Below(256));

        memcpy(abPacked, PackedDataBuffer, sizeof abPacked);
        const std::string fast = TraceOf(DecodeImage, images, sBackground);
        memcpy(PackedDataBuffer, abPacked, sizeof abPacked);
        const std::string reference = TraceOf(ReferenceDecodeImage, images, sBackground);
        if (fast != reference) {
            size_t at = 0;
            while (at < fast.size() && at < reference.size() && fast[at] == reference[at]) ++at;
            FAIL() << "run " << run << " of shard " << GetParam() << " (" << images.size()
                   << " images, first raster of " << images[0].raster.size() << " bytes, " << images[0].width
                   << " x " << images[0].height << ") differs at trace byte " << at << " of " << fast.size()
                   << " / " << reference.size();
        }
    }
}

// Each shard is the stream of images its seed generates.
INSTANTIATE_TEST_SUITE_P(Shards, LzwDifferentialTest, ::testing::Range(0, kShards),
                         [](const auto& p) { return "Seed" + std::to_string(p.param); });

}  // namespace
}  // namespace kelvo::test
