// Files from independent encoders, decoded by the program's own decoder and
// compared pel for pel with the picture that giflib's decoding composes by
// KELVO's rules.
#include <gtest/gtest.h>

#include <string>

#include "support/oracle.h"
#include "support/oracle_corpus.h"
#include "support/temp_dir.h"
#include "tools/decode_runner.h"

namespace kelvo::test {
namespace {

void ExpectDecodesLikeTheOracle(const std::string& path) {
    std::string why;
    const std::optional<Picture> expected = ComposeWithGiflib(path, &why);
    ASSERT_TRUE(expected) << "oracle: " << why;
    const DecodedFile decoded = DecodeGifFile(path);
    ASSERT_EQ(decoded.outcome, DecodedFile::Outcome::accepted);
    for (const auto& [title, text] : decoded.reports) ADD_FAILURE() << "report: " << title << ": " << text;
    EXPECT_TRUE(SamePicture(*expected, decoded.width, decoded.height, decoded.pels));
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

}  // namespace
}  // namespace kelvo::test
