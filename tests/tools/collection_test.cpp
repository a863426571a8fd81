// kelvo-decode on collections, run as a process the way a user runs it: a
// table of folders (nesting, letter case, refused, truncated and late-reporting
// files, pictures already there, an output folder that cannot be written, a
// link loop and links out of the tree), the JSON description checked field by
// field against giflib's walk of the oracle corpus, PNG pels against the
// one-file PPM, and the same results whatever the workers and the input order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <gif_lib.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/gif_writer.h"
#include "tools/collection/memory_budget.h"
#include "support/oracle_corpus.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/test_content.h"

extern char** environ;

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The status stays -1 when the program could not be started or waited for.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

struct StartOptions {
    std::vector<std::string> environment = {};  // NAME=VALUE added to this process's
    bool ownGroup = false;                 // a process group of its own, as a shell's job
    std::vector<std::string> prefix = {};  // a command that runs kelvo-decode (as another user)
    fs::path input = "/dev/null";          // its standard input
};

// Starts kelvo-decode with its output into files of `scratch`.
pid_t Start(const std::vector<std::string>& arguments, const fs::path& scratch, const StartOptions& options = {}) {
    std::vector<std::string> argv = options.prefix;
    argv.push_back(KELVO_DECODE_PATH);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    std::vector<std::string> environment = options.environment;
    for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
    std::vector<char*> variables;
    for (std::string& variable : environment) variables.push_back(variable.data());
    variables.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, options.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (scratch / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (scratch / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), variables.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child to end before reading its output, so the text is complete.
ToolRun Finish(pid_t pid, const fs::path& scratch) {
    ToolRun run;
    int raw = 0;
    // The test for a positive pid matters because waitpid with -1 would wait for any child. Death
    // by a signal is reported the way a shell does: SIGKILL, number 9, gives 137.
    if (pid > 0 && waitpid(pid, &raw, 0) == pid) run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.out = ReadFile(scratch / "stdout");
    run.err = ReadFile(scratch / "stderr");
    return run;
}

// The last line of standard error: the summary.
std::string Summary(const ToolRun& run) {
    std::string out = run.err;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
}

// Every file below the folder, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    // A folder that was not created counts as empty; the iterator would throw on it.
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The iterator does not descend into linked folders, but a link to a regular file would be
        // listed with its target's bytes.
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    }
    return files;
}

std::set<std::string> Names(const std::map<std::string, std::string>& tree) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : tree) names.insert(name);
    return names;
}

// The records of a report by path, each without its decode time.
std::map<std::string, Json> Records(const fs::path& report) {
    std::map<std::string, Json> records;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        Json record = Json::parse(line);
        // A file that was not finished has no decode time.
        EXPECT_TRUE(record["decode_ms"].is_number() || record["status"] == "timed out" ||
                    record["status"] == "worker died" || record["status"] == "not decoded")
            << line;
        record.erase("decode_ms");
        records[record["path"].get<std::string>()] = record;
    }
    return records;
}

// The report's lines in order, each without its decode time.
std::vector<std::string> RecordLines(const fs::path& report) {
    // Unlike Records, this keeps the order and any repeated path, so comparing two results also
    // compares the order of the reports. Json keeps its keys sorted, so the order of fields within
    // a line does not matter.
    std::vector<std::string> lines;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        Json record = Json::parse(line);
        record.erase("decode_ms");
        lines.push_back(record.dump());
    }
    return lines;
}

// The picture of a PNG file as binary PPM bytes (P6 header and RGB rows).
std::optional<std::string> PngAsPpm(const fs::path& path) {
    png_image image{};
    // libpng's simplified reader demands the version before any call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Asking for RGB makes libpng expand a palette into three bytes per pel. It must be set before
    // PNG_IMAGE_SIZE, which computes the buffer from the format.
    image.format = PNG_FORMAT_RGB;
    std::string pels(PNG_IMAGE_SIZE(image), '\0');
    // A row stride of 0 means rows packed without padding, as PPM needs them.
    if (!png_image_finish_read(&image, nullptr, pels.data(), 0, nullptr)) return std::nullopt;
    return "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n" + pels;
}

// Whether the PNG file holds a palette (colour type 3).
bool IsPalettePng(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    // The colour type follows the 8-byte signature, the chunk's length and type (8), width and
    // height (8) and the bit depth (1), which puts it at offset 25.
    return bytes.size() > 25 && static_cast<unsigned char>(bytes[25]) == 3;
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ends meanwhile fails the read, which libstdc++ throws.
        std::string stat;
        try {
            stat = ReadFile(entry.path() / "stat");
        } catch (const std::ios_base::failure&) {
            continue;
        }
        const size_t close = stat.rfind(')');
        int ppid = 0;
        char state = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
            ppid == parent)
            children.push_back(std::stoi(name));
    }
    return children;
}

// Whether the process has a file open in the folder (an unnamed one shows
// there as "#INODE (deleted)").
bool HasFileOpenIn(pid_t pid, const fs::path& folder) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.string().starts_with(folder.string() + "/")) return true;
    }
    return false;
}

// Waits until a worker of `parent` writes into the folder (once `finished`,
// when given, is there).
bool WaitUntilWritingInto(pid_t parent, const fs::path& folder, const fs::path& finished = {}) {
    for (int i = 0; i < 3000; ++i) {
        for (pid_t child : ChildrenOf(parent))
            if ((finished.empty() || fs::exists(finished)) && HasFileOpenIn(child, folder)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The names in the folder that begin with a dot.
std::set<std::string> DotNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".")) names.insert(entry.path().filename().string());
    return names;
}

// Four colours take 12 bytes, so in files with this global map the first block after it stands at
// 13 + 12 = 25. Many offsets below rest on that.
std::vector<Rgb> Map4() { return TestMap(2); }

// 100,000 extension blocks: a description of several megabytes.
constexpr size_t kManyExtensions = 100000;
GifWriter ManyBlocks() {
    GifWriter many;
    many.Header(1, 1, Map4());
    for (size_t i = 0; i < kManyExtensions; ++i) many.Raw({0x21, 0xFE, 0x00});
    many.Trailer();
    return many;
}

// A screen of 8192 x 8192 pels and no image: a picture that takes a while to write.
GifWriter Big() {
    GifWriter big;
    big.Header(8192, 8192, Map4(), 2).Trailer();
    return big;
}

// A small good picture.
GifWriter Good(uint16_t width, uint16_t height, bool interlaced, uint32_t seed) {
    GifWriter gif;
    gif.Header(width, height, Map4(), 1)
        .Image({.width = width, .height = height, .flags = ImageFlags(false, interlaced, 2)})
        .Pixels(2, TestIndices(size_t{width} * height, 4, seed))
        .Trailer();
    return gif;
}

// Builds a fresh input tree for every test in a temporary folder of its own. The tests know the
// tree by its names and by the offsets recorded while writing it, so a change to a file here must
// be carried into kTablePictures and the expected counts.
class CollectionTest : public testing::Test {
protected:
    void SetUp() override {
        in_ = dir_.path() / "in";
        out_ = dir_.path() / "out";
        scratch_ = dir_.path() / "scratch";
        fs::create_directories(in_ / "nested" / "deeper");
        fs::create_directories(scratch_);
        ASSERT_TRUE(Good(9, 5, false, 1).Save((in_ / "A.GIF").string()));
        ASSERT_TRUE(Good(16, 3, false, 2).Save((in_ / "nested" / "C.Gif").string()));
        ASSERT_TRUE(Good(7, 11, true, 3).Save((in_ / "nested" / "deeper" / "b.gif").string()));

        // The decoder is expected to refuse this signature, which makes it the table's one refused
        // file.
        GifWriter bad;
        bad.Signature("GIF89a").Screen({.width = 1, .height = 1}).Trailer();
        ASSERT_TRUE(bad.Save((in_ / "bad.gif").string()));

        const GifWriter whole = Good(40, 30, false, 4);
        // Cutting at half the size lands inside the image data, well past the 25 bytes of header
        // and map.
        cutSize_ = whole.Size() / 2;
        ASSERT_TRUE(SaveBytes((in_ / "cut.gif").string(), whole.Truncated(cutSize_)));

        // A good first image, then one whose code size is refused.
        GifWriter late;
        late.Header(12, 6, Map4(), 0).Image({.width = 12, .height = 6, .flags = ImageFlags(false, false, 2)});
        late.Pixels(2, TestIndices(72, 4, 5));
        // Signature and screen descriptor take 13 bytes and the four-colour map 12.
        firstImageAt_ = 13 + 12;
        secondImageAt_ = late.Size();
        // After the descriptor come a code size of 11 and an empty block that ends the data. The
        // trailer follows, so the rest of the file stays well formed.
        late.Image({.left = 2, .top = 1, .width = 4, .height = 2, .flags = 0}).Raw({11, 0}).Trailer();
        lateSize_ = late.Size();
        ASSERT_TRUE(late.Save((in_ / "late.gif").string()));

        // Must appear neither among the pictures nor in the report.
        std::ofstream(in_ / "notes.txt") << "not a picture";
        // The link leads from nested back to the input folder, so a walk that followed it blindly
        // would not end.
        fs::create_directory_symlink("..", in_ / "nested" / "loop");
        // A link that stays within the tree is followed: the files of nested are expected a second
        // time under inside.
        fs::create_directory_symlink("nested", in_ / "inside");
        fs::create_directories(dir_.path() / "elsewhere");
        ASSERT_TRUE(Good(3, 3, false, 6).Save((dir_.path() / "elsewhere" / "x.gif").string()));
        // Both links out of the tree, this one to a folder and the next to a file, are expected to
        // be left out.
        fs::create_directory_symlink(dir_.path() / "elsewhere", in_ / "away");
        fs::create_symlink(dir_.path() / "elsewhere" / "x.gif", in_ / "away.gif");
    }

    // Runs share the scratch folder, so one must finish before the next begins; other files there,
    // such as one.ppm, survive between runs.
    ToolRun Decode(const std::vector<std::string>& arguments) { return Finish(Start(arguments, scratch_), scratch_); }

    TempDir dir_;
    fs::path in_, out_, scratch_;
    // Size and offsets in bytes, measured while the files are written, so that expectations need
    // not repeat the length of the compressed data.
    size_t cutSize_ = 0;
    size_t firstImageAt_ = 0, secondImageAt_ = 0, lateSize_ = 0;
};

// The folder given keeps its name, "in", below the output folder; inside/ is
// a link to nested/, whose files are decoded once, under their names in nested/.
const std::set<std::string> kTablePictures = {"in/A.png", "in/nested/C.png", "in/nested/deeper/b.png", "in/cut.png",
                                              "in/late.png"};

TEST_F(CollectionTest, EachAcceptedPictureGoesToItsRelativePath) {
    const ToolRun run = Decode({in_.string(), "--out", out_.string(), "--report", (dir_.path() / "r.jsonl").string()});
    EXPECT_EQ(run.status, 1) << run.err;  // bad.gif is refused
    EXPECT_EQ(Summary(run), "5 accepted, 1 refused, 3 with reports (4 skipped)");
    EXPECT_EQ(Names(Tree(out_)), kTablePictures);
    for (const std::string& name : kTablePictures) EXPECT_TRUE(IsPalettePng(out_ / name)) << name;

    // The one-file contract's PPM of the same file has the same pels.
    for (const auto& [gif, png] : std::map<std::string, std::string>{{"A.GIF", "in/A.png"}, {"cut.gif", "in/cut.png"}, {"nested/deeper/b.gif", "in/nested/deeper/b.png"}}) {
        ASSERT_EQ(Decode({(in_ / gif).string(), (scratch_ / "one.ppm").string()}).status, 0);
        EXPECT_EQ(PngAsPpm(out_ / png), ReadFile(scratch_ / "one.ppm")) << gif;
    }
}

