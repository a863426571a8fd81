// Hundreds of small files through one decoder thread in one process: valid
// files, the same files cut short, and files with damaged bytes, mixed. Every
// valid file must decode as it did on its own, and the platform's tables must
// not grow from file to file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/graphics.h"
#include "support/host_counts.h"
#include "support/oracle.h"
#include "support/soak_files.h"
#include "support/temp_dir.h"
#include "tools/decode_runner.h"

namespace kelvo::test {
namespace {

bool SameResult(const DecodedFile& a, const DecodedFile& b) {
    return a.outcome == b.outcome && a.reports == b.reports && a.width == b.width && a.height == b.height &&
           a.pels == b.pels;
}

TEST(Soak, ManyFilesInOneProcessDecodeAsAloneAndLeaveNothingBehind) {
    TempDir dir;
    const std::vector<SoakFile> files = MakeSoakFiles(dir, 60, 2, 2, 20240601);
    std::vector<size_t> valid;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].valid) valid.push_back(i);
    ASSERT_GE(valid.size(), 50u);
    ASSERT_GE(files.size(), 250u);

    // Alone: each valid file once, in an order of its own, checked against the oracle.
    std::vector<DecodedFile> alone(files.size());
    for (size_t i : ShuffledIndices(valid, 1)) {
        alone[i] = DecodeGifFile(files[i].path);
        std::string why;
        const std::optional<Picture> expected = ComposeWithGiflib(files[i].path, &why);
        ASSERT_TRUE(expected) << files[i].name << ": " << why;
        ASSERT_EQ(alone[i].outcome, DecodedFile::Outcome::accepted) << files[i].name;
        ASSERT_TRUE(SamePicture(*expected, alone[i].width, alone[i].height, alone[i].pels)) << files[i].name;
    }
    const HostCounts baseline = CountHost({.threads = true});
    // The decoder thread and the master bitmap are alive now: the counts are real.
    ASSERT_GE(*baseline.threads, 1u);
    ASSERT_GE(baseline.bitmaps, 1u);

    std::vector<size_t> all(files.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    for (size_t i : ShuffledIndices(all, 2)) {
        const DecodedFile result = DecodeGifFile(files[i].path);
        if (files[i].valid) {
            EXPECT_TRUE(SameResult(result, alone[i])) << files[i].name << " decodes differently";
        }
        const HostCounts now = CountHost({.threads = true});
        ASSERT_EQ(now, baseline) << "after " << files[i].name;
    }
    // Nothing drew with a bitmap or presentation space after its release
    // (a band deleted while still selected, say).
    EXPECT_EQ(platform::host::QueryGraphicsCounts().releasedHandleCalls, 0u);
}

}  // namespace
}  // namespace kelvo::test
