// The contract of kelvo-decode, which outside checks rely on: one line per
// report, the PPM of the master bitmap, and the exit status of each outcome.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// `prefix` goes before the command, for the shell (a ulimit, a change of user).
ToolRun RunDecode(const std::string& arguments, const std::string& prefix = "") {
    ToolRun run;
    const std::string command = prefix + KELVO_DECODE_PATH + " " + arguments;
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

// A file that cannot be opened is one report saying why, then refused. As
// root, the run that must be denied runs as nobody, whom the test's private
// folder keeps out.
struct UnopenedCase {
    const char* name;
    const char* why;
};

void PrintTo(const UnopenedCase& c, std::ostream* os) { *os << c.name; }

class UnopenedFileTest : public KelvoDecodeTest, public ::testing::WithParamInterface<UnopenedCase> {};

TEST_P(UnopenedFileTest, IsOneReportSayingWhy) {
    const std::string name = GetParam().name;
    std::string prefix;
    int held = -1;
    if (name != "NoSuchFile") {
        GifWriter gif;
        gif.Header(1, 1, std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}).Trailer();
        ASSERT_TRUE(gif.Save(Path("IN.GIF")));
    }
    if (name == "HeldByAnotherProgram") {
        held = open(Path("IN.GIF").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    } else if (name == "AccessDenied") {
        ASSERT_EQ(chmod(Path("IN.GIF").c_str(), 0), 0);
        if (geteuid() == 0) prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const ToolRun run = RunDecode(Path("IN.GIF") + " " + Path("OUT.PPM"), prefix);
    if (held >= 0) close(held);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "File Error\t" + PrintedFolder() + "IN.GIF cannot be opened: " + GetParam().why + "\n");
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.PPM")));
}

INSTANTIATE_TEST_SUITE_P(Opens, UnopenedFileTest,
                         ::testing::Values(UnopenedCase{"HeldByAnotherProgram", "in use by another program"},
                                           UnopenedCase{"AccessDenied", "access denied"},
                                           UnopenedCase{"NoSuchFile", "no such file"}),
                         [](const auto& p) { return std::string(p.param.name); });

// A screen the master bitmap cannot be made for: its reports as usual, the
// first saying why, no output and status 3. The memory a picture of 16000 x
// 16000 needs (1 GiB) is more than the run may have; a sanitizer's own
// reservations would not fit either.
struct NoBitmapCase {
    const char* name;
    uint16_t side;
    const char* limit;  // ulimit -v, in KiB; empty for none
    std::string output;
};

void PrintTo(const NoBitmapCase& c, std::ostream* os) { *os << c.name; }

class NoBitmapTest : public KelvoDecodeTest, public ::testing::WithParamInterface<NoBitmapCase> {};

TEST_P(NoBitmapTest, IsSaidSoWithStatusThree) {
    const NoBitmapCase& c = GetParam();
#if defined(KELVO_SANITIZED)
    if (*c.limit != '\0') GTEST_SKIP() << "a sanitizer's shadow memory does not fit under ulimit -v";
#endif
    GifWriter gif;
    gif.Header(c.side, c.side, std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}});
    ASSERT_TRUE(gif.Save(Path("IN.GIF")));
    const ToolRun run = RunDecode(Path("IN.GIF") + " " + Path("OUT.PPM"),
                                  *c.limit == '\0' ? "" : "ulimit -v " + std::string(c.limit) + "; exec ");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.output, c.output + "File Error\tRead Past End Of File\n");
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.PPM")));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, NoBitmapTest,
    ::testing::Values(NoBitmapCase{"OverThePelLimit", 20000, "",
                                   "GIF Decoder Error\tThe picture of 20000 x 20000 pels is too large to show\n"},
                      NoBitmapCase{"OutOfMemory", 16000, "600000",
                                   "GIF Decoder Error\tNot enough memory for a picture of 16000 x 16000 pels\n"}),
    [](const auto& p) { return std::string(p.param.name); });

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
    EXPECT_EQ(run.output, "File Error\t" + PrintedFolder() + "x/../secret.gif cannot be opened: no such file\n");
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.PPM")));

    save("x\\..\\secret.gif", {0, 0, 255});
    run = RunDecode(crafted + " " + Path("OUT.PPM"));
    EXPECT_EQ(run.status, 0);
    std::ifstream in(Path("OUT.PPM"), std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ppm, std::string("P6\n1 1\n255\n\x00\x00\xff", 14));
}

TEST_F(KelvoDecodeTest, EachReportStaysOneLineWhateverTheNameHolds) {
    // A file that does not exist is said so, by its name.
    const std::string name = "A\tB\\C\nD\rE.GIF";
    const ToolRun run = RunDecode("'" + Path(name) + "' '" + Path("OUT.PPM") + "'");
    EXPECT_EQ(run.status, 1);
    // The name's own backslash is '/' to the program.
    EXPECT_EQ(run.output, "File Error\t" + PrintedFolder() + "A\\tB/C\\nD\\rE.GIF cannot be opened: no such file\n");
}

}  // namespace
}  // namespace kelvo::test