TEST_F(CollectionTest, TheReportDescribesEveryFileOfTheTable) {
    const fs::path report = dir_.path() / "r.jsonl";
    Decode({in_.string(), "--report", report.string()});
    const std::map<std::string, Json> records = Records(report);
    std::set<std::string> paths;
    for (const auto& [path, record] : records) paths.insert(path.substr(in_.string().size() + 1));
    EXPECT_EQ(paths, (std::set<std::string>{"A.GIF", "bad.gif", "cut.gif", "late.gif", "nested/C.Gif", "nested/deeper/b.gif",
                                            "away", "away.gif", "inside/loop", "nested/loop"}));
    EXPECT_EQ(records.at((in_ / "nested" / "C.Gif").string())["other_names"],
              Json::array({(in_ / "inside" / "C.Gif").string()}));

    const Json& bad = records.at((in_ / "bad.gif").string());
    EXPECT_EQ(bad["status"], "refused");
    EXPECT_EQ(bad["verdict"], "refused");
    EXPECT_EQ(bad["output"], nullptr);
    EXPECT_EQ(bad["screen"], nullptr);
    EXPECT_EQ(bad["blocks"], Json::parse(R"([{"type":"signature","offset":0,"length":6,"text":"GIF89a"}])"));
    // Reports name the file as the program does: C:\ and backslashes.
    std::string programName = "C:" + (in_ / "bad.gif").string();
    std::replace(programName.begin(), programName.end(), '/', '\\');
    EXPECT_EQ(bad["reports"], (Json::array({{{"title", "File Error"},
                                             {"text", programName + " is not a valid GIF File"},
                                             {"offset", 6}}})));

    // The truncated file: its image cut short, the three reports at the end.
    const Json& cut = records.at((in_ / "cut.gif").string());
    EXPECT_EQ(cut["status"], "accepted");
    EXPECT_EQ(cut["verdict"], "damaged");
    EXPECT_EQ(cut["size"], cutSize_);
    const Json& image = cut["blocks"][3];
    EXPECT_EQ(image["type"], "image");
    EXPECT_EQ(image["offset"], 25);
    EXPECT_EQ(image["length"], cutSize_ - 25);
    EXPECT_EQ(image["cut_short"], true);
    EXPECT_EQ(cut["blocks"][4], (Json{{"type", "end_of_file"}, {"offset", cutSize_}}));
    EXPECT_EQ(cut["blocks"].size(), 5u);
    const Json eof = {{"title", "File Error"}, {"text", "Read Past End Of File"}, {"offset", cutSize_}};
    const Json badReturn = {{"title", "GIF Decoder Error"}, {"text", "Bad Return - GetNextCode"}, {"offset", cutSize_}};
    EXPECT_EQ(cut["reports"], (Json::array({eof, badReturn, eof})));

    // The report of the second image stands past the first image, at the
    // code-size byte that the decoder refused.
    const Json& late = records.at((in_ / "late.gif").string());
    EXPECT_EQ(late["status"], "accepted");
    EXPECT_EQ(late["verdict"], "damaged");
    EXPECT_EQ(records.at((in_ / "A.GIF").string())["verdict"], "valid");
    ASSERT_EQ(late["blocks"].size(), 6u) << late.dump();
    EXPECT_EQ(late["blocks"][3]["offset"], firstImageAt_);
    EXPECT_EQ(late["blocks"][3]["length"], secondImageAt_ - firstImageAt_);
    EXPECT_EQ(late["blocks"][4], (Json{{"type", "image"}, {"offset", secondImageAt_}, {"length", 12}, {"left", 2},
                                       {"top", 1}, {"width", 4}, {"height", 2}, {"interlaced", false},
                                       {"local_color_map", false}, {"local_color_map_entries", 0}, {"bits_per_pixel", 1}}));
    EXPECT_EQ(late["blocks"][5], (Json{{"type", "trailer"}, {"offset", lateSize_ - 1}, {"length", 1}, {"bytes_after", 0}}));
    EXPECT_EQ(late["reports"], (Json::array({{{"title", "GIF Decoder Error"},
                                              {"text", "Bad Code Size - 9 < sCodeSize < 2"},
                                              {"offset", secondImageAt_ + 11}}})));
}

