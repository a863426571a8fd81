// Drives and the current directory: drive C: only, the directory text as the
// program reads it, and changes of directory for the whole process.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kernel_fixture.h"
#include "support/ordinary_user.h"
#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace kelvo::test {
namespace {

// Checks the drive and directory calls against a scratch tree on the host's own file system. The
// tests move the process with DosChDir, then read the result back as text through CurrentDirText
// and, in places, as a host path from std::filesystem. Drive 0 in a query means the current drive.
// The fixture puts the old current directory back after each test, so a test may end anywhere; the
// mapping of C: is not covered by that, and the test that changes it sets it back itself.
std::string CurrentDirText(USHORT drive = 0) {
    char buffer[1024];
    USHORT length = sizeof buffer;
    EXPECT_EQ(DosQCurDir(drive, buffer, &length), NO_ERROR);
    return buffer;
}

using Drives = KernelTree;

TEST_F(Drives, OnlyDriveCExists) {
    USHORT drive = 0;
    ULONG map = 0;
    ASSERT_EQ(DosQCurDisk(&drive, &map), NO_ERROR);
    EXPECT_EQ(drive, 3);
    // Drives count from 1, so C: is 3, while the map gives drive 1 bit 0: 1 << (3 - 1) = 4.
    EXPECT_EQ(map, 0x4u);

    EXPECT_EQ(DosSelectDisk(3), NO_ERROR);
    for (USHORT other : {0, 1, 2, 4, 26, 27, 0xFFFF}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(DosSelectDisk(other), ERROR_INVALID_DRIVE);
        char buffer[8] = "x";
        USHORT length = sizeof buffer;
        // DosQCurDir takes 0 as the current drive, so only the selection above refuses it.
        if (other != 0) {
            EXPECT_EQ(DosQCurDir(other, buffer, &length), ERROR_INVALID_DRIVE);
        }
    }
    for (const char* name : {"A:\\", "D:\\", "d:", "Z:\\tmp", "1:\\"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DosChDir(name, 0), ERROR_INVALID_DRIVE);
        USHORT attributes = 0;
        EXPECT_EQ(DosQFileMode(name, &attributes, 0), ERROR_INVALID_DRIVE);
    }
}

TEST_F(Drives, ChangeDirectoryRoundTrip) {
    MakeDir("GIFS/OLD");
    ASSERT_EQ(DosChDir(PathUnderC("GIFS").c_str(), 0), NO_ERROR);
    EXPECT_EQ(std::filesystem::current_path(), Host("GIFS"));
    EXPECT_EQ(CurrentDirText(), DirText("GIFS"));
    EXPECT_EQ(CurrentDirText(3), DirText("GIFS"));
    EXPECT_NE(CurrentDirText().find('\\'), std::string::npos);
    EXPECT_EQ(CurrentDirText().find('/'), std::string::npos);

    ASSERT_EQ(DosChDir("OLD", 0), NO_ERROR);
    EXPECT_EQ(CurrentDirText(), DirText("GIFS\\OLD"));
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);
    EXPECT_EQ(CurrentDirText(), DirText());

    // A refused change leaves the directory where it was.
    MakeFile("CAT.GIF");
    EXPECT_EQ(DosChDir("MISSING", 0), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosChDir("CAT.GIF", 0), ERROR_PATH_NOT_FOUND);
    // An empty name is refused as a name, not looked up as a path.
    EXPECT_EQ(DosChDir("", 0), ERROR_INVALID_NAME);
    EXPECT_EQ(CurrentDirText(), DirText());
}

TEST_F(Drives, RootIsEmptyAndDotDotStaysThere) {
    ASSERT_EQ(DosChDir("c:\\", 0), NO_ERROR);
    EXPECT_EQ(CurrentDirText(), "");
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);
    EXPECT_EQ(CurrentDirText(), "");
    // By default C: stands for the host's root, so both meet at "/".
    EXPECT_EQ(std::filesystem::current_path(), "/");
}

