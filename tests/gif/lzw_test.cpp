// The LZW decoder on raw code streams, before any file or bitmap is involved:
// the bytes are fed straight into the file input buffer and every line handed
// to the band is recorded.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "gif/testing.h"
#include "kelvo.h"
#include "platform/host/kernel.h"
#include "platform/host/window.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "tests/gif/lzw_fakes.h"

namespace kelvo::test {
namespace {

// Packs codes least significant bit first, each at the width the decoder
// reads it with, and wraps the result in sub-blocks after the code-size byte.
class CodeStream {
public:
    // A stream need not begin with a clear code: its start stands as right
    // after one.
    explicit CodeStream(int codeSize) : codeSize_(codeSize) { reset(); }

    CodeStream& clear() { return put(1 << codeSize_); }
    CodeStream& end() { return put((1 << codeSize_) + 1); }
    CodeStream& codes(const std::vector<int>& values) {
        for (int v : values) put(v);
        return *this;
    }
    int width() const { return width_; }

    // The raster data: code-size byte, sub-blocks of at most `blockSize`
    // bytes, the terminating count 0.
    std::vector<BYTE> raster(size_t blockSize = 255) const {
        std::vector<BYTE> packed = bytes_;
        if (bitCount_ % 8) packed.push_back(static_cast<BYTE>(pending_));
        std::vector<BYTE> out{static_cast<BYTE>(codeSize_)};
        for (size_t i = 0; i < packed.size(); i += blockSize) {
            const size_t n = std::min(blockSize, packed.size() - i);
            out.push_back(static_cast<BYTE>(n));
            out.insert(out.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n));
        }
        out.push_back(0);
        return out;
    }

private:
    void reset() {
        width_ = codeSize_ + 1;
        slot_ = (1 << codeSize_) + 2;
        firstAfterClear_ = true;
    }

    // The same width rule as the decoder: the first code after a clear code
    // adds no entry; every later one adds one while the table has room.
    CodeStream& put(int code) {
        for (int b = 0; b < width_; ++b) {
            pending_ |= ((code >> b) & 1) << (bitCount_ % 8);
            if (++bitCount_ % 8 == 0) {
                bytes_.push_back(static_cast<BYTE>(pending_));
                pending_ = 0;
            }
        }
        if (code == (1 << codeSize_)) {
            reset();
        } else if (code != (1 << codeSize_) + 1) {
            if (firstAfterClear_) {
                firstAfterClear_ = false;
            } else {
                if (slot_ < (1 << width_)) ++slot_;
                if (slot_ >= (1 << width_) && width_ < 12) ++width_;
            }
        }
        return *this;
    }

    int codeSize_;
    int width_ = 0;
    int slot_ = 0;
    bool firstAfterClear_ = true;
    std::vector<BYTE> bytes_;
    int pending_ = 0;
    int bitCount_ = 0;
};

class LzwTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearDecoderTables();
        g_lines.clear();
        g_copies = 0;
        platform::host::ClearReports();
    }

    // An image of `width` x `height` pels whose raster data come next; the
    // input holds exactly `bytes`, and reading past them reports as at the end
    // of a file.
    void Feed(int width, int height, const std::vector<BYTE>& bytes) {
        ASSERT_LE(bytes.size(), sizeof DiskInputBuffer);
        hFile = 0;
        if (!bytes.empty()) memcpy(DiskInputBuffer, bytes.data(), bytes.size());
        cDiskInCnt = static_cast<SHORT>(bytes.size());
        cDiskInOff = 0;
        sNumBytesToAdd = static_cast<SHORT>(width % 8 ? 8 - width % 8 : 0);
        sImageWidth = static_cast<SHORT>(width + sNumBytesToAdd);
        sImageHeight = static_cast<SHORT>(height);
        sCurrentLine = static_cast<SHORT>(height - 1);
        sPassNumber = 1;
        sBackgroundColor = 9;
    }

    static std::vector<std::string> ReportTexts() {
        std::vector<std::string> texts;
        for (const auto& r : platform::host::Reports()) texts.push_back(r.caption + ": " + r.text);
        return texts;
    }

    // The image's own pels of every recorded line, in order.
    static std::vector<BYTE> DecodedPels(int width) {
        std::vector<BYTE> pels;
        for (const auto& line : g_lines) pels.insert(pels.end(), line.pels.begin(), line.pels.begin() + width);
        return pels;
    }
};