// The modification time of a file, in nanoseconds.
int64_t Modified(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return -1;
    return int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// Sets a file's modification time, `seconds` from now.
void Touch(const fs::path& path, int seconds) {
    timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A rerun over a picture that is there already: what it keeps and what it
// redoes. The first run writes A's picture an hour after its source was
// changed; each case then changes the source or the picture. Each case is a
// test of its own: a run under a sanitizer takes a second or more.
class CollectionRerunTest;

struct RerunCase {
    const char* name;
    std::string format;
    void (*change)(CollectionRerunTest& test, const fs::path& output);
    bool kept;
    std::vector<std::string> options = {};
};

void PrintTo(const RerunCase& c, std::ostream* os) { *os << c.name; }

class CollectionRerunTest : public CollectionTest, public testing::WithParamInterface<RerunCase> {
public:
    fs::path Source() const { return in_ / "A.GIF"; }

    // The whole PNG of a picture one line taller than A's.
    std::string TallerPng() {
        const fs::path taller = dir_.path() / "taller.gif";
        EXPECT_TRUE(Good(9, 6, false, 1).Save(taller.string()));
        EXPECT_EQ(Decode({taller.string(), "--out", (dir_.path() / "taller").string()}).status, 0);
        return ReadFile(dir_.path() / "taller" / "taller.png");
    }
};

TEST_P(CollectionRerunTest, KeepsOnlyAWholePictureNoOlderThanItsSource) {
    const RerunCase& c = GetParam();
    const fs::path a = Source(), report = dir_.path() / "r.jsonl";
    Touch(a, -3600);
    const fs::path output = out_ / ("A." + c.format);
    ASSERT_EQ(Decode({a.string(), "--out", out_.string(), "--format", c.format}).status, 0);
    struct stat before {};
    ASSERT_EQ(stat(output.c_str(), &before), 0);
    c.change(*this, output);
    const std::string left = ReadFile(output);
    const int64_t leftAt = Modified(output);

    std::vector<std::string> arguments = {a.string(), "--out", out_.string(), "--format", c.format, "--report",
                                          report.string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = Decode(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    const Json record = Records(report).at(a.string());
    EXPECT_EQ(record["output_status"], c.kept ? "kept" : "written");
    struct stat after {};
    ASSERT_EQ(stat(output.c_str(), &after), 0);
    if (c.kept) {
        EXPECT_EQ(ReadFile(output), left);
        EXPECT_EQ(Modified(output), leftAt);
        EXPECT_EQ(after.st_ino, before.st_ino);
        return;
    }
    EXPECT_NE(after.st_ino, before.st_ino);
    ASSERT_EQ(Decode({a.string(), (scratch_ / "now.ppm").string()}).status, 0);
    EXPECT_EQ(c.format == "png" ? PngAsPpm(output).value_or("") : ReadFile(output), ReadFile(scratch_ / "now.ppm"));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, CollectionRerunTest,
    testing::Values(
        RerunCase{"AWholePng", "png", [](CollectionRerunTest&, const fs::path&) {}, true},
        RerunCase{"AWholePpm", "ppm", [](CollectionRerunTest&, const fs::path&) {}, true},
        RerunCase{"APictureAsOldAsItsSource", "png", [](CollectionRerunTest& test, const fs::path& out) {
                      timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
                      struct stat source {};
                      ASSERT_EQ(stat(test.Source().c_str(), &source), 0);
                      times[1] = source.st_mtim;
                      ASSERT_EQ(utimensat(AT_FDCWD, out.c_str(), times, 0), 0);
                  }, true},
        RerunCase{"ASourceChangedAfterItsPicture", "png",
                  [](CollectionRerunTest& test, const fs::path&) { Touch(test.Source(), 7200); }, false},
        RerunCase{"ASourceReplacedByANewerFile", "ppm", [](CollectionRerunTest& test, const fs::path&) {
                      ASSERT_TRUE(Good(9, 5, false, 77).Save(test.Source().string()));
                      Touch(test.Source(), 7200);
                  }, false},
        RerunCase{"SevenBytesOfGarbage", "png", [](CollectionRerunTest&, const fs::path& out) {
                      std::ofstream(out, std::ios::trunc) << "garbage";
                  }, false},
        RerunCase{"APngCutShort", "png", [](CollectionRerunTest&, const fs::path& out) {
                      fs::resize_file(out, fs::file_size(out) - 13);
                  }, false},
        RerunCase{"APngWithAByteChanged", "png", [](CollectionRerunTest&, const fs::path& out) {
                      std::string bytes = ReadFile(out);
                      bytes[bytes.size() / 2] ^= 0x01;
                      std::ofstream(out, std::ios::binary | std::ios::trunc) << bytes;
                  }, false},
        RerunCase{"APngWithBytesAfterItsEnd", "png", [](CollectionRerunTest&, const fs::path& out) {
                      std::ofstream(out, std::ios::app) << "x";
                  }, false},
        RerunCase{"APngOfAnotherSize", "png", [](CollectionRerunTest& test, const fs::path& out) {
                      const std::string taller = test.TallerPng();
                      std::ofstream(out, std::ios::binary | std::ios::trunc) << taller;
                  }, false},
        RerunCase{"APngWhereAPpmIsAskedFor", "ppm", [](CollectionRerunTest& test, const fs::path& out) {
                      const std::string taller = test.TallerPng();
                      std::ofstream(out, std::ios::binary | std::ios::trunc) << taller;
                  }, false},
        RerunCase{"APpmOneByteShort", "ppm", [](CollectionRerunTest&, const fs::path& out) {
                      fs::resize_file(out, fs::file_size(out) - 1);
                  }, false},
        RerunCase{"AWholePictureForced", "png", [](CollectionRerunTest&, const fs::path&) {}, false, {"--force"}}),
    [](const testing::TestParamInfo<RerunCase>& param) { return std::string(param.param.name); });

// With no report asked for, a picture that is kept needs nothing of its
// source: the file is not decoded again. Here the source is cut short after
// its picture was made (its time put back): a decode would report the cut.
TEST_F(CollectionTest, AKeptPictureIsNotDecodedAgainUnlessAReportIsAsked) {
    const fs::path a = in_ / "A.GIF", report = dir_.path() / "r.jsonl";
    ASSERT_EQ(Decode({a.string(), "--out", out_.string()}).status, 0);
    const std::string picture = ReadFile(out_ / "A.png");
    struct stat source {};
    ASSERT_EQ(stat(a.c_str(), &source), 0);
    fs::resize_file(a, fs::file_size(a) - 4);
    const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);

    ToolRun run = Decode({a.string(), "--out", out_.string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Summary(run), "1 accepted, 0 refused, 0 with reports (1 already there, kept)");
    run = Decode({a.string(), "--out", out_.string(), "--report", report.string()});
    EXPECT_EQ(Summary(run), "1 accepted, 0 refused, 1 with reports (1 already there, kept)");
    const Json record = Records(report).at(a.string());
    EXPECT_EQ(record["output_status"], "kept");
    EXPECT_FALSE(record["reports"].empty());
    EXPECT_EQ(ReadFile(out_ / "A.png"), picture);
}

// --keep-times gives each picture its source's modification time, which a
// rerun then finds no older than the source.
TEST_F(CollectionTest, KeepTimesGivesEachPictureItsSourcesTime) {
    Touch(in_ / "A.GIF", -86400);
    Touch(in_ / "nested" / "C.Gif", -3600);
    ToolRun run = Decode({"--keep-times", in_.string(), "--out", out_.string()});
    EXPECT_EQ(Modified(out_ / "in" / "A.png"), Modified(in_ / "A.GIF"));
    EXPECT_EQ(Modified(out_ / "in" / "nested" / "C.png"), Modified(in_ / "nested" / "C.Gif"));
    run = Decode({"--keep-times", in_.string(), "--out", out_.string()});
    EXPECT_NE(Summary(run).find("(5 already there, kept"), std::string::npos) << run.err;
}

// Root may write anywhere, but not below a file: both folders here lie under one.
TEST_F(CollectionTest, AFolderThatCannotBeWrittenIsSaidSoAndNothingIsHalfWritten) {
    fs::create_directories(out_ / "in");
    std::ofstream(out_ / "in" / "nested") << "a file where a folder should be";
    ToolRun run = Decode({in_.string(), "--out", out_.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot make the folder " + (out_ / "in" / "nested").string()), std::string::npos) << run.err;
    EXPECT_NE(Summary(run).find("2 not written"), std::string::npos) << run.out;
    std::set<std::string> expected = kTablePictures;
    expected.erase("in/nested/C.png");
    expected.erase("in/nested/deeper/b.png");
    expected.insert("in/nested");
    EXPECT_EQ(Names(Tree(out_)), expected);

    run = Decode({in_.string(), "--out", (out_ / "in" / "nested" / "sub").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot make the output folder"), std::string::npos) << run.err;
}

TEST_F(CollectionTest, AUsageErrorIsOneLineWithAHint) {
    const std::string in = in_.string();
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{}, "no input given"},
        {{in}, "say where the results go"},
        {{in, "--out"}, "--out"},
        {{"-j", "0", in, "--out", "x"}, "--jobs"},
        {{"-j0", in, "--out", "x"}, "--jobs"},
        {{"--format", "bmp", in, "--out", "x"}, "--format"},
        {{"--info", in, "--out", "x"}, "--info describes files"},
        {{"--bogus", "a", "b"}, "--bogus"},
        {{in, "--out", "a", "--out=b"}, "--out is given more than once"},
        {{in, "--report", "a", "--report", "b"}, "--report is given more than once"},
        {{"--memory", "0", in, "--out", "x"}, "--memory: 0 is not a size"},
        {{"--memory=lots", in, "--out", "x"}, "--memory: lots is not a size"},
        {{"--memory", "4Q", in, "--out", "x"}, "--memory: 4Q is not a size"},
    };
    for (const auto& [arguments, message] : cases) {
        const ToolRun run = Decode(arguments);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
        EXPECT_TRUE(run.err.starts_with("kelvo-decode: ")) << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.ends_with(" (kelvo-decode --help lists the options)\n")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CollectionTest, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const ToolRun run = Decode({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        for (const char* name : {"usage: kelvo-decode INPUT.gif OUTPUT.ppm", "--out DIR", "--report FILE", "-j,--jobs N",
                                 "Exit status"})
            EXPECT_NE(run.out.find(name), std::string::npos) << name;
    }
    const ToolRun run = Decode({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("kelvo-decode ")) << run.out;
}

TEST_F(CollectionTest, OptionsTakeTheirValuesInEitherForm) {
    const fs::path report = dir_.path() / "r.jsonl";
    const ToolRun run = Decode({"-j2", "--format=ppm", "--out=" + out_.string(), "--report=" + report.string(),
                                (in_ / "A.GIF").string(), "--quiet"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(Tree(out_)), (std::set<std::string>{"A.ppm"}));
    EXPECT_EQ(Records(report).size(), 1u);
    // After "--" a name that looks like an option is an input.
    const ToolRun dashed = Decode({"--out", out_.string(), "--", "-A.GIF"});
    EXPECT_EQ(dashed.status, 1);
    EXPECT_NE(dashed.err.find("-A.GIF: No such file or directory"), std::string::npos) << dashed.err;
}

// Each folder given keeps its own name below the output folder, as cp -r
// does, so that the disks of an archive never meet; a file given alone goes
// to the output folder itself, and "." puts its files there too. Names that
// would still be one (P.GIF and P.gif, the same name on two command lines)
// take a suffix ~2, ~3 ... in the order of the places, after every name
// that is free.
TEST_F(CollectionTest, EachFolderKeepsItsNameAndNamesThatMeetTakeASuffix) {
    const fs::path root = dir_.path() / "archive";
    for (const char* name : {"disk1/PICS/IMAGE001.GIF", "disk2/PICS/IMAGE001.GIF", "disk2/PICS/P.GIF",
                             "disk2/PICS/P.gif", "disk2/PICS/P~2.gif", "disk2/PICS/Q.gif", "loose/Q.GIF"}) {
        fs::create_directories((root / name).parent_path());
        ASSERT_TRUE(Good(3, 2, false, 9).Save((root / name).string()));
    }
    const std::string disk1 = (root / "disk1").string(), disk2 = (root / "disk2").string();
    const struct {
        std::vector<std::string> inputs;
        fs::path cwd;
        std::map<std::string, std::string> outputs;  // source below the archive to picture below --out
    } cases[] = {
        {{disk1, disk2 + "/"},
         {},
         {{"disk1/PICS/IMAGE001.GIF", "disk1/PICS/IMAGE001.png"},
          {"disk2/PICS/IMAGE001.GIF", "disk2/PICS/IMAGE001.png"},
          {"disk2/PICS/P.GIF", "disk2/PICS/P.png"},
          {"disk2/PICS/P.gif", "disk2/PICS/P~3.png"},
          {"disk2/PICS/P~2.gif", "disk2/PICS/P~2.png"},
          {"disk2/PICS/Q.gif", "disk2/PICS/Q.png"}}},
        {{(root / "disk2" / "PICS" / "Q.gif").string(), (root / "loose" / "Q.GIF").string()},
         {},
         {{"loose/Q.GIF", "Q.png"}, {"disk2/PICS/Q.gif", "Q~2.png"}}},
        {{"."}, root / "disk1", {{"disk1/PICS/IMAGE001.GIF", "PICS/IMAGE001.png"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.inputs));
        fs::remove_all(out_);
        const fs::path report = dir_.path() / "r.jsonl";
        std::vector<std::string> arguments = c.inputs;
        arguments.insert(arguments.end(), {"--out", out_.string(), "--report", report.string()});
        const fs::path before = fs::current_path();
        if (!c.cwd.empty()) fs::current_path(c.cwd);
        const ToolRun run = Decode(arguments);
        fs::current_path(before);
        EXPECT_EQ(run.status, 0) << run.err;
        std::map<std::string, std::string> outputs;
        for (const auto& [path, record] : Records(report)) {
            const fs::path source = c.cwd.empty() ? fs::path(path) : c.cwd / path;
            outputs[fs::relative(source, root).string()] = record["output"];
        }
        EXPECT_EQ(outputs, c.outputs);
        std::set<std::string> pictures;
        for (const auto& [source, picture] : c.outputs) pictures.insert(picture);
        EXPECT_EQ(Names(Tree(out_)), pictures);
    }
}

// The records on standard output, by path, as Records gives them.
std::vector<std::string> PathsOf(const std::string& lines) {
    std::vector<std::string> paths;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) paths.push_back(Json::parse(line)["path"]);
    return paths;
}

// --report - writes the same records as a report file, in the same order, on
// standard output; the summary and the progress stay on standard error.
TEST_F(CollectionTest, TheReportGoesToStandardOutputInInputOrder) {
    const fs::path report = dir_.path() / "r.jsonl";
    ASSERT_EQ(Decode({"-j4", in_.string(), "--report", report.string()}).status, 1);
    const ToolRun run = Decode({"-j4", in_.string(), "--report", "-"});
    EXPECT_EQ(run.status, 1);
    std::ofstream(scratch_ / "out.jsonl") << run.out;
    EXPECT_EQ(RecordLines(scratch_ / "out.jsonl"), RecordLines(report));
    const std::vector<std::string> paths = PathsOf(run.out);
    EXPECT_EQ(paths.size(), 10u);  // 6 files and 4 links not followed
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    EXPECT_EQ(Summary(run), "5 accepted, 1 refused, 3 with reports (4 skipped)");
}

// Names from a list: a newline-separated one read from standard input, and a
// NUL-separated one whose name holds a newline. Each listed file keeps its
// path as listed below the output folder (without a leading / or anything up
// to a ..), each listed folder its whole path.
TEST_F(CollectionTest, FilesFromAListKeepTheirPathsAsListed) {
    const fs::path odd = in_ / "nested" / "two\nlines.gif";
    fs::copy_file(in_ / "A.GIF", odd);
    fs::current_path(dir_.path());
    const struct {
        std::string list;
        std::vector<std::string> options;
        std::set<std::string> pictures;
    } cases[] = {
        {"in/A.GIF\nin/nested/C.Gif\r\n\n", {"--files-from", "-"}, {"in/A.png", "in/nested/C.png"}},
        {"./in/nested/../A.GIF", {"--files-from", "-"}, {"A.png"}},
        {"in/nested/deeper", {"--files-from", "-"}, {"in/nested/deeper/b.png"}},
        {"in/nested/two\nlines.gif" + std::string(1, '\0') + "in/A.GIF",
         {"--files-from", (scratch_ / "list").string(), "-0"},
         {"in/nested/two\nlines.png", "in/A.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        fs::remove_all(out_);
        std::ofstream(scratch_ / "list", std::ios::binary) << c.list;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--out", out_.string()});
        const ToolRun run = Finish(Start(arguments, scratch_, {.input = scratch_ / "list"}), scratch_);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Names(Tree(out_)), c.pictures);
    }
    const ToolRun run = Decode({"--files-from", (scratch_ / "none").string(), "--out", out_.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot read the list " + (scratch_ / "none").string() + ": No such file or directory"),
              std::string::npos)
        << run.err;
}

// Patterns are matched against the path below the folder given ('*' crosses
// folders); --include keeps only what matches one, --exclude drops what
// matches one. --dry-run lists what would be done and where, and makes, writes
// and removes nothing.
TEST_F(CollectionTest, IncludeExcludeAndADryRunChooseWhatIsDone) {
    const std::string in = in_.string();
    const struct {
        std::vector<std::string> options;
        std::set<std::string> sources;  // below in_
    } cases[] = {
        // inside/ is a link to nested/: its files are decoded as nested's
        // unless the patterns leave only the names through the link.
        {{}, {"A.GIF", "bad.gif", "cut.gif", "late.gif", "nested/C.Gif", "nested/deeper/b.gif"}},
        {{"--include", "nested/*"}, {"nested/C.Gif", "nested/deeper/b.gif"}},
        {{"--include", "inside/*"}, {"inside/C.Gif", "inside/deeper/b.gif"}},
        {{"--include=*.Gif", "--include", "A.*"}, {"A.GIF", "nested/C.Gif"}},
        {{"--exclude", "*/deeper/*", "--exclude", "[bcl]*"}, {"A.GIF", "nested/C.Gif"}},
        {{"--include", "nested/*", "--exclude", "*.gif"}, {"nested/C.Gif"}},
        {{"--include", "C.Gif"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {in, "--out", out_.string(), "--report", (dir_.path() / "r.jsonl").string(), "--dry-run"});
        const ToolRun run = Decode(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        std::set<std::string> sources;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            const size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            const std::string source = line.substr(0, tab).substr(in.size() + 1);
            EXPECT_EQ(line.substr(tab + 1), (out_ / "in" / source).replace_extension(".png").string());
            sources.insert(source);
        }
        EXPECT_EQ(sources, c.sources);
        EXPECT_EQ(run.err, std::to_string(c.sources.size()) + " files would be decoded, their pictures below " +
                               out_.string() + "; nothing was written\n");
        EXPECT_FALSE(fs::exists(out_));
        EXPECT_FALSE(fs::exists(dir_.path() / "r.jsonl"));
    }
}

// --shard K/N: for N = 1, 2 and 7 (a test each) the parts together are the
// whole run, no file twice, each part the same on every run.
class CollectionShardsTest : public CollectionTest, public testing::WithParamInterface<int> {};

TEST_P(CollectionShardsTest, AreDisjointAndTogetherWhole) {
    const int parts = GetParam();
    fs::create_directories(in_ / "many");
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Good(2, 2, false, 20 + i).Save((in_ / "many" / ("F" + std::to_string(i) + ".gif")).string()));
    const ToolRun whole = Decode({in_.string(), "--report", "-", "--quiet"});
    std::vector<std::string> all = PathsOf(whole.out);
    ASSERT_EQ(all.size(), 40u);  // 36 files and 4 links not followed
    std::vector<std::string> joined;
    size_t largest = 0;
    for (int part = 1; part <= parts; ++part) {
        const std::string shard = std::to_string(part) + "/" + std::to_string(parts);
        const ToolRun run = Decode({in_.string(), "--report", "-", "--quiet", "--shard", shard});
        const std::vector<std::string> paths = PathsOf(run.out);
        EXPECT_EQ(PathsOf(Decode({"--shard=" + shard, in_.string(), "--report", "-"}).out), paths);
        joined.insert(joined.end(), paths.begin(), paths.end());
        largest = std::max(largest, paths.size());
    }
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(joined, all);
    if (parts > 1) {
        EXPECT_LT(largest, all.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CollectionShardsTest, testing::Values(1, 2, 7),
                         [](const testing::TestParamInfo<int>& param) {
                             return "In" + std::to_string(param.param) + (param.param == 1 ? "Part" : "Parts");
                         });

// On a terminal narrower than the progress line the line is cut to leave
// the last column free, so that a redraw never wraps onto a row of its own.
TEST_F(CollectionTest, TheProgressLineFitsTheTerminal) {
    for (const unsigned short columns : {30, 60}) {
        SCOPED_TRACE(columns);
        fs::remove_all(out_);
        int terminal = -1;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        const std::string binary = KELVO_DECODE_PATH, in = in_.string(), out = out_.string();
        const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(binary.c_str(), binary.c_str(), "-j1", in.c_str(), "--out", out.c_str(), nullptr);
            _exit(127);
        }
        std::string shown;
        char buffer[4096];
        for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(n));
        close(terminal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(WEXITSTATUS(status), 1);  // bad.gif is refused
        size_t lines = 0;
        for (size_t at = shown.find('['); at != std::string::npos; at = shown.find('[', at + 1)) {
            if (at == 0 || shown[at - 1] != '\r') continue;
            const std::string line = shown.substr(at, shown.find('\033', at) - at);
            EXPECT_LT(line.size(), columns) << line;
            ++lines;
        }
        EXPECT_GE(lines, 1u) << shown;
    }
}

// The rate counts the bytes the decoder read: a refused file of 2 GB, sparse,
// is read for a few bytes only.
TEST_F(CollectionTest, TheRateCountsTheBytesRead) {
    const fs::path sparse = dir_.path() / "sparse.gif";
    std::ofstream(sparse) << "GIF89a";
    fs::resize_file(sparse, uint64_t{2} << 30);
    const ToolRun run = Decode({sparse.string(), (in_ / "A.GIF").string(), "-j1", "--out", out_.string()});
    EXPECT_EQ(run.status, 1);
    double rate = -1;
    const size_t at = run.err.find("2/2 files, ");
    ASSERT_NE(at, std::string::npos) << run.err;
    ASSERT_EQ(std::sscanf(run.err.c_str() + at, "2/2 files, %lf MB/s", &rate), 1) << run.err;
    EXPECT_LT(rate, 100) << run.err;
}

// The PNG library (and zlib with it) is loaded by the worker that writes the
// first PNG; a run of PPM pictures never loads it.
TEST_F(CollectionTest, ThePngLibraryIsLoadedOnlyToWriteAPng) {
    const StartOptions traced = {.environment = {"LD_DEBUG=libs"}};
    for (const auto& [format, loaded] : {std::pair{"ppm", false}, std::pair{"png", true}}) {
        SCOPED_TRACE(format);
        const ToolRun run = Finish(Start({"-j1", (in_ / "A.GIF").string(), "--out", (out_ / format).string(),
                                          "--format", format}, scratch_, traced),
                                   scratch_);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err.find("libspng.so") != std::string::npos, loaded) << run.err.substr(0, 2000);
    }
}

TEST_F(CollectionTest, InfoDescribesAFileAsText) {
    const ToolRun run = Decode({"--info", (in_ / "late.gif").string()});
    EXPECT_EQ(run.status, 0);
    const std::string expected =
        (in_ / "late.gif").string() + ": " + std::to_string(lateSize_) +
        " bytes\n"
        "           0  signature \"GIF87a\"\n"
        "  screen 12 x 6, global colour map Y, 8 bits of colour, 4 colours, background 0 (#" ;
    EXPECT_EQ(run.out.substr(0, expected.size()), expected) << run.out;
    EXPECT_NE(run.out.find("  " + std::to_string(secondImageAt_) +
                           "  image at 2,1, 4 x 2, not interlaced, no local colour map, 12 bytes\n"
                           "              report at " + std::to_string(secondImageAt_ + 11) +
                           ": GIF Decoder Error: Bad Code Size - 9 < sCodeSize < 2\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  accepted, damaged, 1 report, decoded in "), std::string::npos) << run.out;
}

// A file of 16 GB of stray zeros after its header (sparse, so it costs no
// disk) runs out of time; a worker killed from outside is recorded; the batch
// goes on with the others.
TEST_F(CollectionTest, AFileThatTakesTooLongOrAWorkerThatDiesIsRecordedAndTheBatchGoesOn) {
    const fs::path fifo = dir_.path() / "endless.gif";
    ASSERT_TRUE(Good(2, 2, false, 9).Truncated(13 + 12).size() == 25);
    ASSERT_TRUE(SaveBytes(fifo.string(), Good(2, 2, false, 9).Truncated(13 + 12)));
    fs::resize_file(fifo, uint64_t{16} << 30);
    const fs::path report = dir_.path() / "r.jsonl";
    ToolRun run = Decode({"-j", "2", "--timeout", "0.5", fifo.string(), (in_ / "A.GIF").string(), "--out", out_.string(),
                      "--report", report.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Summary(run), "1 accepted, 1 refused, 0 with reports (1 timed out)") << run.err;
    EXPECT_TRUE(fs::exists(out_ / "A.png"));
    std::map<std::string, Json> records = Records(report);
    EXPECT_EQ(records.at(fifo.string())["status"], "timed out");
    EXPECT_EQ(records.at(fifo.string())["verdict"], "skipped");
    EXPECT_EQ(records.at(fifo.string())["error"], "not finished within 0.5 s");

    const pid_t parent = Start({"-j", "1", fifo.string(), (in_ / "A.GIF").string(), "--out", out_.string(), "--force",
                                "--report", report.string()},
                               scratch_);
    // The one worker is the parent's only child; it is stuck on the FIFO.
    pid_t worker = 0;
    for (int i = 0; i < 200 && worker == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::vector<pid_t> children = ChildrenOf(parent);
        if (!children.empty()) worker = children.front();
    }
    ASSERT_NE(worker, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(worker, SIGKILL);
    run = Finish(parent, scratch_);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Summary(run), "1 accepted, 1 refused, 0 with reports (1 worker died)");
    records = Records(report);
    EXPECT_EQ(records.at(fifo.string())["status"], "worker died");
    EXPECT_EQ(records.at((in_ / "A.GIF").string())["status"], "accepted");
}

// 100,000 extension blocks: a description of several megabytes, which the
// worker keeps in a scratch file past a few, comes out whole and in order.
TEST_F(CollectionTest, AFileOfManyBlocksIsDescribedWhole) {
    constexpr size_t kExtensions = kManyExtensions;
    const fs::path path = dir_.path() / "many.gif";
    ASSERT_TRUE(ManyBlocks().Save(path.string()));
    const fs::path report = dir_.path() / "r.jsonl";
    ASSERT_EQ(Decode({path.string(), "--report", report.string()}).status, 0);
    EXPECT_GT(fs::file_size(report), size_t{5} << 20);  // past the 4 MiB the worker keeps in memory
    const Json record = Records(report).at(path.string());
    const Json& blocks = record["blocks"];
    ASSERT_EQ(blocks.size(), 3 + kExtensions + 1);
    for (size_t i = 0; i < kExtensions; ++i) {
        const Json expected = {{"type", "extension"}, {"offset", 25 + 3 * i}, {"length", 3}, {"function_code", 0xFE}};
        if (blocks[3 + i] != expected) FAIL() << i << ": " << blocks[3 + i].dump();
    }
    EXPECT_EQ(blocks.back()["offset"], 25 + 3 * kExtensions);
}

// Accepted by its header, but a screen of no pels has no master bitmap: no
// picture, as in the one-file form (its status 3), and counted apart.
TEST_F(CollectionTest, AFileWithoutABitmapHasNoPicture) {
    GifWriter empty;
    empty.Header(0, 5, Map4()).Trailer();
    const fs::path path = dir_.path() / "empty.gif";
    ASSERT_TRUE(empty.Save(path.string()));
    const fs::path report = dir_.path() / "r.jsonl";
    const ToolRun run = Decode({path.string(), "--out", out_.string(), "--report", report.string()});
    EXPECT_EQ(run.status, 1);
    // The summary counts the file as refused, with its reason in the brackets.
    EXPECT_EQ(Summary(run), "0 accepted, 1 refused, 0 with reports (1 without a bitmap)");
    EXPECT_TRUE(Tree(out_).empty());
    const Json record = Records(report).at(path.string());
    EXPECT_EQ(record["status"], "no bitmap");
    EXPECT_EQ(record["output"], nullptr);
    // The screen is still described, whereas bad.gif has null there.
    EXPECT_EQ(record["screen"]["width"], 0);
    EXPECT_EQ(record["blocks"].back(), (Json{{"type", "trailer"}, {"offset", 25}, {"length", 1}, {"bytes_after", 0}}));
}

// A file that another program holds cannot be opened: its record says so,
// with nothing read from it.
TEST_F(CollectionTest, AFileThatCannotBeOpenedIsRecordedSayingWhy) {
    const fs::path path = in_ / "A.GIF";
    const int held = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const fs::path report = dir_.path() / "r.jsonl";
    const ToolRun run = Decode({path.string(), "--out", out_.string(), "--report", report.string()});
    close(held);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Summary(run), "0 accepted, 1 refused, 1 with reports");
    EXPECT_TRUE(Tree(out_).empty());
    const Json record = Records(report).at(path.string());
    EXPECT_EQ(record["status"], "refused");
    EXPECT_EQ(record["verdict"], "unreadable");
    EXPECT_EQ(record["screen"], nullptr);
    EXPECT_EQ(record["blocks"], Json::array());
    std::string programName = "C:" + path.string();
    std::replace(programName.begin(), programName.end(), '/', '\\');
    EXPECT_EQ(record["reports"], (Json::array({{{"title", "File Error"},
                                                {"text", programName + " cannot be opened: in use by another program"},
                                                {"offset", 0}}})));
}

// Corrupt codes can reach table entries above the free slot, which hold what
// earlier images left there: a worker clears the decoder's tables between
// files, so that each comes out as it does alone.
TEST_F(CollectionTest, AFileComesOutTheSameAfterOthersAsAlone) {
    const std::vector<Rgb> map = TestMap(8);
    GifWriter poison;
    // 200 x 100 pels of mixed runs and noise in 256 colours, meant to fill the decoder's table
    // well past entry 300.
    poison.Header(200, 100, map).Image({.width = 200, .height = 100, .flags = 0}).Pixels(8, TestIndices(20000, 256, 11));
    poison.Trailer();
    ASSERT_TRUE(poison.Save((dir_.path() / "a-poison.gif").string()));
    // 300 is no entry yet; entry 259 then extends it, so that code 259 walks
    // through the stale entry 300.
    GifWriter victim;
    victim.Header(7, 1, map).Image({.width = 7, .height = 1, .flags = 0});
    // Each pair is a code and its width in bits. With a code size of 8, 256 clears the table, 257
    // ends the data and the first free entry is 258. So 65 followed by 300 makes entry 258, and
    // 300 followed by 66 makes entry 259.
    victim.CodeStream(8, {{256, 9}, {65, 9}, {300, 9}, {66, 9}, {259, 9}, {257, 9}}).Trailer();
    const fs::path victimPath = dir_.path() / "b-victim.gif";
    ASSERT_TRUE(victim.Save(victimPath.string()));

    // The reference: a process of its own, whose tables no other file has touched.
    ASSERT_EQ(Decode({victimPath.string(), (scratch_ / "alone.ppm").string()}).status, 0);
    // With one worker, the same process decodes both files, the poison first as the inputs are
    // ordered. With more, the victim could land in a fresh worker and the test would show nothing.
    const ToolRun run = Decode({"-j", "1", (dir_.path() / "a-poison.gif").string(), victimPath.string(), "--out",
                                out_.string(), "--format", "ppm"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(out_ / "b-victim.ppm"), ReadFile(scratch_ / "alone.ppm"));
}

// Each kind of verdict and of departure on a small file of its own: what the
// program draws by its own rules, read off the description, with its image.
TEST_F(CollectionTest, EveryRecordHasAVerdictAndTheDeparturesOfItsPicture) {
    const fs::path folder = dir_.path() / "kinds";
    fs::create_directories(folder);
    const std::vector<Rgb> map = Map4();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* verdict;
        Json departures;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, const GifWriter& gif, const char* verdict, const char* departures) {
        cases.push_back({name, gif.Bytes(), verdict, Json::parse(departures)});
    };

    add("valid", Good(16, 3, false, 1), "valid", "[]");
    {
        // 9 pels wide on a screen of 17: its 7 added columns show; 13 wide
        // at left 2: 2 of its 3 are on the screen.
        GifWriter clipped;
        clipped.Header(17, 4, map).Image({.width = 9, .height = 2, .flags = ImageFlags(false, false, 2)});
        clipped.Pixels(2, TestIndices(18, 4, 2));
        const size_t second = clipped.Size();
        clipped.Image({.left = 2, .top = 2, .width = 13, .height = 2, .flags = 0}).Pixels(2, TestIndices(26, 4, 3));
        clipped.Trailer();
        cases.push_back({"padding", clipped.Bytes(), "valid",
                         Json::parse(R"([{"type":"padding_columns_drawn","image":0,"offset":25,"columns":7},
                                         {"type":"padding_columns_drawn","image":1,"offset":)" +
                                     std::to_string(second) + R"(,"columns":2}])")});
    }
    {
        // The same picture under a local map of 8 entries, drawn with the global one.
        GifWriter gif;
        gif.Header(8, 2, map).Image({.width = 8, .height = 2, .flags = ImageFlags(true, false, 3)});
        gif.ColorMap(TestMap(3, 9)).Pixels(2, TestIndices(16, 4, 4)).Trailer();
        add("local-map", gif, "valid", R"([{"type":"local_color_map_ignored","image":0,"offset":25,"entries":8}])");
    }
    {
        const GifWriter whole = Good(40, 30, false, 4);
        GifWriter cut;
        cut.Raw(whole.Truncated(whole.Size() / 2));
        add("cut-short", cut, "damaged", R"([{"type":"image_cut_short_not_drawn","image":0,"offset":25}])");
    }
    {
        // 4 x 1 pels in sub-blocks of one byte with an empty one between:
        // the decoder takes the byte left over and reads on.
        GifWriter gif;
        gif.Header(8, 1, map).Image({.width = 4, .height = 1, .flags = 0}).Raw({2, 1, 0x8C, 0, 1, 0x53, 0}).Trailer();
        add("count-0", gif, "valid",
            R"([{"type":"data_read_past_count_0_block","image":0,"offset":25,"count":1,"at":38},
                {"type":"padding_columns_drawn","image":0,"offset":25,"columns":4}])");
    }
    {
        GifWriter gif;
        gif.Header(8, 2, map).Image({.width = 8, .height = 2, .flags = 0}).Raw({1, 2, 0x0C, 0x05, 0}).Trailer();
        add("code-size-1", gif, "damaged", R"([{"type":"code_size_1_refused","image":0,"offset":25}])");
        GifWriter eleven;
        eleven.Header(8, 2, map).Image({.width = 8, .height = 2, .flags = 0}).Raw({11, 0}).Trailer();
        add("code-size-11", eleven, "damaged", "[]");
    }
    {
        // Data for 1 line of 4, and for 3 lines of an interlaced 10 (rows 0,
        // 8 and 4): the other 3 and 7 keep colour 0.
        GifWriter plain;
        plain.Header(8, 4, map).Image({.width = 8, .height = 4, .flags = 0}).Pixels(2, TestIndices(8, 4, 5)).Trailer();
        add("lines-short", plain, "damaged",
            R"([{"type":"lines_not_reached_drawn_in_color_0","image":0,"offset":25,"lines":3}])");
        GifWriter interlaced;
        interlaced.Header(8, 10, map).Image({.width = 8, .height = 10, .flags = ImageFlags(false, true, 2)});
        interlaced.Pixels(2, TestIndices(24, 4, 6)).Trailer();
        add("lines-short-interlaced", interlaced, "damaged",
            R"([{"type":"lines_not_reached_drawn_in_color_0","image":0,"offset":25,"lines":7}])");
    }
    {
        GifWriter stray = Good(8, 2, false, 7);
        std::vector<uint8_t> bytes = stray.Bytes();
        bytes.insert(bytes.end() - 1, {0x0D, 0x0A});
        cases.push_back({"stray", bytes, "damaged", Json::array()});
        GifWriter untrailed;
        untrailed.Raw(Good(8, 2, false, 8).Truncated(Good(8, 2, false, 8).Size() - 1));
        add("no-trailer", untrailed, "damaged", "[]");
    }
    {
        GifWriter other;
        other.Signature("GIF89a").Screen({.width = 1, .height = 1}).Trailer();
        add("gif89a", other, "refused", "[]");
        // No bitmap for a screen of no pels, and nothing to draw on.
        GifWriter empty;
        empty.Header(0, 4, map).Image({.width = 9, .height = 2, .flags = ImageFlags(true, false, 1)});
        empty.ColorMap(TestMap(1, 3)).Pixels(2, TestIndices(18, 4, 2)).Trailer();
        add("no-bitmap", empty, "valid", R"([{"type":"local_color_map_ignored","image":0,"offset":25,"entries":2}])");
    }

    for (const Case& c : cases) ASSERT_TRUE(SaveBytes((folder / (std::string(c.name) + ".gif")).string(), c.bytes));
    const fs::path report = dir_.path() / "r.jsonl";
    Decode({folder.string(), "--report", report.string()});
    const std::map<std::string, Json> records = Records(report);
    ASSERT_EQ(records.size(), cases.size());
    for (const Case& c : cases) {
        const Json& record = records.at((folder / (std::string(c.name) + ".gif")).string());
        EXPECT_EQ(record["verdict"], c.verdict) << c.name << ": " << record.dump();
        EXPECT_EQ(record["departures"], c.departures) << c.name << ": " << record.dump();
    }

    // --info says the same under each image.
    const ToolRun info = Decode({"--info", (folder / "local-map.gif").string(), (folder / "cut-short.gif").string()});
    EXPECT_NE(info.out.find("\n              departs: drawn with the global colour map: its local one (8 entries) is "
                            "read past\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("\n              departs: not drawn: the end of the file cut it short\n"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("  accepted, valid, 0 reports"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("  accepted, damaged, 3 reports"), std::string::npos) << info.out;
}


// Every entry the walk meets is in the report: what it does not decode with
// what it is and why, one file under several names decoded once with the
// other names in its record, and names that are not UTF-8 kept byte for byte.
TEST_F(CollectionTest, EveryEntryTheWalkMeetsIsAccountedFor) {
    const fs::path tree = dir_.path() / "entries";
    fs::create_directories(tree / "sub");
    ASSERT_TRUE(Good(8, 2, false, 1).Save((tree / "pic.gif").string()));
    fs::create_hard_link(tree / "pic.gif", tree / "hard.gif");
    // Three names of one file: the one reached through no link and first in
    // order stands for it.
    fs::create_symlink("pic.gif", tree / "0link.gif");
    ASSERT_TRUE(Good(8, 2, false, 2).Save((tree / "caf\xE9.gif").string()));
    ASSERT_TRUE(Good(8, 2, false, 3).Save((tree / "caf\xE8.gif").string()));
    ASSERT_EQ(mkfifo((tree / "pipe.gif").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((tree / "fifo").c_str(), 0644), 0);  // not named as a picture: not one
    std::ofstream(tree / "notes.txt") << "not a picture";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (tree / "sock.gif").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(listening);
    const bool device = mknod((tree / "dev.gif").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    fs::create_symlink(tree / "nowhere.gif", tree / "gone.gif");
    fs::create_symlink(dir_.path() / "elsewhere" / "x.gif", tree / "out.gif");
    fs::create_directory_symlink(dir_.path() / "elsewhere", tree / "outdir");
    fs::create_directory_symlink(".", tree / "sub" / "loop");

    const fs::path report = dir_.path() / "r.jsonl";
    const ToolRun run = Decode({tree.string(), "--out", out_.string(), "--report", report.string()});
    EXPECT_EQ(run.status, 1) << run.err;  // the link to nothing cannot be read
    EXPECT_EQ(Summary(run), "3 accepted, 0 refused, 0 with reports (" + std::to_string(device ? 6 : 5) +
                                " skipped, 1 unreadable)");
    EXPECT_EQ(Names(Tree(out_)), (std::set<std::string>{"entries/hard.png", "entries/caf\xE9.png", "entries/caf\xE8.png"}));

    struct Expected {
        std::string relative;
        const char* verdict;
        const char* entry;  // none for a file decoded
        std::string error;
    };
    std::vector<Expected> expected = {
        {"caf\xE8.gif", "valid", nullptr, ""},
        {"caf\xE9.gif", "valid", nullptr, ""},
        {"gone.gif", "unreadable", "symbolic_link", "a link to nothing: No such file or directory"},
        {"hard.gif", "valid", nullptr, ""},
        {"out.gif", "skipped", "symbolic_link", "a link out of the folder, which is never followed"},
        {"outdir", "skipped", "symbolic_link", "a link out of the folder, which is never followed"},
        {"pipe.gif", "skipped", "fifo", "a FIFO, which is never read"},
        {"sock.gif", "skipped", "socket", "a socket, which is never read"},
        {"sub/loop", "skipped", "symbolic_link", "a link to a folder the walk is inside, never followed round"},
    };
    if (device) expected.insert(expected.begin() + 2, {"dev.gif", "skipped", "character_device", "a character device, which is never read"});
    // In order, as the walk met them; each with its path's exact bytes when they are not UTF-8.
    std::vector<Json> records;
    {
        std::ifstream in(report);
        std::string line;
        while (std::getline(in, line)) records.push_back(Json::parse(line));
    }
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const Json& record = records[i];
        SCOPED_TRACE(e.relative);
        const std::string path = (tree / e.relative).string();
        EXPECT_EQ(record["verdict"], e.verdict) << record.dump();
        if (e.entry != nullptr) {
            EXPECT_EQ(record["path"], path);
            EXPECT_EQ(record["status"], "not decoded");
            EXPECT_EQ(record["entry"], e.entry);
            EXPECT_EQ(record["error"], e.error);
            EXPECT_EQ(record["output"], nullptr);
        } else {
            EXPECT_EQ(record["status"], "accepted");
            EXPECT_FALSE(record.contains("entry"));
        }
    }
    EXPECT_EQ(records[0]["path"], (tree / "caf\xEF\xBF\xBD.gif").string());
    EXPECT_EQ(records[0]["path_bytes"], (tree / "caf\\xE8.gif").string());
    EXPECT_EQ(records[1]["path_bytes"], (tree / "caf\\xE9.gif").string());
    EXPECT_EQ(records[1]["output_bytes"], "entries/caf\\xE9.png");
    const Json& pic = records[device ? 4 : 3];
    EXPECT_FALSE(pic.contains("path_bytes"));
    EXPECT_EQ(pic["other_names"], Json::array({(tree / "0link.gif").string(), (tree / "pic.gif").string()}));
}

// As a user without the right to read them: a folder that cannot be listed
// and a file that cannot be opened are "unreadable", with the system's reason.
TEST_F(CollectionTest, WhatCannotBeReadIsUnreadableSayingWhy) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run kelvo-decode as another user";
    const fs::path tree = dir_.path() / "private";
    fs::create_directories(tree / "locked");
    ASSERT_TRUE(Good(8, 2, false, 1).Save((tree / "locked" / "x.gif").string()));
    ASSERT_TRUE(Good(8, 2, false, 2).Save((tree / "secret.gif").string()));
    ASSERT_TRUE(Good(8, 2, false, 3).Save((tree / "open.gif").string()));
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(tree / "locked", fs::perms::none);
    fs::permissions(tree / "secret.gif", fs::perms::none);
    fs::permissions(scratch_, fs::perms::all);
    const fs::path report = scratch_ / "r.jsonl";
    const ToolRun run = Finish(Start({tree.string(), "--report", report.string()}, scratch_,
                                     {.prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}}),
                               scratch_);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(Summary(run), "1 accepted, 1 refused, 1 with reports (1 unreadable)") << run.err;
    EXPECT_NE(run.err.find((tree / "locked").string() + ": Permission denied"), std::string::npos) << run.err;
    const std::map<std::string, Json> records = Records(report);
    ASSERT_EQ(records.size(), 3u);
    const Json& locked = records.at((tree / "locked").string());
    EXPECT_EQ(locked["verdict"], "unreadable");
    EXPECT_EQ(locked["entry"], "folder");
    EXPECT_EQ(locked["error"], "Permission denied");
    const Json& secret = records.at((tree / "secret.gif").string());
    EXPECT_EQ(secret["status"], "refused");
    EXPECT_EQ(secret["verdict"], "unreadable");
    EXPECT_EQ(secret["error"], "Permission denied");
    EXPECT_EQ(secret["blocks"], Json::array());
    ASSERT_EQ(secret["reports"].size(), 1u);
    EXPECT_TRUE(secret["reports"][0]["text"].get<std::string>().ends_with(" cannot be opened: access denied"));
    EXPECT_EQ(records.at((tree / "open.gif").string())["verdict"], "valid");
}


// Each signal that stops a run from outside (a hang-up, Ctrl-C, Ctrl-\, kill),
// sent to the whole job as a terminal sends it, while a large picture is being
// written: the batch stops with 128 + the signal's number, the pictures
// finished before stay, and nothing else is left: no unfinished picture, no
// spool. The report, to a file or to standard output, holds the records of
// the files finished.
TEST_F(CollectionTest, EachStopSignalLeavesOnlyWholePictures) {
    ASSERT_TRUE(Big().Save((dir_.path() / "big.gif").string()));
    const fs::path report = dir_.path() / "r.jsonl";
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(out_);
        for (const bool toStandardOutput : {false, true}) {
            fs::remove_all(out_);
            fs::remove(report);
            const pid_t parent = Start({"-j", "1", (in_ / "A.GIF").string(), (dir_.path() / "big.gif").string(),
                                        "--out", out_.string(), "--report", toStandardOutput ? "-" : report.string()},
                                       scratch_, {.ownGroup = true});
            ASSERT_TRUE(WaitUntilWritingInto(parent, out_, out_ / "A.png"));
            kill(-parent, signal);
            const ToolRun run = Finish(parent, scratch_);
            EXPECT_EQ(run.status, 128 + signal);
            EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
            EXPECT_EQ(Names(Tree(out_)), (std::set<std::string>{"A.png"}));
            EXPECT_EQ(DotNames(out_), std::set<std::string>{});
            EXPECT_EQ(DotNames(dir_.path()), std::set<std::string>{});
            // The report holds the file finished, whole, and nothing of the one that was not.
            std::ofstream(scratch_ / "out.jsonl") << run.out;
            const std::map<std::string, Json> records = Records(toStandardOutput ? scratch_ / "out.jsonl" : report);
            EXPECT_EQ(records.size(), 1u);
            EXPECT_TRUE(records.contains((in_ / "A.GIF").string()));
            EXPECT_EQ(fs::exists(report), !toStandardOutput);
        }
    }
}

// A run killed outright (SIGKILL, which nothing can catch) leaves nothing: its
// picture and spools were unnamed files. What killed runs of earlier versions,
// or runs on a file system without unnamed files, left (files named as the
// program names its temporaries, whose process is gone) is removed by the next
// run into the same places, which says so; such names of a process still
// running, and everything else, stay.
TEST_F(CollectionTest, KilledRunsLeaveNothingThatTheNextRunDoesNotRemove) {
    ASSERT_TRUE(Big().Save((dir_.path() / "big.gif").string()));
    const fs::path report = dir_.path() / "r.jsonl";
    const pid_t killed = Start({"-j", "1", (dir_.path() / "big.gif").string(), "--out", out_.string(), "--report",
                                report.string()},
                               scratch_);
    ASSERT_TRUE(WaitUntilWritingInto(killed, out_));
    const std::vector<pid_t> workers = ChildrenOf(killed);
    kill(killed, SIGKILL);
    EXPECT_EQ(Finish(killed, scratch_).status, 128 + SIGKILL);
    for (pid_t worker : workers) {
        for (int i = 0; i < 1000 && HasFileOpenIn(worker, out_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(DotNames(out_), std::set<std::string>{});
    EXPECT_EQ(DotNames(dir_.path()), std::set<std::string>{});

    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
    // The next run writes below the folder it is given, by that folder's name.
    const fs::path tree = out_ / "in";
    fs::create_directories(tree / "nested");
    fs::create_directories(tree / "unrelated");
    const fs::path spool = dir_.path() / (".r.jsonl." + dead + ".tmp.spool-Ab3xYz");
    fs::create_directories(spool);
    const std::vector<fs::path> debris = {tree / (".A.png.kelvo-" + dead + "-abcdefghijkl.tmp"),
                                          tree / (".A.png." + dead + ".tmp"),
                                          tree / "nested" / (".C.png." + dead + ".tmp"),
                                          dir_.path() / (".r.jsonl." + dead + ".tmp"),
                                          spool / ("worker-" + dead + ".jsonl"), spool / "worker-0.jsonl"};
    const std::vector<fs::path> others = {tree / (".A.png.kelvo-" + alive + "-abcdefghijkl.tmp"),
                                          tree / (".notes." + dead + ".tmp"),
                                          tree / "unrelated" / (".X.png." + dead + ".tmp")};
    for (const fs::path& path : debris) std::ofstream(path) << "left";
    for (const fs::path& path : others) std::ofstream(path) << "left";
    fs::create_symlink(in_ / "A.GIF", tree / (".B.png." + dead + ".tmp"));

    const ToolRun run = Decode({in_.string(), "--out", out_.string(), "--report", report.string()});
    EXPECT_EQ(run.status, 1) << run.err;  // bad.gif is refused
    for (const fs::path& path : debris) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_FALSE(fs::exists(spool));
    for (const fs::path& path : others) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_symlink(tree / (".B.png." + dead + ".tmp")));
    for (const fs::path& path : {debris[0], debris[1], debris[2], debris[3], spool})
        EXPECT_NE(run.err.find("kelvo-decode: removed " + path.string() + ", left by an earlier run that was stopped\n"),
                  std::string::npos)
            << path << "\n" << run.err;
    EXPECT_EQ(Names(Tree(tree)).count("A.png"), 1u);
}

// Links planted where the program puts files of its own: at the temporary
// names that earlier versions used (400 of them, for the likely process ids),
// and a folder of the output tree that leads out of it. Whatever they name is
// never written; a picture whose folder is a link is refused and recorded.
TEST_F(CollectionTest, NothingIsWrittenThroughAPlantedLink) {
    const fs::path victims = dir_.path() / "victims";
    fs::create_directories(victims / "folder");
    std::ofstream(victims / "picture") << "precious";
    std::ofstream(victims / "report") << "precious";
    const fs::path tree = out_ / "linked";  // the input folder's place below the output folder
    fs::create_directories(tree);
    const fs::path report = dir_.path() / "r.jsonl";
    const int last = std::stoi(ReadFile("/proc/sys/kernel/ns_last_pid"));
    for (int pid = last + 1; pid <= last + 400; ++pid) {
        fs::create_symlink(victims / "picture", tree / (".A.png." + std::to_string(pid) + ".tmp"));
        fs::create_symlink(victims / "report", dir_.path() / (".r.jsonl." + std::to_string(pid) + ".tmp"));
    }
    const fs::path input = dir_.path() / "linked";
    fs::create_directories(input / "sub");
    fs::copy_file(in_ / "A.GIF", input / "A.GIF");
    fs::copy_file(in_ / "A.GIF", input / "sub" / "r.gif");
    fs::create_directory_symlink(victims / "folder", tree / "sub");

    const ToolRun run = Decode({input.string(), "--out", out_.string(), "--report", report.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadFile(victims / "picture"), "precious");
    EXPECT_EQ(ReadFile(victims / "report"), "precious");
    EXPECT_TRUE(fs::is_empty(victims / "folder"));
    EXPECT_FALSE(fs::is_symlink(tree / "A.png"));
    EXPECT_TRUE(IsPalettePng(tree / "A.png"));
    const std::string refusal = "cannot make the folder " + (tree / "sub").string() + ": it is a symbolic link, which is never followed";
    EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
    const Json record = Records(report).at((input / "sub" / "r.gif").string());
    EXPECT_EQ(record["output_status"], "failed");
    EXPECT_EQ(record["error"], refusal);
}

// A report is only ever a regular file: a FIFO, a folder, a link or a device
// where it should go is refused before anything is decoded, with status 2,
// and left as it was.
TEST_F(CollectionTest, AReportThatWouldReplaceSomethingElseIsRefusedUpFront) {
    std::ofstream(dir_.path() / "victim") << "precious";
    const std::vector<std::pair<const char*, std::function<bool(const fs::path&)>>> cases = {
        {"fifo", [](const fs::path& path) { return mkfifo(path.c_str(), 0644) == 0; }},
        {"folder", [](const fs::path& path) { return fs::create_directory(path); }},
        {"link", [&](const fs::path& path) { return symlink((dir_.path() / "victim").c_str(), path.c_str()) == 0; }},
        {"null", [](const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const fs::path path = dir_.path() / name;
        if (!make(path)) {
            ASSERT_NE(geteuid(), 0u);  // only a device needs root
            continue;
        }
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        const ToolRun run = Decode({(in_ / "A.GIF").string(), "--report", path.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("kelvo-decode: will not write the report to " + path.string() + ": "), std::string::npos)
            << run.err;
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_EQ(ReadFile(dir_.path() / "victim"), "precious");
}

// On a full disk a picture, a report, or the scratch file of a long
// description that cannot be written is said so with its cause, and the run
// ends with status 1 leaving nothing half-written: no picture, no report (an
// older one as it was), never a report that is not JSON.
TEST_F(CollectionTest, AFullDiskIsSaidSoAndLeavesNothingHalfWritten) {
    GifWriter large;  // 120 kB as PPM
    large.Header(200, 200, Map4(), 1).Trailer();
    ASSERT_TRUE(large.Save((dir_.path() / "large.gif").string()));
    ASSERT_TRUE(ManyBlocks().Save((dir_.path() / "many.gif").string()));
    const fs::path disk = dir_.path() / "disk", report = dir_.path() / "r.jsonl";
    const SmallDisk small(disk, 64 << 10);
    std::ofstream(disk / "old.jsonl") << "{\"older\":true}\n";
    const std::string full = strerror(small.full());
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string error;
    } cases[] = {
        {"a picture",
         {(dir_.path() / "large.gif").string(), "--out", (disk / "out").string(), "--format", "ppm"},
         {},
         "cannot write " + (disk / "out" / "large.ppm").string() + ": " + full},
        {"a report",
         {(dir_.path() / "many.gif").string(), "--report", (disk / "old.jsonl").string()},
         {},
         "cannot write the report " + (disk / "old.jsonl").string() + ": " + full},
        {"the scratch file of a long description",
         {(dir_.path() / "many.gif").string(), "--report", report.string()},
         {"TMPDIR=" + disk.string()},
         "cannot write the report " + report.string() + ": " + full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = Finish(Start(c.arguments, scratch_, {.environment = c.environment}), scratch_);
        EXPECT_EQ(run.status, 1);
        // Out of space, the run ends there (a file too large for its limit does not end it).
        const std::string end = small.mounted() ? "; the run stops here, the pictures written so far are complete" : "";
        EXPECT_NE(run.err.find(c.error + end + "\n"), std::string::npos) << run.err;
        EXPECT_TRUE(Summary(run).starts_with("1 accepted, 0 refused")) << run.out;
        EXPECT_EQ(ReadFile(disk / "old.jsonl"), "{\"older\":true}\n");
        EXPECT_FALSE(fs::exists(report));
        EXPECT_TRUE(!fs::exists(disk / "out") || fs::is_empty(disk / "out"));
        EXPECT_EQ(DotNames(disk), std::set<std::string>{});
    }
}

// The first write that finds no space ends the run: one message with the
// cause, status 1, a record of every file finished (each picture there has
// one), and only whole pictures on the disk.
TEST_F(CollectionTest, TheFirstFullDiskEndsTheRun) {
    const fs::path sources = dir_.path() / "many", disk = dir_.path() / "disk", report = dir_.path() / "r.jsonl";
    fs::create_directories(sources);
    constexpr int kFiles = 24;
    for (int i = 0; i < kFiles; ++i) {
        GifWriter gif;  // 120 kB as PPM
        gif.Header(200, 200, Map4(), static_cast<uint8_t>(i % 4)).Trailer();
        ASSERT_TRUE(gif.Save((sources / ("P" + std::to_string(100 + i) + ".gif")).string()));
    }
    const SmallDisk small(disk, 600 << 10);
    if (!small.mounted()) GTEST_SKIP() << "a full disk needs a private mount namespace (root)";
    const ToolRun run = Decode({"-j", "2", "--quiet", sources.string(), "--out", (disk / "out").string(), "--format",
                                "ppm", "--report", report.string()});
    EXPECT_EQ(run.status, 1);
    const std::string full = strerror(ENOSPC);
    // The message and the summary.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    EXPECT_NE(run.err.find(": " + full + "; the run stops here, the pictures written so far are complete\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(Summary(run).find("not done for want of space)"), std::string::npos) << run.out;
    const std::map<std::string, Json> records = Records(report);
    EXPECT_LT(records.size(), static_cast<size_t>(kFiles));
    size_t written = 0, failed = 0;
    for (const auto& [path, record] : records) {
        written += record["output_status"] == "written";
        failed += record["output_status"] == "failed";
    }
    // The file that met the full disk, and those the other worker had in hand.
    EXPECT_GE(written, 1u);
    EXPECT_GE(failed, 1u);
    EXPECT_EQ(written + failed, records.size());
    const std::map<std::string, std::string> pictures = Tree(disk / "out");
    EXPECT_EQ(pictures.size(), written);
    for (const auto& [name, bytes] : pictures) EXPECT_EQ(bytes.size(), 15u + 200 * 200 * 3) << name;
    EXPECT_EQ(DotNames(disk / "out"), std::set<std::string>{});
}

// A file of many blocks on a screen of 1024 x 1024 pels (4 MiB of master
// bitmap), which takes a while to decode.
GifWriter SlowOnALargeScreen() {
    GifWriter slow;
    slow.Header(1024, 1024, Map4());
    for (size_t i = 0; i < kManyExtensions; ++i) slow.Raw({0x21, 0xFE, 0x00});
    slow.Trailer();
    return slow;
}

// Two workers and a budget of 6 MiB for two files of 4 MiB each: one waits
// for the other's memory, which a worker killed for its time gives back too
// (the first file here then never ends: its data past the header are 16 GiB
// of zeros). A file of 8192 x 8192 pels (256 MiB) cannot fit even alone and is
// refused saying so.
TEST_F(CollectionTest, FilesShareTheMemoryBudgetAndOneThatCannotFitIsRefused) {
    const fs::path files = dir_.path() / "files", report = dir_.path() / "r.jsonl";
    fs::create_directories(files);
    GifWriter second;
    second.Header(1024, 1024, Map4()).Trailer();
    ASSERT_TRUE(second.Save((files / "b.gif").string()));
    ASSERT_TRUE(Big().Save((files / "c.gif").string()));
    const fs::path first = files / "a.gif";
    const struct {
        const char* what;
        std::function<void()> write;
        std::vector<std::string> options;
        const char* firstStatus;
    } cases[] = {
        {"the first finishes", [&] { ASSERT_TRUE(SlowOnALargeScreen().Save(first.string())); }, {}, "accepted"},
        {"the first is killed",
         [&] {
             GifWriter endless;
             endless.Header(1024, 1024, Map4());
             ASSERT_TRUE(SaveBytes(first.string(), endless.Truncated(endless.Size())));
             fs::resize_file(first, uint64_t{16} << 30);
         },
         {"--timeout", "2"},
         "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out_);
        c.write();
        std::vector<std::string> arguments = {"-j", "2", "--memory", "6M", files.string(), "--out", out_.string(),
                                              "--format", "ppm", "--report", report.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = Decode(arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        const std::map<std::string, Json> records = Records(report);
        EXPECT_EQ(records.at(first.string())["status"], c.firstStatus);
        EXPECT_EQ(records.at((files / "b.gif").string())["status"], "accepted");
        EXPECT_EQ(fs::file_size(out_ / "files" / "b.ppm"), 17u + 1024 * 1024 * 3);
        const Json& refused = records.at((files / "c.gif").string());
        EXPECT_EQ(refused["status"], "no bitmap");
        EXPECT_EQ(refused["error"], "its picture needs 256 MiB, more than the memory budget of 6.0 MiB");
        ASSERT_EQ(refused["reports"].size(), 1u);
        EXPECT_EQ(refused["reports"][0]["text"], "Not enough memory for a picture of 8192 x 8192 pels");
        EXPECT_FALSE(fs::exists(out_ / "files" / "c.ppm"));
    }
}

// Waits up to two seconds for a byte from the pipe; whether one came.
bool Signalled(int fd, int milliseconds = 2000) {
    pollfd ready{fd, POLLIN, 0};
    char byte;
    return poll(&ready, 1, milliseconds) == 1 && read(fd, &byte, 1) == 1;
}

// A process that reserves `bytes` in `place`, says so on the pipe, and then
// holds them until it is killed.
pid_t Reserving(collection::MemoryBudget& budget, uint32_t place, uint64_t bytes, int signal) {
    const pid_t pid = fork();
    if (pid == 0) {
        const bool got = budget.Reserve(place, bytes);
        if (write(signal, got ? "y" : "n", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    return pid;
}

// The budget the worker processes share: a reservation that does not fit
// waits, in the order the waits began, until what it needs is given back (as
// the parent gives back what a killed worker held); one past the whole budget
// is refused at once.
TEST(MemoryBudgetTest, AReservationWaitsItsTurnForRoom) {
    int error = 0;
    const std::unique_ptr<collection::MemoryBudget> budget = collection::MemoryBudget::Create(100, 3, &error);
    ASSERT_TRUE(budget) << strerror(error);
    EXPECT_FALSE(budget->Reserve(1, 101));
    ASSERT_TRUE(budget->Reserve(1, 60));
    int pipes[2][2];
    ASSERT_EQ(pipe(pipes[0]), 0);
    ASSERT_EQ(pipe(pipes[1]), 0);
    // 60 more do not fit: the first waits.
    const pid_t first = Reserving(*budget, 2, 60, pipes[0][1]);
    for (int i = 0; i < 200 && !budget->Waiting(2); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(budget->Waiting(2));
    // 30 would fit beside the 60 held, but wait behind the first.
    const pid_t second = Reserving(*budget, 3, 30, pipes[1][1]);
    for (int i = 0; i < 200 && !budget->Waiting(3); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(budget->Waiting(3));
    EXPECT_FALSE(Signalled(pipes[0][0], 100));
    EXPECT_FALSE(Signalled(pipes[1][0], 0));
    budget->Release(1);
    EXPECT_TRUE(Signalled(pipes[0][0]));
    EXPECT_TRUE(Signalled(pipes[1][0]));
    // The first is killed holding its 60; once they are given back they are there again.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    EXPECT_FALSE(budget->Waiting(2));
    budget->Release(2);
    EXPECT_TRUE(budget->Reserve(1, 70));
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
    for (auto& ends : pipes) {
        close(ends[0]);
        close(ends[1]);
    }
}

// Names reach standard error and --info escaped as in the one-file reports: a
// newline stays on its line, an escape sequence never reaches the terminal.
TEST_F(CollectionTest, EveryLineThatShowsANameIsEscaped) {
    const fs::path odd = dir_.path() / "odd\n\x1b[2Jname\x7f.gif";
    fs::copy_file(in_ / "A.GIF", odd);
    const std::string folder = dir_.path().string();
    ToolRun run = Decode({(dir_.path() / "gone\x1b]0;title\x07.gif").string(), "--out", out_.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("kelvo-decode: " + folder + "/gone\\x1B]0;title\\x07.gif: No such file or directory\n"),
              std::string::npos)
        << run.err;
    run = Decode({"--info", odd.string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with(folder + "/odd\\n\\x1B[2Jname\\x7F.gif: " + std::to_string(fs::file_size(odd)) +
                                    " bytes\n"))
        << run.out;
}

// The oracle corpus with the files of the table in one batch.
class CorpusTest : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        corpus_ = dir_.path() / "corpus";
        fs::create_directories(corpus_);
        for (const CorpusCase& c : OracleCorpus()) {
            const Encoded encoded = c.write((corpus_ / (c.name + ".gif")).string());
            // A case that the encoder refuses is dropped, and whatever it left on disk is removed
            // so that the batch does not meet it.
            if (encoded.ok()) names_.push_back(c.name);
            else fs::remove(corpus_ / (c.name + ".gif"));
        }
        // Guards against a corpus so small that the loops over names_ would pass without testing
        // much.
        ASSERT_GE(names_.size(), 25u);
    }

    fs::path corpus_;
    std::vector<std::string> names_;
};

// Where giflib's reader is at each record of a file, counted through its read function.
struct GiflibWalk {
    Json screen;
    Json blocks = Json::array();
};

// The user data is a pair of the stream and the bytes delivered so far. Only bytes really read are
// added, so a short read at the end keeps the count exact.
int CountingRead(GifFileType* gif, GifByteType* bytes, int count) {
    auto* in = static_cast<std::pair<std::ifstream, size_t>*>(gif->UserData);
    in->first.read(reinterpret_cast<char*>(bytes), count);
    const auto got = static_cast<int>(in->first.gcount());
    in->second += static_cast<size_t>(got);
    return got;
}

std::optional<GiflibWalk> WalkWithGiflib(const fs::path& path) {
    std::pair<std::ifstream, size_t> in{std::ifstream(path, std::ios::binary), 0};
    int error = 0;
    // Opening already reads the signature, the screen descriptor and any global map, so the count
    // then stands at the first record.
    GifFileType* gif = DGifOpen(&in, CountingRead, &error);
    if (gif == nullptr) return std::nullopt;
    GiflibWalk walk;
    const ColorMapObject* map = gif->SColorMap;
    const int background = gif->SBackGroundColor;
    // White is expected when there is no global map or the background index lies past its end.
    Json rgb = {255, 255, 255};
    if (map != nullptr && background < map->ColorCount)
        rgb = {map->Colors[background].Red, map->Colors[background].Green, map->Colors[background].Blue};
    walk.screen = {{"width", gif->SWidth},          {"height", gif->SHeight},
                   {"global_color_map", map != nullptr}, {"bits_of_color", gif->SColorResolution},
                   {"number_of_colors", map != nullptr ? map->ColorCount : 0}, {"background_index", background},
                   {"background_rgb", rgb}};
    walk.blocks.push_back({{"type", "signature"}, {"offset", 0}, {"length", 6}, {"text", "GIF87a"}});
    walk.blocks.push_back({{"type", "screen_descriptor"}, {"offset", 6}, {"length", 7}});
    if (map != nullptr)
        walk.blocks.push_back({{"type", "global_color_map"}, {"offset", 13}, {"length", 3 * map->ColorCount}, {"entries", map->ColorCount}});
    bool ok = true;
    for (bool more = true; ok && more;) {
        // Taken before the record type is read, so the offset is that of the record's first byte.
        const size_t at = in.second;
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            ok = DGifGetImageDesc(gif) != GIF_ERROR;
            int codeSize = 0;
            GifByteType* block = nullptr;
            // Fetches the code size and the raw data blocks without decompressing them. A null
            // block marks the end of the data, after which the count gives the image's length.
            ok = ok && DGifGetCode(gif, &codeSize, &block) != GIF_ERROR;
            while (ok && block != nullptr) ok = DGifGetCodeNext(gif, &block) != GIF_ERROR;
            const GifImageDesc& d = gif->Image;
            Json image = {{"type", "image"}, {"offset", at}, {"length", in.second - at}, {"left", d.Left}, {"top", d.Top},
                          {"width", d.Width}, {"height", d.Height}, {"interlaced", d.Interlace},
                          {"local_color_map", d.ColorMap != nullptr},
                          {"local_color_map_entries", d.ColorMap != nullptr ? d.ColorMap->ColorCount : 0}};
            // The key is present only with a local map; the comparison relies on its absence
            // otherwise.
            if (d.ColorMap != nullptr) image["bits_per_pixel"] = d.ColorMap->BitsPerPixel;
            walk.blocks.push_back(image);
        } else if (record == EXTENSION_RECORD_TYPE) {
            int function = 0;
            GifByteType* block = nullptr;
            // The first block may already be null, for an extension without data.
            ok = DGifGetExtension(gif, &function, &block) != GIF_ERROR;
            while (ok && block != nullptr) ok = DGifGetExtensionNext(gif, &block) != GIF_ERROR;
            walk.blocks.push_back({{"type", "extension"}, {"offset", at}, {"length", in.second - at}, {"function_code", function}});
        } else if (record == TERMINATE_RECORD_TYPE) {
            walk.blocks.push_back({{"type", "trailer"}, {"offset", at}, {"length", 1},
                                   {"bytes_after", fs::file_size(path) - at - 1}});
            // Bytes after the trailer are counted but not read as records.
            more = false;
        } else {
            ok = false;
        }
    }
    // Closing frees the colour maps; by now their values have been copied into the JSON.
    DGifCloseFile(gif, &error);
    if (!ok) return std::nullopt;
    return walk;
}

TEST_F(CorpusTest, TheReportOfEveryOracleFileAgreesWithGiflibFieldByField) {
    const fs::path report = dir_.path() / "r.jsonl";
    const ToolRun run = Decode({corpus_.string(), "--out", out_.string(), "--report", report.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, Json> records = Records(report);
    EXPECT_EQ(records.size(), names_.size());
    for (const std::string& name : names_) {
        SCOPED_TRACE(name);
        const fs::path path = corpus_ / (name + ".gif");
        const std::optional<GiflibWalk> walk = WalkWithGiflib(path);
        ASSERT_TRUE(walk);
        const Json& record = records.at(path.string());
        EXPECT_EQ(record["size"], fs::file_size(path));
        EXPECT_EQ(record["status"], "accepted");
        EXPECT_EQ(record["output"], "corpus/" + name + ".png");
        EXPECT_EQ(record["output_status"], "written");
        EXPECT_EQ(record["reports"], Json::array());
        EXPECT_EQ(record["screen"], walk->screen);
        ASSERT_EQ(record["blocks"].size(), walk->blocks.size()) << record["blocks"].dump();
        for (size_t i = 0; i < walk->blocks.size(); ++i) {
            Json block = record["blocks"][i];
            // Without a local map giflib does not say what the flags gave.
            if (!walk->blocks[i].contains("bits_per_pixel")) block.erase("bits_per_pixel");
            for (const auto& [key, value] : walk->blocks[i].items()) EXPECT_EQ(block[key], value) << i << " " << key;
            EXPECT_EQ(block.size(), walk->blocks[i].size()) << block.dump();
        }
    }
}

TEST_F(CorpusTest, EveryPngHasThePelsOfTheOneFilePpm) {
    ASSERT_EQ(Decode({corpus_.string(), "--out", out_.string()}).status, 0);
    // Under a sanitizer every fifth file is also decoded alone: each such run
    // is a sanitized process of its own.
#if defined(KELVO_SANITIZED)
    constexpr size_t kStride = 5;
#else
    constexpr size_t kStride = 1;
#endif
    for (size_t i = 0; i < names_.size(); i += kStride) {
        const std::string& name = names_[i];
        SCOPED_TRACE(name);
        ASSERT_EQ(Decode({(corpus_ / (name + ".gif")).string(), (scratch_ / "one.ppm").string()}).status, 0);
        EXPECT_EQ(PngAsPpm(out_ / "corpus" / (name + ".png")), ReadFile(scratch_ / "one.ppm"));
    }
}

TEST_F(CorpusTest, OneWorkerOrEightInEitherOrderGiveTheSameResults) {
    const fs::path one = dir_.path() / "one", eight = dir_.path() / "eight";
    const ToolRun first = Decode({"-j", "1", in_.string(), corpus_.string(), "--out", (one / "pictures").string(),
                              "--report", (one / "r.jsonl").string()});
    const ToolRun second = Decode({corpus_.string(), "-j8", in_.string(), "--out", (eight / "pictures").string(),
                               "--report", (eight / "r.jsonl").string(), "--quiet"});
    EXPECT_EQ(first.status, 1) << first.err;
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_EQ(Summary(first), Summary(second));
    EXPECT_EQ(Tree(one / "pictures"), Tree(eight / "pictures"));
    EXPECT_EQ(Names(Tree(one / "pictures")).size(), kTablePictures.size() + names_.size());
    EXPECT_EQ(RecordLines(one / "r.jsonl"), RecordLines(eight / "r.jsonl"));
    EXPECT_EQ(RecordLines(one / "r.jsonl").size(), names_.size() + 10);
}

}  // namespace
}  // namespace kelvo::test
