// The contract of kelvo-decode, which outside checks rely on: one line per
// report, the PPM of the master bitmap, and the exit status of each outcome.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/gif_writer.h"
#include "support/temp_dir.h"

namespace kelvo::test {
namespace {

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun RunDecode(const std::string& arguments) {
    ToolRun run;
    const std::string command = std::string(KELVO_DECODE_PATH) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class KelvoDecodeTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.File(name); }
    // The test's folder as a report line shows it: named as the program names
    // it (C:\ and backslashes), each backslash then written as \\.
    std::string PrintedFolder() const {
        std::string text = "C:";
        for (char c : dir_.path().string() + "/") text += c == '/' ? std::string("\\\\") : std::string(1, c);
        return text;
    }
    TempDir dir_;
};

TEST_F(KelvoDecodeTest, AcceptedFileGivesThePpmOfTheMasterBitmap) {
    // A 3 x 2 screen in blue, an image of one red pel at 1, 0; the added
    // columns of its band are the background colour too.
    const std::vector<Rgb> map = {{0, 0, 255}, {255, 0, 0}};
    GifWriter gif;
    gif.Header(3, 2, map, 0).Image({.left = 1, .width = 1, .height = 1}).Pixels(2, std::vector<uint8_t>{1}).Trailer();
    ASSERT_TRUE(gif.Save(Path("IN.GIF")));
    const ToolRun run = RunDecode(Path("IN.GIF") + " " + Path("OUT.PPM"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    std::ifstream in(Path("OUT.PPM"), std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n3 2\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    const std::string blue("\x00\x00\xff", 3), red("\xff\x00\x00", 3);
    EXPECT_EQ(ppm.substr(header.size()), blue + red + blue + blue + blue + blue);
}

TEST_F(KelvoDecodeTest, EachOutcomeHasItsStatus) {
    GifWriter refused, noBitmap, reported;
    refused.Signature("GIF89a").Screen({.width = 1, .height = 1}).Trailer();
    noBitmap.Header(0, 5, std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}).Trailer();
    reported.Header(1, 1, std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}});
    ASSERT_TRUE(refused.Save(Path("R.GIF")));
    ASSERT_TRUE(noBitmap.Save(Path("N.GIF")));
    ASSERT_TRUE(reported.Save(Path("E.GIF")));

    ToolRun run = RunDecode(Path("R.GIF") + " " + Path("R.PPM"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "File Error\t" + PrintedFolder() + "R.GIF is not a valid GIF File\n");
    EXPECT_FALSE(std::filesystem::exists(Path("R.PPM")));

    run = RunDecode(Path("N.GIF") + " " + Path("N.PPM"));
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(std::filesystem::exists(Path("N.PPM")));

    run = RunDecode(Path("E.GIF") + " " + Path("E.PPM"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "File Error\tRead Past End Of File\n");

    EXPECT_EQ(RunDecode(Path("E.GIF")).status, 2);
}

// A backslash in a file name is part of that one name: "x\..\secret.gif"
// with a folder x beside it names the file of that name, never ./secret.gif.
TEST_F(KelvoDecodeTest, ANameWithBackslashesNamesThatFileOnly) {
    std::filesystem::create_directory(Path("x"));
    const auto save = [&](const std::string& name, Rgb colour) {
        GifWriter gif;
        gif.Header(1, 1, std::vector<Rgb>{colour, colour}, 0)
            .Image({.width = 1, .height = 1})
            .Pixels(2, std::vector<uint8_t>{0})
            .Trailer();
        ASSERT_TRUE(gif.Save(Path(name)));
    };
    save("secret.gif", {255, 0, 0});
    const std::string crafted = "'" + Path("x\\..\\secret.gif") + "'";

    ToolRun run = RunDecode(crafted + " " + Path("OUT.PPM"));
    EXPECT_EQ(run.status, 1);
    std::string eof;
    for (int i = 0; i < 6; ++i) eof += "File Error\tRead Past End Of File\n";
    EXPECT_EQ(run.output, eof + "File Error\t" + PrintedFolder() + "x/../secret.gif is not a valid GIF File\n");
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.PPM")));

    save("x\\..\\secret.gif", {0, 0, 255});
    run = RunDecode(crafted + " " + Path("OUT.PPM"));
    EXPECT_EQ(run.status, 0);
    std::ifstream in(Path("OUT.PPM"), std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ppm, std::string("P6\n1 1\n255\n\x00\x00\xff", 14));
}

TEST_F(KelvoDecodeTest, EachReportStaysOneLineWhateverTheNameHolds) {
    // A file that does not exist reads as an empty one, and its name is
    // printed in the last report.
    const std::string name = "A\tB\\C\nD\rE.GIF";
    const ToolRun run = RunDecode("'" + Path(name) + "' '" + Path("OUT.PPM") + "'");
    EXPECT_EQ(run.status, 1);
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += "File Error\tRead Past End Of File\n";
    // The name's own backslash is '/' to the program.
    expected += "File Error\t" + PrintedFolder() + "A\\tB/C\\nD\\rE.GIF is not a valid GIF File\n";
    EXPECT_EQ(run.output, expected);
}

}  // namespace
}  // namespace kelvo::test
