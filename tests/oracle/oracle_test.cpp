// Files from independent encoders, decoded by the program's own decoder and
// compared pel for pel with the picture that giflib's decoding composes by
// KELVO's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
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

// Each input decodes with its reports included. Corrupt codes can reach
// table entries that earlier files left behind, so each decode starts from
// cleared tables, as in the fuzz harness.
class ShortReads : public testing::TestWithParam<int> {};

TEST_P(ShortReads, EveryFuzzInputDecodesAsWithWholeReads) {
    const std::vector<std::filesystem::path> inputs = FuzzInputs();
    ASSERT_GE(inputs.size(), 40u);
    const TempDir dir;
    // Every shard-th input, so that the large files spread across the shards.
    for (size_t at = static_cast<size_t>(GetParam()); at < inputs.size(); at += kShortReadShards) {
        SCOPED_TRACE(inputs[at].filename().string());
        const std::string input = PrivateCopy(dir, inputs[at]);
        ClearDecoderTables();
        ExpectTheSameUnderShortReads(input, DecodeGifFile(input));
        const DecoderDifference difference = CompareWithReference(input);
        EXPECT_TRUE(difference.same) << "against the reference decoder: " << difference.what;
    }
}

// Each shard is a share of the inputs; together they are every input.
INSTANTIATE_TEST_SUITE_P(Shards, ShortReads, testing::Range(0, kShortReadShards),
                         [](const testing::TestParamInfo<int>& param) { return "Share" + std::to_string(param.param); });

}  // namespace
}  // namespace kelvo::test