TEST_F(LzwTest, FourByOneImageFromItsBitAnnotatedBytes) {
    // Clear 4, codes 1, 6, 1 at 3 bits, then the ending code 5 at 4 bits.
    Feed(4, 1, {0x02, 0x02, 0x8C, 0x53, 0x00});
    EXPECT_EQ(DecodeImage(0), 1);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].sLineWidth, 8);
    EXPECT_EQ(std::vector<BYTE>(g_lines[0].pels.begin(), g_lines[0].pels.begin() + 4), (std::vector<BYTE>{1, 1, 1, 1}));
    EXPECT_EQ(g_copies, 1);
    EXPECT_TRUE(ReportTexts().empty());
    // The terminating count is left for the block loop.
    EXPECT_EQ(cDiskInOff, 4);
}

TEST_F(LzwTest, IncompleteLastLineIsHandedOverWithItsCount) {
    Feed(4, 2, CodeStream(2).clear().codes({1, 2, 3, 0, 1, 2}).end().raster());
    EXPECT_EQ(DecodeImage(0), 1);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].sLineWidth, 8);
    EXPECT_EQ(g_lines[1].sLineWidth, 6);
    EXPECT_EQ(DecodedPels(4), (std::vector<BYTE>{1, 2, 3, 0, 1, 2, 9, 9}));
}

