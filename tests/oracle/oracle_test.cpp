// Files from independent encoders, decoded by the program's own decoder and
// compared pel for pel with the picture that giflib's decoding composes by
// KELVO's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/decode_differential.h"
#include "support/oracle.h"
#include "support/oracle_corpus.h"
#include "support/temp_dir.h"
#include "gif/testing.h"
#include "platform/host/kernel.h"
#include "tools/decode_runner.h"

namespace kelvo::test {
namespace {

// Reads cut short, as a pipe or a slow device delivers them: a file must
// decode to the same pels and reports whatever the reads deliver at a time.
void ExpectTheSameUnderShortReads(const std::string& path, const DecodedFile& whole) {
    for (USHORT most : {1, 13, 787, 4096}) {
        SCOPED_TRACE("reads of at most " + std::to_string(most) + " bytes");
        platform::host::SetReadLimit(most);
        ClearDecoderTables();
        const DecodedFile cut = DecodeGifFile(path);
        platform::host::SetReadLimit(0);
        EXPECT_EQ(cut.outcome, whole.outcome);
        EXPECT_EQ(cut.reports, whole.reports);
        EXPECT_EQ(cut.width, whole.width);
        EXPECT_EQ(cut.height, whole.height);
        EXPECT_TRUE(cut.pels == whole.pels);
    }
}

void ExpectDecodesLikeTheOracle(const std::string& path) {
    std::string why;
    const std::optional<Picture> expected = ComposeWithGiflib(path, &why);
    ASSERT_TRUE(expected) << "oracle: " << why;
    const DecodedFile decoded = DecodeGifFile(path);
    ASSERT_EQ(decoded.outcome, DecodedFile::Outcome::accepted);
    for (const auto& [title, text] : decoded.reports) ADD_FAILURE() << "report: " << title << ": " << text;
    EXPECT_TRUE(SamePicture(*expected, decoded.width, decoded.height, decoded.pels));
    ExpectTheSameUnderShortReads(path, decoded);
    const DecoderDifference difference = CompareWithReference(path);
    EXPECT_TRUE(difference.same) << "against the reference decoder: " << difference.what;
}

class OracleFiles : public testing::TestWithParam<CorpusCase> {};

TEST_P(OracleFiles, DecodeLikeTheOracle) {
    TempDir dir;
    const std::string path = dir.File("oracle.gif");
    KELVO_REQUIRE_ENCODED(GetParam().write(path));
    ExpectDecodesLikeTheOracle(path);
}

INSTANTIATE_TEST_SUITE_P(Oracle, OracleFiles, testing::ValuesIn(OracleCorpus()),
                         [](const testing::TestParamInfo<CorpusCase>& param) { return param.param.name; });

// Fuzz regression inputs that are valid files: each once decoded otherwise
// than every other decoder does.
class RegressionFiles : public testing::TestWithParam<const char*> {};

// The program opens its file deny-read-write, so a shared input is decoded
// through a private copy: another test process reading the same input at
// that moment would otherwise have it refused.
std::string PrivateCopy(const TempDir& dir, const std::filesystem::path& input) {
    const std::string copy = dir.File("input.gif");
    std::filesystem::copy_file(input, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

TEST_P(RegressionFiles, DecodeLikeTheOracle) {
    TempDir dir;
    ExpectDecodesLikeTheOracle(PrivateCopy(dir, std::string(KELVO_FUZZ_DIR "/regressions/") + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Oracle, RegressionFiles,
                         testing::Values("no-leading-clear-code.gif", "surplus-lines-wrap-the-line-counter.gif"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             // no-leading-clear-code.gif: NoLeadingClearCode
                             std::string name;
                             bool upper = true;
                             for (const char* c = param.param; *c != '.'; ++c) {
                                 if (*c == '-') {
                                     upper = true;
                                 } else {
                                     name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
                                     upper = false;
                                 }
                             }
                             return name;
                         });

// Every fuzz seed and regression input, valid or not, in name order so that
// every run splits the same list. Under a sanitizer only the written seeds
// (*.gif) and the regressions: the inputs that campaigns added (named by their
// hash) only in the plain build.
std::vector<std::filesystem::path> FuzzInputs() {
    std::vector<std::filesystem::path> inputs;
    for (const char* folder : {"/corpus", "/regressions"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KELVO_FUZZ_DIR) + folder)) {
            if (entry.path().filename().string().front() == '.') continue;
#if defined(KELVO_SANITIZED)
            if (entry.path().extension() != ".gif") continue;
#endif
            inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

constexpr int kShortReadShards = 8;

// One input's checks come in two parts of about equal work: its reads cut
// short (a whole decode and four cut ones) and its comparison with the
// reference decoder (four decodes).
enum class Check { shortReads, reference };

struct ShareItem {
    std::filesystem::path input;
    Check check;
};

// A decode's work grows with the screen it fills: the bitmap and the pels
// handed back are the screen's size, whatever the file holds. A screen above
// the platform's default bitmap limit (2^28 pels) is refused at once. Only a
// weight for splitting the work: a wrong one makes the shards uneven, never
// leaves a check out.
uint64_t ScreenPels(const std::filesystem::path& input) {
    unsigned char head[10] = {};
    std::ifstream file(input, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(head), sizeof head)) return 0;
    const auto word = [&head](int at) { return static_cast<uint64_t>(head[at] | head[at + 1] << 8); };
    const uint64_t pels = word(6) * word(8);
    return pels <= uint64_t{1} << 28 ? pels : 0;
}

// Splits every check of every input across the shards by its work, the
// largest first, each to the shard with the least so far: one input with a
// screen of millions of pels then fills a shard on its own instead of
// setting the time of the one it falls in. Fixed by the names alone, so every
// shard's process computes the same split.
std::vector<ShareItem> ShareOf(int share) {
    struct Weighed {
        uint64_t work;
        ShareItem item;
    };
    std::vector<Weighed> items;
    for (const std::filesystem::path& input : FuzzInputs()) {
        const uint64_t decode = ScreenPels(input) + 65536;  // a small file still costs a set-up
        items.push_back({5 * decode, {input, Check::shortReads}});
        items.push_back({4 * decode, {input, Check::reference}});
    }
    std::stable_sort(items.begin(), items.end(), [](const Weighed& a, const Weighed& b) { return a.work > b.work; });
    std::vector<uint64_t> load(kShortReadShards, 0);
    std::vector<ShareItem> mine;
    for (const Weighed& weighed : items) {
        const auto least = std::min_element(load.begin(), load.end());
        *least += weighed.work;
        if (least - load.begin() == share) mine.push_back(weighed.item);
    }
    return mine;
}

// Each input decodes with its reports included. Corrupt codes can reach
// table entries that earlier files left behind, so each decode starts from
// cleared tables, as in the fuzz harness.
class ShortReads : public testing::TestWithParam<int> {};

TEST_P(ShortReads, EveryFuzzInputDecodesAsWithWholeReads) {
    ASSERT_GE(FuzzInputs().size(), 40u);
    const std::vector<ShareItem> share = ShareOf(GetParam());
    ASSERT_FALSE(share.empty());
    const TempDir dir;
    for (const auto& [path, check] : share) {
        SCOPED_TRACE(path.filename().string());
        const std::string input = PrivateCopy(dir, path);
        if (check == Check::shortReads) {
            ClearDecoderTables();
            ExpectTheSameUnderShortReads(input, DecodeGifFile(input));
        } else {
            const DecoderDifference difference = CompareWithReference(input);
            EXPECT_TRUE(difference.same) << "against the reference decoder: " << difference.what;
        }
    }
}

// Every check of every input falls in exactly one shard.
TEST(ShortReadShares, HoldEveryCheckOfEveryInputOnce) {
    std::map<std::pair<std::filesystem::path, Check>, int> seen;
    for (int share = 0; share < kShortReadShards; ++share)
        for (const auto& [path, check] : ShareOf(share)) ++seen[{path, check}];
    EXPECT_EQ(seen.size(), 2 * FuzzInputs().size());
    for (const auto& [item, times] : seen) EXPECT_EQ(times, 1) << item.first;
}

// Each shard is a share of the checks; together they are every check of every input.
INSTANTIATE_TEST_SUITE_P(Shards, ShortReads, testing::Range(0, kShortReadShards),
                         [](const testing::TestParamInfo<int>& param) { return "Share" + std::to_string(param.param); });

}  // namespace
}  // namespace kelvo::test
