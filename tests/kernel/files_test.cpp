// DosOpen, DosRead and DosClose: what opens, how reads deliver, sharing, and
// handle validation.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "kernel_fixture.h"
#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace kelvo::test {
namespace {

// Opens, reads and closes real files in a scratch tree, and watches the same calls from the host
// side through a read observer, a read limit and a count of open files. Unless a test is about
// modes, it opens with this one, which reads only and shuts out other opens of the same file.
// Since such a file stays shut until its handle is closed, each test closes what it opened, and
// the teardown checks that the count is back to zero.
constexpr USHORT kProgramMode = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE;

// The action DosOpen reports is dropped here; a test that needs it calls DosOpen itself. The
// handle is passed straight through, so callers can check what a refused open leaves in it.
USHORT Open(const std::string& name, HFILE& handle, USHORT mode = kProgramMode, USHORT flags = FILE_OPEN) {
    USHORT action = 0;
    return DosOpen(name.c_str(), &handle, &action, 0, FILE_NORMAL, flags, mode, 0);
}

// The product alone would repeat every 256 bytes, and so would look the same in each 4096-byte
// buffer. The quotient shifts it: byte 0 is 0, but byte 4096 is 0 + 4096 / 251 = 16, so a block
// delivered twice or out of place does not compare equal.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class Files : public KernelTree {
protected:
    // The observer and the limit outlast a test unless they are reset, and an observer may hold
    // references to locals of a test that has ended. The count is an EXPECT, so the base teardown
    // still restores the directory when it fails.
    void TearDown() override {
        platform::host::SetReadObserver(nullptr);
        platform::host::SetReadLimit(0);
        EXPECT_EQ(platform::host::OpenFileCount(), 0u) << "a test left a file open";
        KernelTree::TearDown();
    }
};

TEST_F(Files, ReadsDeliverUpToTheCountThenZeroAtTheEnd) {
    const std::string content = Pattern(10000);
    MakeFile("CAT.GIF", content);
    struct Call {
        HFILE file;
        USHORT asked;
        USHORT delivered;
    };
    std::vector<Call> calls;
    platform::host::SetReadObserver([&](HFILE f, USHORT asked, USHORT delivered) {
        calls.push_back({f, asked, delivered});
    });

    HFILE handle = 0;
    USHORT action = 0;
    ASSERT_EQ(DosOpen(PathUnderC("CAT.GIF").c_str(), &handle, &action, 0, FILE_NORMAL, FILE_OPEN, kProgramMode, 0), NO_ERROR);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(action, FILE_EXISTED);
    EXPECT_EQ(platform::host::OpenFileCount(), 1u);

    std::string got;
    std::vector<USHORT> counts;
    char buffer[4096];
    for (;;) {
        // A start value that no read of this buffer can deliver shows up in the counts if a call
        // leaves it alone.
        USHORT actual = 0xBEEF;
        ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, &actual), NO_ERROR);
        counts.push_back(actual);
        // The end is a successful read of zero bytes, not an error. A short count is no end mark:
        // 10000 bytes come as 4096, 4096 and 1808.
        if (actual == 0) break;
        got.append(buffer, actual);
    }
    EXPECT_EQ(counts, (std::vector<USHORT>{4096, 4096, 1808, 0}));
    EXPECT_EQ(got, content);

    // The observer is told of the empty read at the end too, which makes four calls.
    ASSERT_EQ(calls.size(), 4u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].file, handle);
        EXPECT_EQ(calls[i].asked, 4096);
        EXPECT_EQ(calls[i].delivered, counts[i]);
    }
    EXPECT_EQ(DosClose(handle), NO_ERROR);
}


TEST_F(Files, ReadsCutShortByTheHostDeliverEveryByteInTurn) {
    const std::string content = Pattern(2000);
    MakeFile("CAT.GIF", content);
    // A read cut short by the limit is not topped up within the call: 2000 bytes arrive as 787,
    // 787 and 426. Callers have to go on until they get zero.
    platform::host::SetReadLimit(787);
    HFILE handle = 0;
    ASSERT_EQ(Open(PathUnderC("CAT.GIF"), handle), NO_ERROR);
    std::string got;
    std::vector<USHORT> counts;
    char buffer[4096];
    // The 1 only lets the loop start; DosRead sets the value from then on.
    for (USHORT actual = 1; actual != 0;) {
        ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, &actual), NO_ERROR);
        counts.push_back(actual);
        got.append(buffer, actual);
    }
    EXPECT_EQ(counts, (std::vector<USHORT>{787, 787, 426, 0}));
    EXPECT_EQ(got, content);
    EXPECT_EQ(DosClose(handle), NO_ERROR);
}

