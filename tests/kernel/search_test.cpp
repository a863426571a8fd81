// Directory search and attribute queries: which entries come back, in what
// order, how many per call, and how search handles are accounted for.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel_fixture.h"
#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace kelvo::test {
namespace {

// Searches a folder with a fixed set of entries, which the fixture builds afresh for each test,
// and compares what comes back with whole expected lists. FindAll runs a search to its end and
// turns each buffer into one of these records, whose equality and printer let a listing be checked
// in a single assertion. The lists are in byte order, so ".." comes first and upper case goes
// before lower. A new entry in the fixture therefore changes many of them. Searches hold handles,
// and the teardown fails a test that leaves one open.
struct Found {
    std::string name;
    USHORT attributes;
    ULONG size;
    bool operator==(const Found&) const = default;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the type;
// without it a failed comparison would print raw bytes.
void PrintTo(const Found& f, std::ostream* os) { *os << f.name << "/" << f.attributes << "/" << f.size; }

// Walks a whole search the way the program does: one entry per call, the
// count of the first call asked for again, then DosFindClose.
std::vector<Found> FindAll(const std::string& pattern, USHORT attributes) {
    std::vector<Found> found;
    FILEFINDBUF buffer;
    HDIR hdir = HDIR_CREATE;
    // More than the buffer can hold. The count goes in as a request and comes back as the number
    // delivered, so 500 becomes 1, and the calls after the first ask for 1.
    USHORT count = 500;
    USHORT rc = DosFindFirst(pattern.c_str(), &hdir, attributes, &buffer, sizeof buffer, &count, 0);
    while (rc == NO_ERROR) {
        EXPECT_EQ(count, 1);
        // The length leaves out the terminating zero.
        EXPECT_EQ(buffer.cchName, std::strlen(buffer.achName));
        found.push_back({buffer.achName, buffer.attrFile, buffer.cbFile});
        rc = DosFindNext(hdir, &buffer, sizeof buffer, &count);
    }
    // The loop stops on any code, so this check tells a proper end from a failure. A search that
    // matches nothing ends here at once, with the same code from the first call.
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    EXPECT_EQ(count, 0);
    // The result is not checked, because a search that found nothing has no handle to close.
    DosFindClose(hdir);
    return found;
}

// For tests that are about which entries come back and in what order, not their attributes or
// sizes.
std::vector<std::string> Names(const std::vector<Found>& found) {
    std::vector<std::string> names;
    for (const Found& f : found) names.push_back(f.name);
    return names;
}

// The entries are chosen to be told apart: names in both cases, names with a leading dot, empty
// and filled files, folders, a FIFO, and links to a file, to a folder and to nothing.
class Search : public KernelTree {
protected:
    void SetUp() override {
        // Comes first because it notes the current directory that the teardown goes back to.
        KernelTree::SetUp();
        MakeFile("CAT.GIF", "12345");
        MakeFile("dog.gif", "1");
        MakeFile("notes.txt");
        MakeFile(".hidden.gif");
        MakeDir("PICTURES.OLD");
        MakeDir("sub");
        MakeDir(".config");
        MakeFifo("pipe.gif");
        // Link targets are relative to the link's own folder, so they stay inside the scratch
        // tree.
        MakeLink("CAT.GIF", "link.gif");
        MakeLink("missing", "dangling.gif");
        MakeLink("sub", "dirlink");
    }
    // The count is an EXPECT, so the base teardown still runs and removes no chance of restoring
    // the directory.
    void TearDown() override {
        EXPECT_EQ(platform::host::OpenSearchCount(), 0u) << "a test left a search open";
        KernelTree::TearDown();
    }
};

TEST_F(Search, PlainFilesMatchCaseInsensitively) {
    // Four kinds of match are at work here: the hidden file, the FIFO and the dangling link fit
    // the pattern too but are left out, while the good link is listed with its target's 5 bytes.
    const std::vector<Found> expected = {
        {"CAT.GIF", FILE_NORMAL, 5}, {"dog.gif", FILE_NORMAL, 1}, {"link.gif", FILE_NORMAL, 5}};
    EXPECT_EQ(FindAll(PathUnderC("*.GIF"), FILE_NORMAL), expected);
    EXPECT_EQ(FindAll(PathUnderC("*.gif"), FILE_NORMAL), expected);
}

TEST_F(Search, DirectoryAttributeAddsDirectoriesButNoDotEntries) {
    // The attribute adds folders to the plain files and does not select them alone. ".." is
    // listed, but "." and the names with a leading dot are not. A link to a folder counts as a
    // folder.
    const std::vector<Found> expected = {
        {"..", FILE_DIRECTORY, 0},         {"CAT.GIF", FILE_NORMAL, 5}, {"PICTURES.OLD", FILE_DIRECTORY, 0},
        {"dirlink", FILE_DIRECTORY, 0},    {"dog.gif", FILE_NORMAL, 1}, {"link.gif", FILE_NORMAL, 5},
        {"notes.txt", FILE_NORMAL, 0},     {"sub", FILE_DIRECTORY, 0},
    };
    EXPECT_EQ(FindAll(PathUnderC("*"), FILE_DIRECTORY), expected);
    EXPECT_EQ(Names(FindAll(PathUnderC("*"), FILE_NORMAL)),
              (std::vector<std::string>{"CAT.GIF", "dog.gif", "link.gif", "notes.txt"}));
}

TEST_F(Search, WildcardsAgainstTheLastComponent) {
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // A dot is matched like any other character: "*.*.*" needs two of them, which only ".." has,
    // with each star standing for nothing. A question mark takes exactly one character, so
    // "?CAT.GIF" finds nothing, and a pattern must cover the whole name, so "CAT.GI" does not find
    // CAT.GIF.
    const Case cases[] = {
        {"*", {"..", "CAT.GIF", "PICTURES.OLD", "dirlink", "dog.gif", "link.gif", "notes.txt", "sub"}},
        {"*.OLD", {"PICTURES.OLD"}},
        {"*S.*", {"PICTURES.OLD", "notes.txt"}},
        {"?at.gif", {"CAT.GIF"}},
        {"???.GIF", {"CAT.GIF", "dog.gif"}},
        {"c*t*", {"CAT.GIF"}},
        {"cat.gif", {"CAT.GIF"}},
        {"CAT.GI", {}},
        {"?CAT.GIF", {}},
        {"*.*.*", {".."}},
        {"..", {".."}},
        {".", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Names(FindAll(PathUnderC(c.pattern), FILE_DIRECTORY)), c.names);
    }
}

TEST_F(Search, PatternWithoutDirectoryIsTakenInTheCurrentDirectory) {
    std::filesystem::current_path(Host("sub"));
    MakeFile("sub/BIRD.GIF");
    EXPECT_EQ(Names(FindAll("*.GIF", FILE_NORMAL)), (std::vector<std::string>{"BIRD.GIF"}));
    // Only the last component is a pattern; the ".." before it is followed as a folder.
    EXPECT_EQ(Names(FindAll("..\\*.GIF", FILE_NORMAL)),
              (std::vector<std::string>{"CAT.GIF", "dog.gif", "link.gif"}));
    // A leading backslash without a drive also means the root of C:, so both searches start with
    // the same entry.
    EXPECT_EQ(Names(FindAll("C:\\*", FILE_DIRECTORY)).front(), Names(FindAll("\\*", FILE_DIRECTORY)).front());
    // "C:" with no backslash after it is the start of a name.
    EXPECT_TRUE(FindAll("C:*", FILE_DIRECTORY).empty());
}

TEST_F(Search, RootHasNeitherDotNorDotDot) {
    for (const Found& f : FindAll("C:\\*", FILE_DIRECTORY)) {
        EXPECT_NE(f.name, ".");
        EXPECT_NE(f.name, "..");
        EXPECT_NE(f.name.front(), '.');
    }
    // Asking for ".." by name does not bring it back at the root either, though it does in a
    // folder below.
    EXPECT_TRUE(FindAll("C:\\..", FILE_DIRECTORY).empty());
    // A tree just below the root still has its "..".
    EXPECT_EQ(Names(FindAll(PathUnderC("sub\\*"), FILE_DIRECTORY)), (std::vector<std::string>{".."}));
}

TEST_F(Search, LongNamesComeBackWhole) {
    // 251 letters and 4 for the ending make 255 bytes, the longest name common host file systems
    // take.
    const std::string longName = std::string(251, 'n') + ".GIF";
    MakeFile(longName, "abc");
    const std::vector<Found> found = FindAll(PathUnderC("n*.GIF"), FILE_NORMAL);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, longName);

