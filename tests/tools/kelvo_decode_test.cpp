// The contract of kelvo-decode, which outside checks rely on: one line per
// report, the PPM of the master bitmap, the exit status of each outcome, and
// that no file it should not touch is ever touched: a GIF file named as the
// output, a link, a device, an older picture when the disk is full.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "support/files.h"
#include "support/gif_writer.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "tools/output_file.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string output;
    std::string errors;
};

// Every name in the folder.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class KelvoDecodeTest : public ::testing::Test {
protected:
    // Runs the tool through the shell (the arguments are quoted by the
    // caller); `prefix` goes before the command (a ulimit, a change of user).
    ToolRun RunDecode(const std::string& arguments, const std::string& prefix = "") const {
        ToolRun run;
        const std::string errors = Path("stderr");
        const std::string command = prefix + KELVO_DECODE_PATH + " " + arguments + " 2>'" + errors + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        const int raw = pclose(pipe);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.errors = ReadFile(errors);
        fs::remove(errors);
        return run;
    }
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
    const std::string ppm = ReadFile(Path("OUT.PPM"));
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
// root, the run that must be denied runs as nobody.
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
        if (geteuid() == 0) {
            ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
            prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        }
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
    const std::string ppm = ReadFile(Path("OUT.PPM"));
    EXPECT_EQ(ppm, std::string("P6\n1 1\n255\n\x00\x00\xff", 14));
}

TEST_F(KelvoDecodeTest, EachReportStaysOneLineWhateverTheNameHolds) {
    // A file that does not exist is said so, by its name; an escape sequence
    // in it never reaches the terminal as one.
    const std::string name = "A\tB\\C\nD\rE\x1b[2J\x7f" "F.GIF";
    const ToolRun run = RunDecode("'" + Path(name) + "' '" + Path("OUT.PPM") + "'");
    EXPECT_EQ(run.status, 1);
    // The name's own backslash is '/' to the program.
    EXPECT_EQ(run.output, "File Error\t" + PrintedFolder() +
                              "A\\tB/C\\nD\\rE\\x1B[2J\\x7FF.GIF cannot be opened: no such file\n");
}