TEST_F(Files, SmallReadsKeepTheirPlace) {
    MakeFile("A", "GIF87a\x40\x01");
    HFILE handle = 0;
    ASSERT_EQ(Open(PathUnderC("A"), handle), NO_ERROR);
    char buffer[6] = {};
    USHORT actual = 0;
    ASSERT_EQ(DosRead(handle, buffer, 6, &actual), NO_ERROR);
    EXPECT_EQ(std::string(buffer, actual), "GIF87a");
    ASSERT_EQ(DosRead(handle, buffer, 6, &actual), NO_ERROR);
    // Two of the eight bytes were left. The buffer still holds old bytes behind them, so only the
    // count tells what is new.
    EXPECT_EQ(std::string(buffer, actual), "\x40\x01");
    ASSERT_EQ(DosRead(handle, buffer, 0, &actual), NO_ERROR);
    EXPECT_EQ(actual, 0);
    DosClose(handle);
}

TEST_F(Files, DenyReadWriteRefusesASecondOpenUntilClosed) {
    MakeFile("CAT.GIF", "x");
    // The first open's mode decides: even a second open that would share is refused. Opening again
    // in the same mode after the close shows that sharing was the only obstacle.
    for (USHORT secondMode : {kProgramMode, USHORT{OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE}}) {
        SCOPED_TRACE(secondMode);
        HFILE first = 0;
        HFILE second = 0;
        ASSERT_EQ(Open(PathUnderC("CAT.GIF"), first), NO_ERROR);
        EXPECT_EQ(Open(PathUnderC("CAT.GIF"), second, secondMode), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(second, 0);
        EXPECT_EQ(platform::host::OpenFileCount(), 1u);
        ASSERT_EQ(DosClose(first), NO_ERROR);
        ASSERT_EQ(Open(PathUnderC("CAT.GIF"), second, secondMode), NO_ERROR);
        ASSERT_EQ(DosClose(second), NO_ERROR);
    }
}

TEST_F(Files, DenyNoneOpensShareButExcludeDenyReadWrite) {
    MakeFile("CAT.GIF", "x");
    const USHORT shared = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE;
    HFILE a = 0;
    HFILE b = 0;
    HFILE c = 0;
    ASSERT_EQ(Open(PathUnderC("CAT.GIF"), a, shared), NO_ERROR);
    ASSERT_EQ(Open(PathUnderC("CAT.GIF"), b, shared), NO_ERROR);
    // Here the newcomer's own mode clashes with the two opens already there. It gets no handle, so
    // only the first two are closed.
    EXPECT_EQ(Open(PathUnderC("CAT.GIF"), c), ERROR_SHARING_VIOLATION);
    DosClose(a);
    DosClose(b);
}

// Each refusal must come back at once: a FIFO without a writer would block a
// plain open for ever, and the test would time out.
TEST_F(Files, OnlyRegularFilesOpenAndNothingBlocks) {
    MakeDir("GIFS");
    MakeFifo("PIPE.GIF");
    // The link is judged by what it leads to, so it is refused like the FIFO itself.
    MakeLink("PIPE.GIF", "LINK.GIF");
    // A folder has a code of its own, apart from other things that are not regular files. A
    // missing folder on the way gives the same code as a missing file.
    const std::vector<std::tuple<std::string, USHORT>> cases = {
        {PathUnderC("PIPE.GIF"), ERROR_NOT_REGULAR_FILE},
        {PathUnderC("LINK.GIF"), ERROR_NOT_REGULAR_FILE},
        {"C:\\dev\\null", ERROR_NOT_REGULAR_FILE},
        {PathUnderC("GIFS"), ERROR_ACCESS_DENIED},
        {PathUnderC("MISSING.GIF"), ERROR_FILE_NOT_FOUND},
        {PathUnderC("MISSING\\CAT.GIF"), ERROR_FILE_NOT_FOUND},
        {"D:\\CAT.GIF", ERROR_INVALID_DRIVE},
        {"", ERROR_INVALID_NAME},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // A refused open must clear the handle, which a start value of 0 would not show.
        HFILE handle = 0xABCD;
        EXPECT_EQ(Open(name, handle), expected);
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(platform::host::OpenFileCount(), 0u);
    }
}

TEST_F(Files, NamesMapThroughDriveCAndTheCurrentDirectory) {
    MakeDir("GIFS");
    MakeFile("GIFS/CAT.GIF", "cat");
    MakeFile("GIFS/\xC3\xA9t\xC3\xA9.gif", "ete");
    // Set through the host, so that relative names are tested without relying on DosChDir.
    std::filesystem::current_path(Host(""));

    std::string lowerDrive = PathUnderC("GIFS\\CAT.GIF");
    // The drive letter may be in either case, but file names may not: "GIFS\cat.gif" below is not
    // found.
    lowerDrive[0] = 'c';
    const std::vector<std::tuple<std::string, USHORT>> cases = {
        {PathUnderC("GIFS\\CAT.GIF"), NO_ERROR},
        {lowerDrive, NO_ERROR},
        {PathUnderC("GIFS/CAT.GIF"), NO_ERROR},
        {"GIFS\\CAT.GIF", NO_ERROR},
        {"C:GIFS\\CAT.GIF", ERROR_FILE_NOT_FOUND},  // the folder "C:GIFS", which is not there
        {PathUnderC("GIFS").substr(2) + "\\CAT.GIF", NO_ERROR},
        {"GIFS\\\xC3\xA9t\xC3\xA9.gif", NO_ERROR},
        {"GIFS\\cat.gif", ERROR_FILE_NOT_FOUND},
        {"E:\\GIFS\\CAT.GIF", ERROR_INVALID_DRIVE},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        HFILE handle = 0;
        EXPECT_EQ(Open(name, handle), expected);
        if (handle != 0) {
            EXPECT_EQ(DosClose(handle), NO_ERROR);
        }
    }
}

TEST_F(Files, OnlyOpeningAnExistingFileReadOnlyIsAccepted) {
    MakeFile("CAT.GIF", "x");
    // The file exists, so a refusal can only come from the flags or the mode, and each row departs
    // from the accepted pair in one of the two.
    const std::vector<std::tuple<USHORT, USHORT>> cases = {
        {FILE_OPEN | 0x0010, kProgramMode},  // create if missing
        {0x0002, kProgramMode},              // replace
        {0, kProgramMode},
        {FILE_OPEN, 0x0012},                 // read-write access
        {FILE_OPEN, 0x0011},                 // write access
        {FILE_OPEN, 0x0000},                 // no sharing mode
        {FILE_OPEN, 0x0090},                 // unknown bit
    };
    for (const auto& [flags, mode] : cases) {
        SCOPED_TRACE(testing::Message() << flags << " " << mode);
        HFILE handle = 0;
        EXPECT_EQ(Open(PathUnderC("CAT.GIF"), handle, mode, flags), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(platform::host::OpenFileCount(), 0u);
}

TEST_F(Files, StaleAndUnknownHandlesFailCleanly) {
    MakeFile("CAT.GIF", "abc");
    HFILE handle = 0;
    ASSERT_EQ(Open(PathUnderC("CAT.GIF"), handle), NO_ERROR);
    char buffer[4];
    USHORT actual = 0;
    // The handle is still open here, so the null pointers alone cause these refusals.
    EXPECT_EQ(DosRead(handle, buffer, 4, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosRead(handle, nullptr, 4, &actual), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(DosClose(handle), NO_ERROR);

    // A failed read must set the count to 0, or a caller looking only at the count would take 99
    // bytes as read.
    actual = 99;
    EXPECT_EQ(DosRead(handle, buffer, 4, &actual), ERROR_INVALID_HANDLE);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(DosClose(handle), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosClose(0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosRead(0, buffer, 4, &actual), ERROR_INVALID_HANDLE);

    // The next open gets a new handle, so the stale one stays stale.
    HFILE next = 0;
    ASSERT_EQ(Open(PathUnderC("CAT.GIF"), next), NO_ERROR);
    EXPECT_NE(next, handle);
    EXPECT_EQ(DosRead(handle, buffer, 4, &actual), ERROR_INVALID_HANDLE);
    DosClose(next);
}

}  // namespace
}  // namespace kelvo::test
