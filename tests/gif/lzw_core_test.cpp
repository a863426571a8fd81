// The LZW decoder proper on raw code streams, with no sub-blocks, file or
// band: the input handed over a few bytes at a time and room for a few pels
// at a time, down to one. However a stream is cut, it must decode to the same
// pels, take the same bytes and stop for the same reason; a call with bytes
// and room must take a byte or write a pel, and one without must change
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/lzw_core.h"
#include "support/gif_writer.h"
#include "support/lzw_encoder.h"
#include "support/test_content.h"

namespace kelvo::test {
namespace {

struct Outcome {
    SHORT result = -1;
    std::vector<BYTE> pels;
    size_t consumed = 0;  // bytes of the stream taken when the decoder stopped

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "result " << o.result << ", " << o.pels.size() << " pels, " << o.consumed << " bytes taken";
}

// A decoder as a new program has it: tables all zero.
std::unique_ptr<LZWDECODER> NewDecoder() { return std::make_unique<LZWDECODER>(); }

// Decodes `stream` from its start, handing the decoder at most `readLimit`
// bytes and room for at most `writeLimit` pels a call (the room is a buffer of
// exactly that size, so a write past it shows under the sanitizers).
Outcome Decode(LZWDECODER& lzw, int codeSize, const std::vector<BYTE>& stream, size_t readLimit, size_t writeLimit) {
    StartLzwCodes(&lzw, static_cast<SHORT>(codeSize));
    std::vector<BYTE> room(writeLimit);
    lzw.fDropPels = FALSE;
    lzw.pbOut = room.data();
    lzw.pbOutEnd = room.data() + room.size();
    size_t given = std::min(readLimit, stream.size());
    lzw.pbIn = stream.data();
    lzw.pbInEnd = stream.data() + given;

    Outcome outcome;
    for (;;) {
        const BYTE* pbInBefore = lzw.pbIn;
        const BYTE* pbOutBefore = lzw.pbOut;
        const bool canGoOn = lzw.pbIn != lzw.pbInEnd && lzw.pbOut != lzw.pbOutEnd;
        const SHORT result = DecodeLzwCodes(&lzw);
        if (canGoOn && result != LZW_END && result != LZW_BAD_CODE) {
            EXPECT_TRUE(lzw.pbIn != pbInBefore || lzw.pbOut != pbOutBefore)
                << "a call with bytes and room took no byte and wrote no pel, at byte " << pbInBefore - stream.data();
        }
        if (result == LZW_LINE_FULL) {
            EXPECT_EQ(lzw.pbOut, lzw.pbOutEnd) << "stopped for a full output that has room";
            outcome.pels.insert(outcome.pels.end(), room.begin(), room.end());
            lzw.pbOut = room.data();
        } else if (result == LZW_NEED_DATA && given < stream.size()) {
            EXPECT_EQ(lzw.pbIn, lzw.pbInEnd) << "asked for input with bytes left";
            const size_t count = std::min(readLimit, stream.size() - given);
            lzw.pbIn = stream.data() + given;
            lzw.pbInEnd = lzw.pbIn + count;
            given += count;
        } else {
            outcome.result = result;
            outcome.pels.insert(outcome.pels.end(), room.data(), lzw.pbOut);
            outcome.consumed = static_cast<size_t>(lzw.pbIn - stream.data());
            return outcome;
        }
    }
}

size_t BytesOf(const std::vector<Code>& codes) {
    size_t bits = 0;
    for (const Code& c : codes) bits += static_cast<size_t>(c.bits);
    return (bits + 7) / 8;
}

// Input and output limits: one byte or pel, a few, a word and a bit, and all.
constexpr size_t kLimits[] = {1, 2, 3, 9, 4096};

struct CoreCase {
    const char* name;
    int codeSize;
    std::vector<Code> codes;  // each with the width the decoder reads it at
    SHORT result;
    std::optional<std::vector<BYTE>> pels;  // when the case names them
};

void PrintTo(const CoreCase& c, std::ostream* os) { *os << c.name; }

class LzwCoreTest : public ::testing::TestWithParam<CoreCase> {};

TEST_P(LzwCoreTest, EveryCutOfTheStreamDecodesAlike) {
    const CoreCase& c = GetParam();
    std::vector<BYTE> stream = PackCodes(c.codes);
    // After an ending code or a code that cannot be decoded, the decoder takes
    // nothing more: the bytes that follow stay the caller's.
    const bool stops = c.result != LZW_NEED_DATA;
    if (stops) stream.insert(stream.end(), {0xFF, 0x00, 0xFF});

    auto lzw = NewDecoder();
    const Outcome whole = Decode(*lzw, c.codeSize, stream, stream.size(), 4096);
    EXPECT_EQ(whole.result, c.result);
    EXPECT_EQ(whole.consumed, stops ? BytesOf(c.codes) : stream.size());
    if (c.pels) {
        EXPECT_EQ(whole.pels, *c.pels);
    }

    for (size_t readLimit : kLimits) {
        for (size_t writeLimit : kLimits) {
            auto cut = NewDecoder();
            EXPECT_EQ(Decode(*cut, c.codeSize, stream, readLimit, writeLimit), whole)
                << "input " << readLimit << " bytes, output " << writeLimit << " pels a call";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzwCoreTest,
    ::testing::Values(
        // 8C 53: clear 4, then 1, 6 and 1 at 3 bits; 6 is the entry being made,
        // the previous string and its first pel; the ending code 5 at 4 bits.
        CoreCase{"CodeOfTheEntryBeingMade", 2, {{4, 3}, {1, 3}, {6, 3}, {1, 3}, {5, 4}}, LZW_END,
                 std::vector<BYTE>{1, 1, 1, 1}},
        CoreCase{"ClearCodesInARowActAsOne", 2, {{4, 3}, {4, 3}, {4, 3}, {1, 3}, {2, 3}, {5, 3}}, LZW_END,
                 std::vector<BYTE>{1, 2}},
        // After a clear code the width is back to 3 bits and the entries start over.
        CoreCase{"ClearCodeMidStream", 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {3, 3}, {6, 3}, {5, 3}}, LZW_END,
                 std::vector<BYTE>{1, 2, 3, 3, 3, 3}},
        CoreCase{"EndingCodeRightAfterAClear", 2, {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {5, 3}}, LZW_END,
                 std::vector<BYTE>{1, 2}},
        CoreCase{"FirstCodeAfterAClearBeyondTheTableIsPelZero", 2, {{4, 3}, {7, 3}, {1, 3}, {5, 3}}, LZW_END,
                 std::vector<BYTE>{0, 1}},
        // The start stands as right after a clear code: 1 adds no entry, 2
        // adds entry 6 (1 2), 6 adds entry 7 (2 1) and widens the codes.
        CoreCase{"StreamWithoutALeadingClearCode", 2, {{1, 3}, {2, 3}, {6, 3}, {7, 4}, {5, 4}}, LZW_END,
                 std::vector<BYTE>{1, 2, 1, 2, 2, 1}},
        // Two whole bytes: no padding bits for a further code.
        CoreCase{"NoEndingCodeTakesEveryByte", 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 4}}, LZW_NEED_DATA,
                 std::vector<BYTE>{1, 2, 3, 3}},
        // 15 lies beyond the table; entry 9 then extends it, and once entry 15
        // is made from 9, the code 9 unwinds into a loop that would overrun
        // the stack.
        CoreCase{"LoopingChainStopsAtTheStack",
                 2,
                 {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {15, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {9, 4}, {1, 4},
                  {9, 5}},
                 LZW_BAD_CODE,
                 std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// Streams of the test encoder, whose pels are its input: noise of 256
// colours through several clear codes, noise that goes on with a full table
// at 12 bits, and one colour, whose strings grow to hundreds of pels, longer
// than the outputs they are cut into.
TEST(LzwCore, EncodedPicturesDecodeToTheirPelsHoweverCut) {
    struct Picture {
        const char* name;
        int codeSize;
        std::vector<uint8_t> pels;
        LzwOptions options;
    };
    const std::vector<Picture> pictures = {
        {"noise", 8, TestIndices(60000, 256, 3), {}},
        {"noise in a full table", 8, TestIndices(60000, 256, 4), {.clearWhenFull = false}},
        {"one colour", 2, std::vector<uint8_t>(200000, 3), {}},
    };
    for (const Picture& picture : pictures) {
        const std::vector<Code> codes = LzwEncode(picture.codeSize, picture.pels, picture.options);
        const std::vector<BYTE> stream = PackCodes(codes);
        for (size_t readLimit : {size_t{1}, size_t{255}, stream.size()}) {
            for (size_t writeLimit : {size_t{1}, size_t{7}, size_t{4000}}) {
                auto lzw = NewDecoder();
                const Outcome outcome = Decode(*lzw, picture.codeSize, stream, readLimit, writeLimit);
                EXPECT_EQ(outcome.result, LZW_END) << picture.name;
                EXPECT_EQ(outcome.consumed, stream.size()) << picture.name;
                EXPECT_TRUE(outcome.pels == picture.pels)
                    << picture.name << ": input " << readLimit << " bytes, output " << writeLimit << " pels a call";
            }
        }
    }
}

TEST(LzwCore, CallsThatCannotGoOnChangeNothing) {
    const std::vector<Code> codes = {{4, 3}, {1, 3}, {6, 3}, {1, 3}, {5, 4}};
    const std::vector<BYTE> stream = PackCodes(codes);
    auto lzw = NewDecoder();
    StartLzwCodes(lzw.get(), 2);
    BYTE abLine[2] = {7, 7};
    lzw->fDropPels = FALSE;

    // No input yet.
    lzw->pbIn = lzw->pbInEnd = stream.data();
    lzw->pbOut = abLine;
    lzw->pbOutEnd = abLine + 2;
    EXPECT_EQ(DecodeLzwCodes(lzw.get()), LZW_NEED_DATA);
    EXPECT_EQ(lzw->pbIn, stream.data());
    EXPECT_EQ(lzw->pbOut, abLine);

    // The line of two fills in the middle of the string of 6 (1 1), whose
    // last pel waits. The last bit of 6 is bit 8: two bytes are taken.
    lzw->pbInEnd = stream.data() + stream.size();
    EXPECT_EQ(DecodeLzwCodes(lzw.get()), LZW_LINE_FULL);
    EXPECT_EQ(lzw->pbOut, abLine + 2);
    EXPECT_EQ(lzw->pbIn, stream.data() + 2);

    // Called again with the line still full: nothing is taken or written.
    EXPECT_EQ(DecodeLzwCodes(lzw.get()), LZW_LINE_FULL);
    EXPECT_EQ(lzw->pbIn, stream.data() + 2);
    EXPECT_EQ(lzw->pbOut, abLine + 2);

    // A new line gets the waiting pel first, then the pel of the last 1.
    abLine[0] = abLine[1] = 7;
    lzw->pbOut = abLine;
    EXPECT_EQ(DecodeLzwCodes(lzw.get()), LZW_LINE_FULL);
    EXPECT_EQ(abLine[0], 1);
    EXPECT_EQ(abLine[1], 1);

    // The ending code writes nothing.
    lzw->pbOut = abLine;
    EXPECT_EQ(DecodeLzwCodes(lzw.get()), LZW_END);
    EXPECT_EQ(lzw->pbOut, abLine);
    EXPECT_EQ(lzw->pbIn, stream.data() + 2);
}

TEST(LzwCore, DroppedPelsNeedNoRoom) {
    const std::vector<Code> codes = LzwEncode(8, TestIndices(5000, 256, 5));
    const std::vector<BYTE> stream = PackCodes(codes);
    auto lzw = NewDecoder();
    StartLzwCodes(lzw.get(), 8);
    lzw->fDropPels = TRUE;
    lzw->pbIn = stream.data();
    lzw->pbInEnd = stream.data() + stream.size();
    lzw->pbOut = lzw->pbOutEnd = nullptr;
    EXPECT_EQ(DecodeLzwCodes(lzw.get()), LZW_END);
    EXPECT_EQ(lzw->pbIn, stream.data() + stream.size());
    EXPECT_EQ(lzw->pbOut, nullptr);
}

}  // namespace
}  // namespace kelvo::test
