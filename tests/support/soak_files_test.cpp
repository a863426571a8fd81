/*
 * Checks the generator of soak files at both ends: the byte scan that rejects large descriptors,
 * on hand-made byte strings, and the whole set of files made for one seed. The second test makes
 * the set twice, in two temporary folders, and compares the results by name.
 */
#include "support/soak_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace kelvo::test {
namespace {

TEST(SoakFiles, FlagsLargeDescriptorsThatDamageCouldReach) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool small;
    };
    const Case cases[] = {
        {{0x2C, 0, 0, 0, 0, 0xD0, 0x07, 0xD0, 0x07, 0}, false},  // 2000 x 2000
        {{0x2C, 0, 0, 0, 0, 40, 0, 30, 0, 0}, true},
        {{0x2C, 0, 0, 0, 0, 0x40, 0x9C, 0x10, 0x00, 0}, true},  // 40000 wide: refused by the platform
        {{0, 0x2C, 0, 0}, true},                               // missing bytes read as 255
        {{0x21, 0, 0, 0, 0, 0xD0, 0x07, 0xD0, 0x07, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(DescriptorsStaySmall(c.bytes, 1 << 20), c.small);
}

TEST(SoakFiles, MakesTheSameDistinctFilesForASeed) {
    TempDir dir;
    const std::vector<SoakFile> files = MakeSoakFiles(dir, 4, 2, 3, 9);
    // Four valid files, each with two cuts and three damaged copies: 4 * (1 + 2 + 3) = 24.
    ASSERT_EQ(files.size(), 4u * 6);
    std::set<std::string> names;
    for (const SoakFile& file : files) {
        names.insert(file.name);
        EXPECT_TRUE(std::filesystem::exists(file.path)) << file.name;
    }
    EXPECT_EQ(names.size(), files.size());
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const SoakFile& f) { return f.valid; }), 4);

    TempDir again;
    const std::vector<SoakFile> same = MakeSoakFiles(again, 4, 2, 3, 9);
    // Names carry the cut length or the damaged places, so equal names mean equal draws; the paths
    // differ by folder.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(same[i].name, files[i].name);
}

}  // namespace
}  // namespace kelvo::test