struct StreamCase {
    const char* name;
    int width, height;
    std::vector<int> codes;  // after a first clear code, before the ending code
    std::vector<BYTE> pels;  // the image's own pels of all lines handed over
    size_t lines;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class LzwStreamTest : public LzwTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(LzwStreamTest, DecodesToThePels) {
    const StreamCase& c = GetParam();
    Feed(c.width, c.height, CodeStream(2).clear().codes(c.codes).end().raster());
    EXPECT_EQ(DecodeImage(0), 1);
    EXPECT_EQ(g_lines.size(), c.lines);
    EXPECT_EQ(DecodedPels(c.width), c.pels);
    EXPECT_EQ(g_copies, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzwStreamTest,
    ::testing::Values(
        StreamCase{"EndsExactlyAtTheLineEnd", 2, 2, {1, 2, 3, 0}, {1, 2, 3, 0}, 2},
        StreamCase{"ClearCodesInARowActAsOne", 4, 1, {4, 4, 1, 2, 3, 0}, {1, 2, 3, 0}, 1},
        StreamCase{"EndingCodeRightAfterAClear", 4, 1, {1, 2, 3, 0, 4}, {1, 2, 3, 0}, 1},
        StreamCase{"FirstCodeAfterClearBeyondTheTableIsPelZero", 4, 1, {7, 1, 2, 3}, {0, 1, 2, 3}, 1},
        StreamCase{"CodeOfTheNextFreeEntry", 4, 1, {1, 6, 1}, {1, 1, 1, 1}, 1},
        StreamCase{"MorePelsThanTheImageStillGoToTheBand", 4, 1, {1, 2, 3, 0, 3, 2, 1, 0}, {1, 2, 3, 0, 3, 2, 1, 0}, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LzwTest, StreamWithoutLeadingClearCodeStartsAsAfterOne) {
    // The first code is a single pel and adds no entry: entry 6 is 1, 2,
    // made by the second code, and the width grows one code later.
    CodeStream s(2);
    s.codes({1, 2, 6, 7}).end();
    Feed(6, 1, s.raster());
    EXPECT_EQ(DecodeImage(0), 1);
    EXPECT_EQ(DecodedPels(6), (std::vector<BYTE>{1, 2, 1, 2, 2, 1}));
    EXPECT_TRUE(ReportTexts().empty());
}

TEST_F(LzwTest, FullTableGoesOnDecodingAtTwelveBits) {
    // 8-bit literals fill the table (entries 258 to 4095) without a clear
    // code; after that no entry is added and the width stays 12 bits.
    CodeStream s(8);
    s.clear();
    std::vector<BYTE> expected;
    for (int i = 0; i < 4000; ++i) {
        s.codes({i % 251});
        expected.push_back(static_cast<BYTE>(i % 251));
    }
    EXPECT_EQ(s.width(), 12);
    // Entry 258 is the first two literals, entry 4095 the pair added last.
    s.codes({258, 4095, 7});
    for (BYTE b : {0, 1, (3837 % 251), (3838 % 251), 7}) expected.push_back(b);
    s.end();

    const std::vector<BYTE> raster = s.raster();
    const int width = 64;
    const int height = static_cast<int>((expected.size() + width - 1) / width);
    ASSERT_LE(raster.size(), sizeof DiskInputBuffer * 2);
    // Larger than the input buffer: go through a file.
    const TempDir dir;
    const std::string path = dir.File("raster");
    ASSERT_TRUE(SaveBytes(path, raster));
    Feed(width, height, {});
    USHORT action = 0;
    ASSERT_EQ(DosOpen(platform::host::ProgramPath(path)->c_str(), &hFile, &action, 0, FILE_NORMAL, FILE_OPEN, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE, 0), NO_ERROR);
    cDiskInCnt = cDiskInOff = 0;

    EXPECT_EQ(DecodeImage(0), 1);
    DosClose(hFile);
    std::vector<BYTE> pels = DecodedPels(width);
    pels.resize(expected.size());
    EXPECT_EQ(pels, expected);
    EXPECT_TRUE(ReportTexts().empty());
}

TEST_F(LzwTest, CountZeroSubBlockRetakesTheLeftOverByte) {
    // Sub-block 0C holds clear 4 and code 1; the empty sub-block that follows
    // hands back 0C once more, giving codes 0 and 6 (1, 0) and 0; the ending
    // code 5 comes in a sub-block of its own.
    Feed(5, 1, {0x02, 0x01, 0x0C, 0x00, 0x01, 0x05, 0x00});
    EXPECT_EQ(DecodeImage(0), 1);
    EXPECT_EQ(DecodedPels(5), (std::vector<BYTE>{1, 0, 1, 0, 0}));
    EXPECT_EQ(g_lines.size(), 1u);
}

struct RefusalCase {
    const char* name;
    std::vector<BYTE> bytes;
    std::vector<std::string> reports;
    SHORT offsetAfter;  // how far the input was read
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class LzwRefusalTest : public LzwTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LzwRefusalTest, ReportsAndCopiesNothing) {
    const RefusalCase& c = GetParam();
    Feed(4, 1, c.bytes);
    EXPECT_EQ(DecodeImage(0), 0);
    EXPECT_EQ(ReportTexts(), c.reports);
    EXPECT_EQ(g_copies, 0);
    EXPECT_EQ(cDiskInOff, c.offsetAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LzwRefusalTest,
    ::testing::Values(
        RefusalCase{"CodeSizeOne", {0x01, 0x02, 0x8C, 0x53, 0x00}, {"GIF Decoder Error: Bad Code Size - 9 < sCodeSize < 2"}, 1},
        RefusalCase{"CodeSizeTen", {0x0A, 0x02, 0x8C, 0x53, 0x00}, {"GIF Decoder Error: Bad Code Size - 9 < sCodeSize < 2"}, 1},
        RefusalCase{"EndOfFileAtTheCodeSize", {}, {"File Error: Read Past End Of File", "GIF Decoder Error: Bad Code Size - 1st read"}, 0},
        RefusalCase{"EndOfFileInsideTheData", {0x02, 0x02, 0x8C}, {"File Error: Read Past End Of File", "GIF Decoder Error: Bad Return - GetNextCode"}, 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LzwTest, LoopingTableChainEndsTheImageWithoutOverrunningTheStack) {
    // Entry 9 extends the stale entry 15; entry 15 is then added with prefix 9,
    // so the code 9 unwinds into a loop.
    CodeStream s(2);
    s.clear().codes({1, 2, 3, 15, 1, 1, 1, 1, 1, 9, 1, 9}).end();
    Feed(4, 4, s.raster());
    EXPECT_EQ(DecodeImage(0), 0);
    EXPECT_EQ(ReportTexts(), (std::vector<std::string>{"GIF Decoder Error: Bad Code - string longer than the decoder stack"}));
    EXPECT_EQ(g_copies, 0);
}

TEST_F(LzwTest, ZeroWidthImageDropsItsPels) {
    Feed(0, 3, CodeStream(2).clear().codes({1, 2, 3, 0, 1, 2, 3}).end().raster());
    EXPECT_EQ(DecodeImage(0), 1);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(g_copies, 1);
}

}  // namespace
}  // namespace kelvo::test