// A second GIF file named by mistake (kelvo-decode *.GIF matched two), a link,
// a device, a folder: each is refused before anything is decoded, with status
// 2, and left exactly as it was.
TEST_F(KelvoDecodeTest, AnOutputThatIsNoPictureOfItsOwnIsRefusedAndLeftAsItWas) {
    GifWriter gif;
    gif.Header(2, 2, std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}, 0).Image({.width = 2, .height = 2})
        .Pixels(2, std::vector<uint8_t>{0, 1, 1, 0}).Trailer();
    ASSERT_TRUE(gif.Save(Path("A.GIF")));
    std::ofstream(Path("victim")) << "precious";
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;  // false: cannot be made here
    };
    const std::vector<Case> cases = {
        {"B.GIF", [&](const std::string& path) { return fs::copy_file(Path("A.GIF"), path); }},
        {"new.gif", [](const std::string&) { return true; }},
        {"photo.ppm", [](const std::string& path) { return static_cast<bool>(std::ofstream(path) << "GIF89a, by its signature"); }},
        {"link.ppm", [&](const std::string& path) { return symlink(Path("victim").c_str(), path.c_str()) == 0; }},
        {"fifo.ppm", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
        {"folder.ppm", [](const std::string& path) { return fs::create_directory(path); }},
        {"null.ppm", [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        if (!c.make(path)) {
            ASSERT_NE(geteuid(), 0u);  // only a device needs root
            continue;
        }
        struct stat before {};
        const bool existed = lstat(path.c_str(), &before) == 0;
        const std::string bytes = existed && S_ISREG(before.st_mode) ? ReadFile(path) : "";

        const ToolRun run = RunDecode(Path("A.GIF") + " '" + path + "'");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");  // refused before the file was read
        EXPECT_TRUE(run.errors.starts_with("kelvo-decode: will not write the picture to " + path + ": ")) << run.errors;

        struct stat after {};
        EXPECT_EQ(lstat(path.c_str(), &after) == 0, existed);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (S_ISREG(before.st_mode)) {
            EXPECT_EQ(ReadFile(path), bytes);
        }
    }
    EXPECT_EQ(ReadFile(Path("victim")), "precious");
}

// On a full disk nothing is left half-written: a failed write says which file
// and why, has a status of its own (4), and leaves no output, and an older
// output as it was.
TEST_F(KelvoDecodeTest, AWriteThatFailsLeavesNoOutputAndHasAStatusOfItsOwn) {
    GifWriter big;  // 120 kB of PPM
    big.Header(200, 200, std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}, 1).Trailer();
    ASSERT_TRUE(big.Save(Path("BIG.GIF")));
    const SmallDisk disk(Path("disk"), 64 << 10);
    std::ofstream(Path("disk/OLD.PPM")) << "older";
    const std::string full = std::strerror(disk.full());
    const struct {
        const char* output;
        std::string cause;
    } cases[] = {{"disk/NEW.PPM", full}, {"disk/OLD.PPM", full}, {"missing/NEW.PPM", std::strerror(ENOENT)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const ToolRun run = RunDecode(Path("BIG.GIF") + " " + Path(c.output));
        EXPECT_EQ(run.status, 4);
        EXPECT_EQ(run.errors, "kelvo-decode: cannot write " + Path(c.output) + ": " + c.cause + "\n");
        EXPECT_EQ(Listing(Path("disk")), std::set<std::string>{"OLD.PPM"});
        EXPECT_EQ(ReadFile(Path("disk/OLD.PPM")), "older");
    }
}

// Where the file system makes no unnamed files, a new file is created under an
// unguessable name and renamed: the same outcomes either way, and a file that
// is never placed leaves nothing.
TEST(NewFileTest, BothFormsPlaceReplaceAndKeepAndLeaveNothingBehind) {
    TempDir dir;
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const fs::path folderPath = dir.path() / (unnamed ? "unnamed" : "named");
        fs::create_directory(folderPath);
        int error = 0;
        const std::optional<Folder> folder = Folder::Open(folderPath.string(), &error);
        ASSERT_TRUE(folder) << std::strerror(error);
        const auto write = [&](const char* name, const char* text, bool replace) {
            std::optional<NewFile> file = NewFile::Create(folder->fd(), name, 0644, &error, unnamed);
            if (!file) return NewFile::Placed::failed;
            std::fputs(text, file->stream());
            return file->Place(replace, &error);
        };
        EXPECT_EQ(write("a", "one", false), NewFile::Placed::placed);
        EXPECT_EQ(write("a", "two", false), NewFile::Placed::existed);
        EXPECT_EQ(ReadFile(folderPath / "a"), "one");
        EXPECT_EQ(write("a", "three", true), NewFile::Placed::placed);
        EXPECT_EQ(ReadFile(folderPath / "a"), "three");
        {
            std::optional<NewFile> abandoned = NewFile::Create(folder->fd(), "b", 0644, &error, unnamed);
            ASSERT_TRUE(abandoned);
            std::fputs("never placed", abandoned->stream());
        }
        EXPECT_EQ(Listing(folderPath), std::set<std::string>{"a"});
    }
}

#if defined(KELVO_HARDENED)
// The release build carries the hardening Debian gives its packages: the
// stack protector and checked calls in use, relocations bound at start-up
// into a read-only segment.
TEST(HardeningTest, TheToolIsBuiltHardened) {
    FILE* pipe = popen("readelf -W --dynamic --program-headers --dyn-syms " KELVO_DECODE_PATH, "r");
    ASSERT_NE(pipe, nullptr);
    std::string elf;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) elf.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_NE(elf.find("BIND_NOW"), std::string::npos);
    EXPECT_NE(elf.find("GNU_RELRO"), std::string::npos);
    EXPECT_NE(elf.find("__stack_chk_fail"), std::string::npos);
    bool checked = false;
    for (const char* call : {"__memcpy_chk", "__snprintf_chk", "__fprintf_chk", "__printf_chk", "__memset_chk"})
        checked |= elf.find(call) != std::string::npos;
    EXPECT_TRUE(checked) << "no checked call of _FORTIFY_SOURCE";
}
#endif

}  // namespace
}  // namespace kelvo::test
