// The header reader on real files: the signature, the logical screen
// descriptor, the global colour map in the palette block, the reports, and the
// 4096-byte reads of the byte reader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelvo.h"
#include "platform/host/kernel.h"
#include "platform/host/window.h"
#include "support/temp_dir.h"

namespace kelvo::test {
namespace {

// Builds small GIF files byte by byte, saves them in the test's own folder and runs ProcessHeader
// over them, then checks the globals it fills, the reports it raises and the files and segments
// left open. The state under test is process-wide, so the fixture sets up the presentation space
// and clears the reports before a test and gives the file and palette block back after it. A test
// has to name its file in szGlobalFileName before calling ProcessHeader, and can look at palette
// entries only once the header was accepted. Tests that hook the platform's reads or limit them
// undo that themselves, because the fixture does not.
class HeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        hab = WinInitialize(0);
        hDC = DevOpenDC(hab, OD_MEMORY, "*", 0L, nullptr, NULLHANDLE);
        SIZEL sizl = {0, 0};
        hPS = GpiCreatePS(hab, hDC, &sizl, PU_PELS | GPIA_ASSOC);
        // Reports are kept by the platform, not by the fixture, so those of an earlier test would
        // otherwise show up in this one's comparison.
        platform::host::ClearReports();
    }
    // What an accepted header leaves for the decoder thread goes back here,
    // as the decoder gives it back at the end of the file.
    void TearDown() override {
        // A refused header or a test that cleaned up for itself can leave these at zero, hence the
        // checks. Setting them back to zero keeps the next test from releasing the same handle
        // twice.
        if (hFile != 0) DosClose(hFile);
        hFile = 0;
        if (selBitmapInfo != 0) DosFreeSeg(selBitmapInfo);
        selBitmapInfo = 0;
        GpiDestroyPS(hPS);
        DevCloseDC(hDC);
    }

    // Writes the file and names it in szGlobalFileName.
    void UseFile(const std::vector<BYTE>& bytes) {
        const std::filesystem::path path = dir_.File("PICTURE.GIF");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before ProcessHeader opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        snprintf(szGlobalFileName, sizeof szGlobalFileName, "%s", platform::host::ProgramPath(path)->c_str());
    }

    // Joins caption and text as "caption: text", in the order raised, so that one comparison
    // checks wording, order and number of reports together.
    static std::vector<std::string> ReportTexts() {
        std::vector<std::string> texts;
        for (const auto& r : platform::host::Reports()) texts.push_back(r.caption + ": " + r.text);
        return texts;
    }

    // Reads through the pointer into the palette block, so it is valid only between an accepted
    // header and the release of selBitmapInfo.
    static RGB Entry(int i) { return pGlobalColorMap[i]; }

    kelvo::test::TempDir dir_;
};

// "GIF87a", a 320 x 200 screen with the given flags and background index.
std::vector<BYTE> Header(BYTE flags, BYTE background, BYTE terminator = 0) {
    // Thirteen bytes in all: six of signature and seven of descriptor. Sizes are stored low byte
    // first, so 40 01 is 0x0140 = 320 and C8 00 is 200.
    return {'G', 'I', 'F', '8', '7', 'a', 0x40, 0x01, 0xC8, 0x00, flags, background, terminator};
}

// Gives each entry three different components, so that swapped colours show: entry 1 is red 1,
// green 101, blue 199. In a map of 256 the casts wrap, for example green 100 + 156 becomes 0.
std::vector<BYTE> WithMap(std::vector<BYTE> bytes, int entries) {
    for (int i = 0; i < entries; ++i) {
        bytes.push_back(static_cast<BYTE>(i));        // red
        bytes.push_back(static_cast<BYTE>(100 + i));  // green
        bytes.push_back(static_cast<BYTE>(200 - i));  // blue
    }
    return bytes;
}

struct FlagsCase {
    const char* name;
    BYTE flags;
    USHORT mapFollows;
    SHORT colorRes, bitsPerPixel, entries;
};

// GoogleTest finds this overload by argument type and uses it to name the case in failure messages
// instead of dumping its bytes.
void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name << " (flags " << std::hex << int(c.flags) << ")"; }

