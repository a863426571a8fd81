// Hundreds of small files through one decoder thread in one process: valid
// files, the same files cut short, and files with damaged bytes, mixed. Every
// valid file must decode as it did on its own, and the platform's tables must
// not grow from file to file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/host/graphics.h"
#include "platform/host/kernel.h"
#include "support/oracle.h"
#include "support/soak_files.h"
#include "support/temp_dir.h"
#include "tools/decode_runner.h"

namespace kelvo::test {
namespace {

struct TableCounts {
    size_t files = 0;
    size_t segments = 0;
    size_t searches = 0;
    size_t threads = 0;
    size_t deviceContexts = 0;
    size_t presentationSpaces = 0;
    size_t bitmaps = 0;

    friend bool operator==(const TableCounts&, const TableCounts&) = default;
};

std::ostream& operator<<(std::ostream& out, const TableCounts& c) {
    return out << "files " << c.files << ", segments " << c.segments << ", searches " << c.searches << ", threads "
               << c.threads << ", DCs " << c.deviceContexts << ", PSs " << c.presentationSpaces << ", bitmaps "
               << c.bitmaps;
}

TableCounts Count() {
    TableCounts counts;
    counts.files = platform::host::OpenFileCount();
    counts.segments = platform::host::SegmentCount();
    counts.searches = platform::host::OpenSearchCount();
    counts.threads = platform::host::LiveThreadCount();
    const platform::host::GraphicsCounts graphics = platform::host::QueryGraphicsCounts();
    counts.deviceContexts = graphics.deviceContexts;
    counts.presentationSpaces = graphics.presentationSpaces;
    counts.bitmaps = graphics.bitmaps;
    return counts;
}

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
    const TableCounts baseline = Count();
    // The decoder thread and the master bitmap are alive now: the counts are real.
    ASSERT_GE(baseline.threads, 1u);
    ASSERT_GE(baseline.bitmaps, 1u);

    std::vector<size_t> all(files.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    for (size_t i : ShuffledIndices(all, 2)) {
        const DecodedFile result = DecodeGifFile(files[i].path);
        if (files[i].valid) {
            EXPECT_TRUE(SameResult(result, alone[i])) << files[i].name << " decodes differently";
        }
        const TableCounts now = Count();
        ASSERT_EQ(now, baseline) << "after " << files[i].name;
    }
    // Nothing drew with a bitmap or presentation space after its release
    // (a band deleted while still selected, say).
    EXPECT_EQ(platform::host::QueryGraphicsCounts().releasedHandleCalls, 0u);
}

}  // namespace
}  // namespace kelvo::test