TEST_F(Drives, DirectoryTextThatDoesNotFitOverflowsWithinTheBuffer) {
    ASSERT_EQ(DosChDir(PathUnderC().c_str(), 0), NO_ERROR);
    const std::string text = DirText();
    // One more than the text, for the terminating zero.
    const USHORT needed = static_cast<USHORT>(text.size() + 1);

    for (USHORT given : {USHORT(needed - 1), USHORT(1)}) {
        SCOPED_TRACE(given);
        char buffer[1024];
        // The fill makes a byte written beyond the given length visible.
        std::memset(buffer, '#', sizeof buffer);
        USHORT length = given;
        EXPECT_EQ(DosQCurDir(0, buffer, &length), ERROR_BUFFER_OVERFLOW);
        // The length goes in as the room offered and comes back as the room needed.
        EXPECT_EQ(length, needed);
        EXPECT_EQ(buffer[0], '\0');
        for (std::size_t i = given; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    }

    // With no room at all, not even the terminating zero may be written.
    char untouched = '#';
    USHORT length = 0;
    EXPECT_EQ(DosQCurDir(0, &untouched, &length), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(length, needed);
    EXPECT_EQ(untouched, '#');

    char exact[1024];
    length = needed;
    ASSERT_EQ(DosQCurDir(0, exact, &length), NO_ERROR);
    EXPECT_EQ(exact, text);
}

}  // namespace

TEST_F(Drives, DriveCCanStandForAFolderOfItsOwn) {
    MakeDir("PICTURES/GIF");
    platform::host::MapDriveC(Host("").string());
    ASSERT_EQ(DosChDir("C:\\PICTURES\\GIF", 0), NO_ERROR);
    EXPECT_EQ(CurrentDirText(), "PICTURES\\GIF");
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);
    EXPECT_EQ(CurrentDirText(), "");
    // Its root is the top: ".." stays there and is not listed.
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);
    // The parent path is used because Host("") ends in a slash and would not compare equal.
    EXPECT_EQ(std::filesystem::current_path(), Host("PICTURES").parent_path());
    FILEFINDBUF found;
    HDIR hdir = HDIR_CREATE;
    USHORT count = 1;
    ASSERT_EQ(DosFindFirst("C:\\*", &hdir, FILE_DIRECTORY, &found, sizeof found, &count, 0), NO_ERROR);
    EXPECT_STREQ(found.achName, "PICTURES");
    EXPECT_EQ(DosFindNext(hdir, &found, sizeof found, &count), ERROR_NO_MORE_FILES);
    DosFindClose(hdir);
    platform::host::MapDriveC("/");
}

// Every directory that can become current can be named by DosQCurDir in 255
// bytes and searched: a change to any other is refused before it is made.
TEST_F(Drives, ADirectoryThatCouldNotBeNamedOrSearchedIsNotEntered) {
    // A folder's text is base plus its name: with base 30, 225 letters make exactly 255 and 226
    // make one too many.
    const std::size_t base = DirText().size() + 1;  // and a backslash
    ASSERT_LT(base, 200u);
    const std::string fits(255 - base, 'F'), over(256 - base, 'O');
    MakeDir(fits);
    MakeDir(over + "/INSIDE");
    MakeDir("LOCKED");
    MakeDir("OPEN");
    ASSERT_EQ(DosChDir(PathUnderC().c_str(), 0), NO_ERROR);
    ASSERT_EQ(DosChDir(fits.c_str(), 0), NO_ERROR);
    EXPECT_EQ(CurrentDirText().size(), 255u);
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);
    // The length of the resulting directory decides, not that of the argument: the first name is
    // short in itself.
    for (const std::string& name : {over, PathUnderC(over), PathUnderC(over + "/INSIDE")}) {
        EXPECT_EQ(DosChDir(name.c_str(), 0), ERROR_FILENAME_EXCED_RANGE) << name;
        EXPECT_EQ(CurrentDirText(), DirText());
    }

    // Mode 0311 lets the owner enter but not list, so the host alone would allow the change.
    ASSERT_EQ(::chmod(Host("LOCKED").c_str(), 0311), 0);
    // Permission bits do not hold root back, so the refusal can only be seen as an ordinary user.
    kelvo::test::OrdinaryUser user(Host(""));
    ASSERT_TRUE(user.acting()) << "cannot act as an ordinary user";
    EXPECT_EQ(DosChDir("LOCKED", 0), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CurrentDirText(), DirText());
    EXPECT_EQ(DosChDir("OPEN", 0), NO_ERROR);
}

}  // namespace kelvo::test