class ScreenFlagsTest : public HeaderTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(ScreenFlagsTest, DescriptorFieldsAndPaletteBlock) {
    const FlagsCase& c = GetParam();
    // The map is appended only when the flags announce one. Background index 1 picks an entry
    // whose three components differ.
    UseFile(WithMap(Header(c.flags, 1), c.mapFollows ? c.entries : 0));
    ASSERT_EQ(ProcessHeader(0), 1);
    EXPECT_EQ(sScreenWidth, 320);
    EXPECT_EQ(sScreenHeight, 200);
    EXPECT_EQ(bGlobalColorMapFollows, c.mapFollows);
    EXPECT_EQ(sBitsOfColorRes, c.colorRes);
    EXPECT_EQ(sScreenBitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(sNumberOfColorMapEntries, c.entries);
    EXPECT_EQ(sBackgroundColor, 1);
    EXPECT_TRUE(ReportTexts().empty());

    // The palette block: its colour entries start at byte 12, blue first.
    ASSERT_EQ(reinterpret_cast<PBYTE>(pGlobalColorMap), reinterpret_cast<PBYTE>(ptrBitmapInfo) + 12);
    const PBYTE block = reinterpret_cast<PBYTE>(ptrBitmapInfo);
    EXPECT_EQ(block[12 + 3 * 1 + 0], 199);  // entry 1: blue
    EXPECT_EQ(block[12 + 3 * 1 + 1], 101);  // green
    EXPECT_EQ(block[12 + 3 * 1 + 2], 1);    // red
    // The AND of the three bytes is 255 only if each of them is 255. With a full map of 256
    // entries the loop has nothing to check.
    for (int i = c.entries; i < 256; ++i) {
        ASSERT_EQ(Entry(i).bRed & Entry(i).bGreen & Entry(i).bBlue, 255) << "entry " << i << " is not white";
    }
    // Entry 1 packed with red highest: 1, 101 = 0x65 and 199 = 0xC7 give 0x0165C7, although the
    // block itself stores blue first.
    EXPECT_EQ(lBackgroundColor, 0x0165C7);
}

// The top bit says a map follows, the next three bits hold the colour resolution less one, and the
// low three the bits per pel less one. 0x91 is 1 001 0 001: a map, 2 bits of colour, 2 bits a pel
// and so 1 << 2 = 4 entries.
INSTANTIATE_TEST_SUITE_P(Flags, ScreenFlagsTest,
                         ::testing::Values(FlagsCase{"EveryFieldAtItsLargest", 0xF7, 1, 8, 8, 256},
                                           FlagsCase{"TheMapBitAlone", 0x80, 1, 1, 1, 2},
                                           FlagsCase{"TwoBitsOfColourAndTwoAPel", 0x91, 1, 2, 2, 4}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HeaderTest, BackgroundColourFromTheMap) {
    std::vector<BYTE> bytes = Header(0x80, 0);
    // Entry 0 is pure red and entry 1 pure blue, so mixing up red and blue would turn the expected
    // 0xFF0000 into 0x0000FF.
    bytes.insert(bytes.end(), {255, 0, 0, 0, 0, 255});
    UseFile(bytes);
    ASSERT_EQ(ProcessHeader(0), 1);
    EXPECT_EQ(Entry(0).bBlue, 0);
    EXPECT_EQ(Entry(0).bRed, 255);
    EXPECT_EQ(lBackgroundColor, 0xFF0000);
}

TEST_F(HeaderTest, BackgroundIndexBeyondTheMapIsWhite) {
    // The low bits of 0x83 are 3, which makes 4 bits a pel and 16 entries. Index 200 therefore
    // falls among the entries the file did not supply, which are white.
    UseFile(WithMap(Header(0x83, 200), 16));
    ASSERT_EQ(ProcessHeader(0), 1);
    EXPECT_EQ(lBackgroundColor, 0xFFFFFF);
}

TEST_F(HeaderTest, NoGlobalMapKeepsTheBackgroundIndexAndUsesTheDefaultPalette) {
    // A value no header here would produce, so finding it afterwards shows that ProcessHeader left
    // the colour alone. Flags 0x07 have the map bit clear.
    lBackgroundColor = 0x123456;
    UseFile(Header(0x07, 5));
    ASSERT_EQ(ProcessHeader(0), 1);
    EXPECT_EQ(lBackgroundColor, 0x123456);
    EXPECT_EQ(Entry(0).bRed + Entry(0).bGreen + Entry(0).bBlue, 0);
    EXPECT_EQ(Entry(1).bRed & Entry(1).bGreen & Entry(1).bBlue, 255);
    // The file stands at its first block.
    EXPECT_EQ(GetByte(0), -1);
}

struct RefusalCase {
    const char* name;
    std::vector<BYTE> bytes;
    std::vector<std::string> reports;  // %s stands for the path
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class HeaderRefusalTest : public HeaderTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HeaderRefusalTest, ReportsAndClosesTheFile) {
    const RefusalCase& c = GetParam();
    UseFile(c.bytes);
    EXPECT_EQ(ProcessHeader(0), 0);
    std::vector<std::string> expected;
    for (std::string r : c.reports) {
        // The path is known only once UseFile has run, so the table carries a placeholder that is
        // filled in here.
        if (const size_t at = r.find("%s"); at != std::string::npos) r.replace(at, 2, szGlobalFileName);
        expected.push_back(r);
    }
    EXPECT_EQ(ReportTexts(), expected);
    // A refusal has to release everything by itself, since no decoder follows to do it. Both
    // counts are taken before TearDown could hide a leftover.
    EXPECT_EQ(platform::host::OpenFileCount(), 0u);
    EXPECT_EQ(platform::host::SegmentCount(), 0u);
}

const char* const kEof = "File Error: Read Past End Of File";
const char* const kNotGif = "File Error: %s is not a valid GIF File";

// Each byte missing from the fixed part raises its own end-of-file report before the verdict. An
// empty file lacks all 6 signature bytes; "GIF8" lacks 2; a file of 8 bytes lacks 5 of the 13, the
// terminator among them, so the complaint about the terminator comes last. In the widest case 00
// 80 is 0x8000 = 32768, one more than the limit.
INSTANTIATE_TEST_SUITE_P(
    Refusals, HeaderRefusalTest,
    ::testing::Values(
        RefusalCase{"Gif89a", {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xC8, 0x00, 0x80, 0, 0}, {kNotGif}},
        RefusalCase{"LowerCaseSignature", {'g', 'i', 'f', '8', '7', 'a', 0x40, 0x01, 0xC8, 0x00, 0x80, 0, 0}, {kNotGif}},
        RefusalCase{"EmptyFile", {}, {kEof, kEof, kEof, kEof, kEof, kEof, kNotGif}},
        RefusalCase{"EndsInsideTheSignature", {'G', 'I', 'F', '8'}, {kEof, kEof, kNotGif}},
        RefusalCase{"EndsInsideTheDescriptor",
                    {'G', 'I', 'F', '8', '7', 'a', 0x40, 0x01},
                    {kEof, kEof, kEof, kEof, kEof, "GIF Initialization Error: Screen Descriptor not terminated with null"}},
        RefusalCase{"ScreenWiderThan32767",
                    {'G', 'I', 'F', '8', '7', 'a', 0x00, 0x80, 0xC8, 0x00, 0x80, 0, 0},
                    {"GIF Initialization Error: Logical Screen larger than 32767 pels"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HeaderTest, BadTerminatorKeepsTheFieldsRead) {
    // Only the terminator is wrong. The fields before it are stored by the time it is checked, so
    // they hold this file's values even though the header is refused.
    UseFile(Header(0x91, 3, 1));
    EXPECT_EQ(ProcessHeader(0), 0);
    EXPECT_EQ(ReportTexts(), (std::vector<std::string>{"GIF Initialization Error: Screen Descriptor not terminated with null"}));
    EXPECT_EQ(sScreenWidth, 320);
    EXPECT_EQ(sScreenHeight, 200);
    EXPECT_EQ(sScreenBitsPerPixel, 2);
    EXPECT_EQ(sBackgroundColor, 3);
}

// A file that cannot be opened is reported once, saying why, and refused
// before anything is read: the screen state stays as the last file left it.
struct UnopenedCase {
    const char* name;
    // Makes PICTURE.GIF such that it cannot be opened; returns a descriptor to
    // keep open while the header is read, or -1.
    int (*make)(const std::filesystem::path& path);
    const char* why;
};

void PrintTo(const UnopenedCase& c, std::ostream* os) { *os << c.name; }

class UnopenedFileTest : public HeaderTest, public ::testing::WithParamInterface<UnopenedCase> {};

TEST_P(UnopenedFileTest, IsReportedOnceSayingWhy) {
    const std::filesystem::path path = dir_.File("PICTURE.GIF");
    const int held = GetParam().make(path);
    snprintf(szGlobalFileName, sizeof szGlobalFileName, "%s", platform::host::ProgramPath(path)->c_str());
    // A marker: any header that got as far as the descriptor would overwrite it.
    sScreenWidth = 123;
    int reads = 0;
    platform::host::SetReadObserver([&](HFILE, USHORT, USHORT) { ++reads; });
    EXPECT_EQ(ProcessHeader(0), 0);
    // The observer refers to a local counter, so it must be gone before this function returns.
    platform::host::SetReadObserver(nullptr);
    // Closed only after ProcessHeader has run, because closing the descriptor would drop the lock
    // that the case depends on.
    if (held >= 0) close(held);
    EXPECT_EQ(ReportTexts(), (std::vector<std::string>{std::string("File Error: ") + szGlobalFileName +
                                                       " cannot be opened: " + GetParam().why}));
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(sScreenWidth, 123);
    EXPECT_EQ(platform::host::OpenFileCount(), 0u);
    EXPECT_EQ(platform::host::SegmentCount(), 0u);
}

// A valid header, so that only the open can refuse it.
int SaveValidHeader(const std::filesystem::path& path) {
    const std::vector<BYTE> bytes = Header(0x00, 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // Nothing needs to stay open for this file, which is what -1 tells the caller.
    return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Opens, UnopenedFileTest,
    ::testing::Values(UnopenedCase{"NoSuchFile", [](const std::filesystem::path&) { return -1; }, "no such file"},
                      // Another program holds it open with a lock of its own.
                      UnopenedCase{"HeldByAnotherProgram",
                                   [](const std::filesystem::path& path) {
                                       SaveValidHeader(path);
                                       const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                                       // A flock lock belongs to the open file description, so it
                                       // conflicts with a lock asked for through another open even
                                       // within one process. LOCK_NB makes a failure show at once
                                       // instead of waiting.
                                       EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
                                       return fd;
                                   },
                                   "in use by another program"},
                      UnopenedCase{"AFolder",
                                   [](const std::filesystem::path& path) {
                                       std::filesystem::create_directory(path);
                                       return -1;
                                   },
                                   "access denied"},
                      UnopenedCase{"APipe",
                                   [](const std::filesystem::path& path) {
                                       // An ordinary blocking open of a pipe for reading waits for
                                       // a writer, and none ever comes here, so the refusal must
                                       // not depend on one.
                                       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                                       return -1;
                                   },
                                   "not a plain file"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HeaderTest, FileEndingInsideTheColourMapIsAcceptedWithWhiteMissingBytes) {
    std::vector<BYTE> bytes = Header(0x81, 0);  // 4 entries, 12 bytes
    // Five of the 12 map bytes are present, so 7 are missing and 7 reports are expected. The data
    // stop after the green of entry 1: its red and green are 40 and 50, its blue is 255.
    bytes.insert(bytes.end(), {10, 20, 30, 40, 50});
    UseFile(bytes);
    EXPECT_EQ(ProcessHeader(0), 1);
    EXPECT_EQ(ReportTexts(), std::vector<std::string>(7, kEof));
    EXPECT_EQ(Entry(1).bRed, 40);
    EXPECT_EQ(Entry(1).bGreen, 50);
    EXPECT_EQ(Entry(1).bBlue, 255);
    EXPECT_EQ(Entry(3).bRed & Entry(3).bGreen & Entry(3).bBlue, 255);
}

TEST_F(HeaderTest, BytesPastTheBufferComeFromASecondRead) {
    std::vector<BYTE> bytes = Header(0x00, 0);
    // 4107 bytes in total, so a first read of 4096 leaves 11 for the second.
    bytes.resize(4097 + 10, 0x5A);
    bytes[4095] = 0x11;  // bytes 4096 and 4097, counting from 1
    bytes[4096] = 0x22;
    UseFile(bytes);
    std::vector<USHORT> delivered;
    platform::host::SetReadObserver([&](HFILE, USHORT, USHORT count) { delivered.push_back(count); });
    ASSERT_EQ(ProcessHeader(0), 1);
    EXPECT_EQ(delivered, (std::vector<USHORT>{4096}));
    // The header took the bytes at offsets 0 to 12, and this takes 13 to 4094. The next call gets
    // offset 4095, the last one in the buffer, without a read; the one after it has to fetch the
    // rest.
    for (int i = 13; i < 4095; ++i) GetByte(0);
    EXPECT_EQ(GetByte(0), 0x11);
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(GetByte(0), 0x22);
    EXPECT_EQ(delivered, (std::vector<USHORT>{4096, 11}));
    platform::host::SetReadObserver(nullptr);
}

// GetBytes hands over a run as GetByte does byte by byte: the same bytes, the
// same reads, and at the end of the file one report and the count delivered.
TEST_F(HeaderTest, RunsOfBytesComeAsGetByteDeliversThem) {
    std::vector<BYTE> bytes = Header(0x00, 0);
    // Since 7 is odd, 256 successive values all differ, so a byte lost or delivered twice shifts
    // the sequence visibly.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<BYTE>(i * 7 + 3));
    UseFile(bytes);
    // The first five runs take 4652 of the 5000 bytes, which leaves 348 for the last request of
    // 4096. The empty run must deliver nothing.
    const SHORT runs[] = {0, 1, 255, 300, 4096, 4096};
    for (const USHORT readLimit : {USHORT{13}, USHORT{0}}) {
        struct Way {
            std::vector<BYTE> bytes;
            std::vector<USHORT> reads;
            std::vector<SHORT> counts;
            size_t reports = 0;
        } byByte, byRun;
        // Both ways start from a freshly opened file and an empty report record, so that their
        // reads and reports can be compared one to one.
        for (Way* way : {&byByte, &byRun}) {
            platform::host::SetReadLimit(readLimit);
            platform::host::SetReadObserver([way](HFILE, USHORT, USHORT count) { way->reads.push_back(count); });
            platform::host::ClearReports();
            ASSERT_EQ(ProcessHeader(0), 1);
            for (const SHORT cRun : runs) {
                std::vector<BYTE> run(static_cast<size_t>(cRun));
                SHORT cDone = 0;
                if (way == &byRun) {
                    cDone = GetBytes(0, run.data(), cRun);
                } else {
                    // A SHORT keeps the end mark -1 apart from a data byte 0xFF. The count is
                    // tested first, so an empty run never calls GetByte, and the loop stops at the
                    // first -1, which gives a single report.
                    for (SHORT sByte; cDone < cRun && (sByte = GetByte(0)) != -1; ++cDone) run[cDone] = (BYTE)sByte;
                }
                way->counts.push_back(cDone);
                // Only the delivered part is kept; the rest of a short run is still the vector's
                // zero fill.
                way->bytes.insert(way->bytes.end(), run.begin(), run.begin() + cDone);
            }
            way->reports = platform::host::Reports().size();
            // The next ProcessHeader opens the file anew and makes another palette block, so this
            // one's are released first. The zeros tell TearDown that nothing is left to free.
            DosClose(hFile);
            hFile = 0;
            DosFreeSeg(selBitmapInfo);
            selBitmapInfo = 0;
        }
        platform::host::SetReadObserver(nullptr);
        platform::host::SetReadLimit(0);
        // Compared with the file itself as well as with the other way, so an error common to both
        // would still show.
        EXPECT_EQ(byRun.bytes, std::vector<BYTE>(bytes.begin() + 13, bytes.end()));
        EXPECT_EQ(byRun.bytes, byByte.bytes);
        EXPECT_EQ(byRun.reads, byByte.reads);
        EXPECT_EQ(byRun.counts, (std::vector<SHORT>{0, 1, 255, 300, 4096, 348}));
        EXPECT_EQ(byRun.counts, byByte.counts);
        EXPECT_EQ(byRun.reports, 1u) << "the end of the file, once";
        EXPECT_EQ(byRun.reports, byByte.reports);
    }
}

}  // namespace
}  // namespace kelvo::test
