// The pure pieces behind the search and path calls: wildcard matching and the
// mapping of drive-letter names to host paths.
#include <gtest/gtest.h>

#include "kernel/path.h"
#include "platform/host/kernel.h"
#include "kernel/wildcard.h"

namespace kelvo::test {
namespace {

using platform::kernel::Error;
using platform::kernel::MapPath;
using platform::kernel::MatchWildcard;
using platform::kernel::ToDriveRelative;

// Checks, from tables of cases and without touching any files, the functions that the search and
// path calls build on. MatchWildcard is given pattern and name pairs. MapPath turns program names
// into host paths, ProgramPath goes the other way, and one test feeds the result of the second
// into the first to see that the name leads back. ToDriveRelative makes the text for the current
// directory.
TEST(Wildcard, MatchesLikeTheFileSystemDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A star may stand for nothing, a question mark needs exactly one character, so "C?T.*" misses
    // "ct.x". Letter case is ignored for ASCII only: the UTF-8 bytes of a small and a capital
    // accented E differ and do not match.
    const Case cases[] = {
        {"*", "PICTURES.OLD", true},  {"*", "..", true},           {"*.GIF", "cat.gif", true},
        {"*.GIF", "CAT.GIFS", false}, {"*.GIF", "A.B.GIF", true},  {"*.gif", "CAT.GIF", true},
        {"C?T.*", "cat.x", true},     {"C?T.*", "ct.x", false},    {"?", "", false},
        {"", "", true},               {"", "A", false},            {"**a**", "bab", true},
        {"*a*b", "aXbXa", false},     {"*a*b", "aXbXab", true},    {"a*", "A", true},
        {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true}, {"\xC3\xA9*", "\xC3\x89T", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
    }
}

TEST(Paths, DriveLetterNamesMapToHostPaths) {
    struct Case {
        const char* name;
        const char* host;
    };
    // "C:" counts as the drive only when it stands alone or a backslash follows; "C:a\b" is a
    // relative path whose first folder is "C:a". Backslash and slash trade places, so a slash in a
    // program name becomes a backslash inside one host name.
    const Case cases[] = {
        {"C:\\a\\b", "/a/b"}, {"c:\\a\\b", "/a/b"}, {"C:\\", "/"},     {"C:", "."},
        {"C:a\\b", "C:a/b"},  {"\\a", "/a"},        {"a\\B.GIF", "a/B.GIF"}, {"..", ".."},
        {"C:\\GIFS\\D:\\*.GIF", "/GIFS/D:/*.GIF"},
        // A slash is a backslash inside one name, and host names may hold colons.
        {"C:\\x\\Z/../S.GIF", "/x/Z\\..\\S.GIF"}, {"Z/..", "Z\\.."}, {"Z:x", "Z:x"}, {"/", "\\"},
    };
    for (const Case& c : cases) {
        auto mapped = MapPath(c.name);
        ASSERT_TRUE(mapped.ok()) << c.name;
        EXPECT_EQ(*mapped, c.host) << c.name;
    }
    for (const char* other : {"D:\\a", "a:", "Z:\\x", "1:\\"}) {
        auto mapped = MapPath(other);
        ASSERT_FALSE(mapped.ok()) << other;
        EXPECT_EQ(mapped.error(), Error::invalidDrive) << other;
    }
    EXPECT_EQ(MapPath(nullptr).error(), Error::invalidName);
    EXPECT_EQ(MapPath("").error(), Error::invalidName);
    EXPECT_EQ(MapPath(std::string(5000, 'a').c_str()).error(), Error::invalidName);
}

TEST(Paths, HostPathsGiveNamesThatMapBackToThem) {
    struct Case {
        const char* host;
        const char* program;
    };
    // A relative host path starting with "C:" gets ".\" in front, because "C:/x" would otherwise
    // come out as "C:\x" and be read as a path on the drive.
    const Case cases[] = {
        {"/tmp/a.gif", "C:\\tmp\\a.gif"}, {"/", "C:\\"},           {"//x", "C:\\x"},
        {"a/b.gif", "a\\b.gif"},          {"x\\..\\s.gif", "x/../s.gif"}, {"C:x", ".\\C:x"},
        {"C:/x", ".\\C:\\x"},             {"../x", "..\\x"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> name = platform::host::ProgramPath(c.host);
        ASSERT_TRUE(name.has_value()) << c.host;
        EXPECT_EQ(*name, c.program) << c.host;
        auto back = MapPath(name->c_str());
        ASSERT_TRUE(back.ok()) << c.host;
        // Absolute paths are only checked to map at all, since "//x" loses a slash on the way and
        // cannot come back letter for letter.
        if (c.host[0] != '/') {
            // The added ".\" returns as "./", which still names the same entry.
            EXPECT_EQ(*back, std::string(c.host[0] == 'C' ? "./" : "") + c.host);
        }
    }
    EXPECT_FALSE(platform::host::ProgramPath(std::string(5000, 'a')).has_value());
}

TEST(Paths, HostDirectoriesGiveTheCurrentDirectoryText) {
    EXPECT_EQ(ToDriveRelative("/"), "");
    EXPECT_EQ(ToDriveRelative("/GIFS"), "GIFS");
    EXPECT_EQ(ToDriveRelative("/home/ann/GIFS"), "home\\ann\\GIFS");
    EXPECT_EQ(ToDriveRelative("/home/a\\b"), "home\\a/b");
}

}  // namespace
}  // namespace kelvo::test