    FILEFINDBUF buffer;
    HDIR hdir = HDIR_CREATE;
    USHORT count = 1;
    // The pattern also fits notes.txt, but "nn" sorts before "no", so the long name is the one
    // entry delivered.
    ASSERT_EQ(DosFindFirst(PathUnderC("n*").c_str(), &hdir, FILE_NORMAL, &buffer, sizeof buffer, &count, 0), NO_ERROR);
    EXPECT_EQ(buffer.cchName, 255);
    // The zero comes after all 255 bytes of the name, so the field needs at least 256.
    EXPECT_EQ(buffer.achName[255], '\0');
    DosFindClose(hdir);
}

TEST_F(Search, CountIsHonouredAsFarAsTheBufferHolds) {
    FILEFINDBUF buffers[3];
    struct Case {
        USHORT asked;
        USHORT bufferBytes;
        USHORT expected;
    };
    // Records have a fixed size, so the number delivered is the smaller of the count asked for and
    // the whole records that fit: one byte less than three records holds two.
    const Case cases[] = {
        {500, sizeof(FILEFINDBUF), 1},
        {500, 3 * sizeof(FILEFINDBUF), 3},
        {500, 3 * sizeof(FILEFINDBUF) - 1, 2},
        {2, 3 * sizeof(FILEFINDBUF), 2},
        {1, 3 * sizeof(FILEFINDBUF), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " " << c.bufferBytes);
        HDIR hdir = HDIR_CREATE;
        USHORT count = c.asked;
        ASSERT_EQ(DosFindFirst(PathUnderC("*").c_str(), &hdir, FILE_DIRECTORY, buffers, c.bufferBytes, &count, 0), NO_ERROR);
        EXPECT_EQ(count, c.expected);
        EXPECT_STREQ(buffers[0].achName, "..");
        if (c.expected > 1) {
            EXPECT_STREQ(buffers[1].achName, "CAT.GIF");
        }

        // The rest follows in order, then the search reports its end.
        std::vector<std::string> rest;
        // The loop hands the last count back as the next request. After a first call that
        // delivered one, the other seven come as 3, 3 and 1, and the call that finds the end asks
        // for 1.
        count = 3;
        while (DosFindNext(hdir, buffers, sizeof buffers, &count) == NO_ERROR) {
            for (USHORT i = 0; i < count; ++i) rest.push_back(buffers[i].achName);
        }
        EXPECT_EQ(count, 0);
        // Eight entries in all, so none is lost or repeated between the first call and the later
        // ones.
        EXPECT_EQ(rest.size(), 8u - c.expected);
        EXPECT_EQ(rest.back(), "sub");
        EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
    }
}

TEST_F(Search, BufferTooSmallForOneEntryOverflows) {
    FILEFINDBUF buffer;
    HDIR hdir = HDIR_CREATE;
    USHORT count = 500;
    // One byte short of a record: no part of an entry is delivered, and the count drops from 500
    // to 0.
    EXPECT_EQ(DosFindFirst(PathUnderC("*").c_str(), &hdir, FILE_DIRECTORY, &buffer, sizeof buffer - 1, &count, 0),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(count, 0);

    count = 1;
    ASSERT_EQ(DosFindFirst(PathUnderC("*").c_str(), &hdir, FILE_DIRECTORY, &buffer, sizeof buffer, &count, 0), NO_ERROR);
    count = 1;
    // 36 bytes cannot hold a record. The refused call must not use up the entry it could not
    // deliver: ".." came before it, and CAT.GIF still comes after.
    EXPECT_EQ(DosFindNext(hdir, &buffer, 36, &count), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(count, 0);
    // The search is still there and goes on where it was.
    count = 1;
    ASSERT_EQ(DosFindNext(hdir, &buffer, sizeof buffer, &count), NO_ERROR);
    EXPECT_STREQ(buffer.achName, "CAT.GIF");
    EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
}

TEST_F(Search, FailedSearchLeavesNoHandleOpen) {
    struct Case {
        std::string pattern;
        USHORT expected;
    };
    // The first three name a folder that exists but holds nothing the search would list, even when
    // the FIFO or the dangling link is named outright. The next two have no folder to search: one
    // is missing, the other is a plain file.
    const Case cases[] = {
        {PathUnderC("*.BMP"), ERROR_NO_MORE_FILES},
        {PathUnderC("pipe.gif"), ERROR_NO_MORE_FILES},
        {PathUnderC("dangling.gif"), ERROR_NO_MORE_FILES},
        {PathUnderC("missing\\*"), ERROR_PATH_NOT_FOUND},
        {PathUnderC("CAT.GIF\\*"), ERROR_PATH_NOT_FOUND},
        {"D:\\*", ERROR_INVALID_DRIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        FILEFINDBUF buffer;
        HDIR hdir = HDIR_CREATE;
        USHORT count = 500;
        EXPECT_EQ(DosFindFirst(c.pattern.c_str(), &hdir, FILE_DIRECTORY, &buffer, sizeof buffer, &count, 0),
                  c.expected);
        EXPECT_EQ(count, 0);
        // A failed first call must give back its handle, or a program that tries many empty
        // folders would run out of them.
        EXPECT_EQ(platform::host::OpenSearchCount(), 0u);
        EXPECT_EQ(DosFindClose(hdir), ERROR_INVALID_HANDLE);  // harmless, as the program calls it
    }
}

TEST_F(Search, HandlesRunOutCleanlyAndComeBackAfterClose) {
    std::vector<HDIR> open;
    FILEFINDBUF buffer;
    for (;;) {
        HDIR hdir = HDIR_CREATE;
        USHORT count = 1;
        const USHORT rc = DosFindFirst(PathUnderC("*").c_str(), &hdir, FILE_DIRECTORY, &buffer, sizeof buffer, &count, 0);
        if (rc != NO_ERROR) {
            EXPECT_EQ(rc, ERROR_NO_MORE_SEARCH_HANDLES);
            // The caller's value is left as it was, so the same variable can be used to try again.
            EXPECT_EQ(hdir, HDIR_CREATE);
            break;
        }
        open.push_back(hdir);
        // Ends the test if the searches never run out.
        ASSERT_LE(open.size(), 1000u);
    }
    EXPECT_EQ(open.size(), 64u);
    EXPECT_EQ(platform::host::OpenSearchCount(), 64u);

    // All 64 handles are taken, so the next search can only succeed if this close frees one.
    ASSERT_EQ(DosFindClose(open.back()), NO_ERROR);
    open.pop_back();
    HDIR hdir = HDIR_CREATE;
    USHORT count = 1;
    ASSERT_EQ(DosFindFirst(PathUnderC("*").c_str(), &hdir, FILE_DIRECTORY, &buffer, sizeof buffer, &count, 0), NO_ERROR);
    open.push_back(hdir);
    // Each handle closes once without error, which also shows that the new one does not double a
    // handle still in use.
    for (HDIR h : open) EXPECT_EQ(DosFindClose(h), NO_ERROR);
}

TEST_F(Search, RestartingAnOpenSearchKeepsItsHandle) {
    FILEFINDBUF buffer;
    HDIR hdir = HDIR_CREATE;
    USHORT count = 1;
    ASSERT_EQ(DosFindFirst(PathUnderC("*.GIF").c_str(), &hdir, FILE_NORMAL, &buffer, sizeof buffer, &count, 0), NO_ERROR);
    const HDIR first = hdir;
    // Passing an open handle instead of HDIR_CREATE starts a new search under it. The old pattern
    // is dropped, and the count of open searches stays at one.
    ASSERT_EQ(DosFindFirst(PathUnderC("*.OLD").c_str(), &hdir, FILE_DIRECTORY, &buffer, sizeof buffer, &count, 0), NO_ERROR);
    EXPECT_EQ(hdir, first);
    EXPECT_STREQ(buffer.achName, "PICTURES.OLD");
    EXPECT_EQ(platform::host::OpenSearchCount(), 1u);

    // A restart that finds nothing closes the search.
    EXPECT_EQ(DosFindFirst(PathUnderC("*.BMP").c_str(), &hdir, FILE_NORMAL, &buffer, sizeof buffer, &count, 0),
              ERROR_NO_MORE_FILES);
    // The failed restart set the count to 0, so a new request has to be filled in.
    count = 1;
    EXPECT_EQ(DosFindNext(first, &buffer, sizeof buffer, &count), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindClose(first), ERROR_INVALID_HANDLE);
}

TEST_F(Search, FileModeTellsDirectoriesFromFiles) {
    std::filesystem::current_path(Host(""));
    struct Case {
        std::string name;
        USHORT expectedRc;
        USHORT attributes;
    };
    // Links answer for their targets, so the dangling one is not found. "CAT.GIF\x" gets the path
    // error because a file stands where a folder is needed, while "missing" lacks only the last
    // name.
    const Case cases[] = {
        {"sub", NO_ERROR, FILE_DIRECTORY},
        {"PICTURES.OLD", NO_ERROR, FILE_DIRECTORY},
        {"dirlink", NO_ERROR, FILE_DIRECTORY},
        {"..", NO_ERROR, FILE_DIRECTORY},
        {"CAT.GIF", NO_ERROR, FILE_NORMAL},
        {"link.gif", NO_ERROR, FILE_NORMAL},
        {PathUnderC("sub"), NO_ERROR, FILE_DIRECTORY},
        {PathUnderC("CAT.GIF"), NO_ERROR, FILE_NORMAL},
        {"C:\\", NO_ERROR, FILE_DIRECTORY},
        {"missing", ERROR_FILE_NOT_FOUND, 0xFFFF},
        {"dangling.gif", ERROR_FILE_NOT_FOUND, 0xFFFF},
        {"CAT.GIF\\x", ERROR_PATH_NOT_FOUND, 0xFFFF},
        {"D:\\", ERROR_INVALID_DRIVE, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed query leaves the caller's word alone, so the start value is what the failing
        // rows expect back.
        USHORT attributes = 0xFFFF;
        EXPECT_EQ(DosQFileMode(c.name.c_str(), &attributes, 0), c.expectedRc);
        EXPECT_EQ(attributes, c.attributes);
    }
    // A FIFO is neither a directory nor a plain file.
    USHORT attributes = 0;
    ASSERT_EQ(DosQFileMode("pipe.gif", &attributes, 0), NO_ERROR);
    EXPECT_EQ(attributes & FILE_DIRECTORY, 0);
    EXPECT_NE(attributes, FILE_NORMAL);
}

}  // namespace

namespace {

// A host name may hold backslashes, which the program takes for separators:
// every call hands such a name out with '/' in their place and takes it back
// as the one entry it came from, never as a path through other folders.
TEST_F(Search, NamesWithBackslashesStayOneName) {
    MakeDir("x");
    // This file and the folder "x" set up the wrong reading: taken as a path, "x\..\secret.gif"
    // would lead here, and the two contents tell which file was reached.
    MakeFile("secret.gif", "secret");
    MakeFile("x\\..\\secret.gif", "picked");
    MakeDir("a\\b");
    // To the host only the '/' separates, so this puts IN.GIF into the single folder named "a\b".
    MakeFile("a\\b/IN.GIF", "inside");
    std::filesystem::current_path(Host(""));

    EXPECT_EQ(Names(FindAll(PathUnderC("*.gif"), FILE_NORMAL)),
              (std::vector<std::string>{"CAT.GIF", "dog.gif", "link.gif", "secret.gif", "x/../secret.gif"}));
    USHORT attributes = 0xFFFF;
    // There is no folder "a", so the name can only be found as the one entry "a\b".
    ASSERT_EQ(DosQFileMode("a/b", &attributes, 0), NO_ERROR);
    EXPECT_EQ(attributes, FILE_DIRECTORY);
    ASSERT_EQ(DosQFileMode("x/../secret.gif", &attributes, 0), NO_ERROR);
    EXPECT_EQ(attributes, FILE_NORMAL);

    // The listed name joined to its folder opens the listed file.
    HFILE file = 0;
    USHORT action = 0;
    ASSERT_EQ(DosOpen((PathUnderC() + "\\x/../secret.gif").c_str(), &file, &action, 0, FILE_NORMAL, FILE_OPEN,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE, 0),
              NO_ERROR);
    char bytes[16] = {};
    USHORT count = 0;
    ASSERT_EQ(DosRead(file, bytes, sizeof bytes, &count), NO_ERROR);
    // Both readings of the name lead to an existing file, and the entry with the backslashes in
    // its name has to win; "secret" would mean that the path was followed.
    EXPECT_EQ(std::string(bytes, count), "picked");
    DosClose(file);

    // Host names may hold colons too: "C:x.gif" without a backslash after the
    // colon is the entry of that name, as the dialog's bare names need.
    MakeDir("C:GIFS");
    ASSERT_EQ(DosQFileMode("C:GIFS", &attributes, 0), NO_ERROR);
    EXPECT_EQ(attributes, FILE_DIRECTORY);
    ASSERT_EQ(DosChDir("C:GIFS", 0), NO_ERROR);
    EXPECT_EQ(std::filesystem::current_path(), Host("C:GIFS"));
    // Back to the top of the tree, since "a/b" below is taken relative to the current directory.
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);

    // Into the folder "a\b" and back: the directory text keeps it one name.
    ASSERT_EQ(DosChDir("a/b", 0), NO_ERROR);
    EXPECT_EQ(std::filesystem::current_path(), Host("a\\b"));
    char text[1024];
    USHORT length = sizeof text;
    ASSERT_EQ(DosQCurDir(0, text, &length), NO_ERROR);
    // In the text a backslash always separates folders, so the one inside the name is shown as
    // '/'.
    EXPECT_EQ(std::string(text), DirText() + "\\a/b");
    // The text can be put back into a pattern and leads to the same folder.
    EXPECT_EQ(Names(FindAll("C:\\" + std::string(text) + "\\*", FILE_NORMAL)), (std::vector<std::string>{"IN.GIF"}));
    ASSERT_EQ(DosChDir("..", 0), NO_ERROR);
    // One step up leaves the whole folder "a\b"; the host's parent path sees it as one name too.
    EXPECT_EQ(std::filesystem::current_path(), Host("a\\b").parent_path());
}

}  // namespace
}  // namespace kelvo::test
