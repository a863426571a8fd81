// Whole processes side by side: kelvo-decode, a giflib program and a Wuffs
// program each decode the same file to pels and write it out as PPM, as a
// user of kelvo-decode would wait for it. Every run is a fresh process pinned
// to one CPU; the programs run back to back in each round (in an order that
// rotates from round to round), so that the load of the machine falls on all
// of them alike. Three parts:
//   - large: the four 4000 x 3000 files; the median wall time of each
//     program, KELVO's ratios, the time per megapixel and the peak resident
//     size of each (wait4's maxrss);
//   - sizes: the photograph at 1000 x 750 and at 16000 x 12000, the same way;
//   - tiny: a shell loop that runs one process per file over 10,000 small
//     files (64 x 64 to 320 x 200), for each program and for /bin/true, whose
//     loop is the loop's own cost: the time per file net of it, and per
//     megapixel.
// It exits 1 when a goal is missed:
//   - large: kelvo-decode at most 0.6 x Wuffs' and 0.4 x giflib's time on
//     every file, its peak at most its bitmaps (the master at 4 bytes a pel
//     and the band at 1) plus 16 MiB;
//   - sizes: at most 0.7 x Wuffs' time (and the same peak budget);
//   - tiny: at most 0.8 x Wuffs' time per file, net of the loop.
// The in-process figures of the decode alone are kelvo-vs-giflib's.
//
//   kelvo-race [--runs N] [--tiny-runs N] [--cpu N] [--only large|sizes|tiny]
//              [--data DIR] [--out DIR] [--kelvo PATH] [--giflib PATH] [--wuffs PATH]
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_options.h"
#include "bench/child_process.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kelvo::bench::BenchFile;

constexpr double kGoalOfWuffs = 0.6;
constexpr double kGoalOfGiflib = 0.4;
constexpr double kSizesGoalOfWuffs = 0.7;
constexpr double kTinyGoalOfWuffs = 0.8;
constexpr int kTinyFiles = 10000;
constexpr double kMiB = 1024.0 * 1024.0;

struct Program {
    std::string name;
    std::string path;
    std::vector<double> seconds;
    std::vector<long> peakKiB;
};

struct Run {
    double seconds = 0;
    long peakKiB = 0;
};

// Spawn mode: runs one program, pinned to `cpu`, with its standard output
// thrown away (kelvo-decode prints its reports there), and prints its wall
// time and peak resident size. A child's maxrss also counts the memory of the
// process it was forked from, so the programs are started from this small
// process, never from the measuring one.
int SpawnAndMeasure(int cpu, const char* path, const char* input, const char* output) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(static_cast<size_t>(cpu), &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
        const char* args[] = {path, input, output, nullptr};
        execv(path, const_cast<char* const*>(args));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    std::printf("%.9f %ld\n", seconds, usage.ru_maxrss);
    return 0;
}

// One run of `path` through this program's spawn mode; nullopt when it cannot
// start or fails.
std::optional<Run> RunOnce(const std::string& path, const fs::path& input, const fs::path& output, int cpu) {
    const std::optional<std::string> text = kelvo::bench::RunThisProgram(
        {"kelvo-race", "--spawn", std::to_string(cpu), path, input.string(), output.string()});
    Run run;
    if (!text || std::sscanf(text->c_str(), "%lf %ld", &run.seconds, &run.peakKiB) != 2) return std::nullopt;
    return run;
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A shell loop, pinned to `cpu`, that runs `program` once per file with the
// same output path; its wall time and the user and system time of the whole
// loop (the shell and every process it waited for).
struct LoopRun {
    double seconds = 0;
    double cpuSeconds = 0;
};

std::optional<LoopRun> RunLoop(const std::string& program, const std::vector<fs::path>& files,
                               const fs::path& output, int cpu) {
    std::vector<std::string> args = {"/bin/sh", "-c",
                                     "p=$1; o=$2; shift 2; for f do \"$p\" \"$f\" \"$o\" >/dev/null || exit 1; done",
                                     "sh", program, output.string()};
    for (const fs::path& file : files) args.push_back(file.string());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(static_cast<size_t>(cpu), &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
        execv("/bin/sh", argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    LoopRun run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return run;
}

fs::path DefaultOutDir() {
    const fs::path shm = "/dev/shm";
    return fs::is_directory(shm) ? shm / "kelvo-race" : fs::temp_directory_path() / "kelvo-race";
}

std::string LoadAverage() {
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return "load unknown";
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

struct Race {
    std::vector<Program> programs;
    fs::path outDir;
    int runs = 7;
    int cpu = 2;
};

// The files of one part, each in a first round (left out of the timings, the
// pictures compared) and `runs` timed ones. False when a goal is missed; -1
// through `failed` when a program fails.
bool RaceFiles(Race& race, const std::vector<BenchFile>& files, double goalOfWuffs, double goalOfGiflib,
               bool& failed) {
    std::vector<Program>& programs = race.programs;
    std::printf("%-20s %9s %9s %9s %8s %8s %7s %7s %7s %9s %9s %9s %8s  %s\n", "file", "kelvo ms", "giflib ms",
                "wuffs ms", "k/wuffs", "k/giflib", "k ms/MP", "g ms/MP", "w ms/MP", "kelvo MiB", "giflibMiB",
                "wuffs MiB", "budget", "verdict");
    bool goalsMet = true;
    for (const BenchFile& file : files) {
        std::vector<fs::path> outputs;
        for (Program& program : programs) {
            program.seconds.clear();
            program.peakKiB.clear();
            outputs.push_back(race.outDir / (file.name + "." + program.name + ".ppm"));
            if (!RunOnce(program.path, file.path, outputs.back(), race.cpu)) {
                std::fprintf(stderr, "kelvo-race: %s failed on %s\n", program.path.c_str(), file.path.c_str());
                failed = true;
                return false;
            }
        }
        const std::string reference = kelvo::test::ReadFile(outputs[0]);
        for (size_t p = 1; p < outputs.size(); ++p) {
            if (kelvo::test::ReadFile(outputs[p]) != reference) {
                std::fprintf(stderr, "kelvo-race: %s and %s write different pictures of %s\n",
                             programs[0].name.c_str(), programs[p].name.c_str(), file.name.c_str());
                failed = true;
                return false;
            }
        }

        // A file of a few milliseconds gets five times the rounds: its median
        // would otherwise move with every burst of the machine's load.
        const int rounds = file.Megapixels() < 2 ? 5 * race.runs : race.runs;
        for (int round = 0; round < rounds; ++round) {
            for (size_t k = 0; k < programs.size(); ++k) {
                const size_t p = (k + static_cast<size_t>(round)) % programs.size();
                const auto run = RunOnce(programs[p].path, file.path, outputs[p], race.cpu);
                if (!run) {
                    std::fprintf(stderr, "kelvo-race: %s failed on %s\n", programs[p].path.c_str(),
                                 file.path.c_str());
                    failed = true;
                    return false;
                }
                programs[p].seconds.push_back(run->seconds);
                programs[p].peakKiB.push_back(run->peakKiB);
            }
        }
        for (const fs::path& output : outputs) fs::remove(output);

        const double kelvo = Median(programs[0].seconds);
        const double giflib = Median(programs[1].seconds);
        const double wuffs = Median(programs[2].seconds);
        const double peak = static_cast<double>(Median(programs[0].peakKiB)) / 1024.0;
        const double budget = static_cast<double>(file.width) * file.height * 5 / kMiB + 16;
        const double ofWuffs = kelvo / wuffs;
        const double ofGiflib = kelvo / giflib;
        const bool fast = ofWuffs <= goalOfWuffs && ofGiflib <= goalOfGiflib;
        std::string verdict = fast ? "speed ok" : "TOO SLOW";
        verdict += peak <= budget ? ", memory ok" : ", OVER BUDGET";
        goalsMet = goalsMet && fast && peak <= budget;
        const double mp = file.Megapixels();
        std::printf("%-20s %9.1f %9.1f %9.1f %7.2fx %7.2fx %7.2f %7.2f %7.2f %9.1f %9.1f %9.1f %8.1f  %s\n",
                    file.name.c_str(), kelvo * 1e3, giflib * 1e3, wuffs * 1e3, ofWuffs, ofGiflib, kelvo * 1e3 / mp,
                    giflib * 1e3 / mp, wuffs * 1e3 / mp, peak, static_cast<double>(Median(programs[1].peakKiB)) / 1024.0,
                    static_cast<double>(Median(programs[2].peakKiB)) / 1024.0, budget, verdict.c_str());
        std::fflush(stdout);
    }
    return goalsMet;
}

// The tiny files, one process each, in a shell loop per program and one of
// /bin/true; a first round untimed. False when the goal is missed.
bool RaceTiny(Race& race, const kelvo::bench::TinyFiles& tiny, int runs, bool& failed) {
    std::vector<Program> programs;
    for (const Program& program : race.programs) programs.push_back({program.name, program.path, {}, {}});
    programs.push_back({"loop", "/bin/true", {}, {}});
    std::vector<std::vector<double>> cpu(programs.size());
    for (int round = -1; round < runs; ++round) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t p = (k + static_cast<size_t>(round + 1)) % programs.size();
            const auto run = RunLoop(programs[p].path, tiny.paths, race.outDir / ("tiny." + programs[p].name + ".ppm"),
                                     race.cpu);
            if (!run) {
                std::fprintf(stderr, "kelvo-race: the loop of %s failed\n", programs[p].path.c_str());
                failed = true;
                return false;
            }
            if (round < 0) continue;
            programs[p].seconds.push_back(run->seconds);
            cpu[p].push_back(run->cpuSeconds);
        }
    }
    for (const Program& program : programs) fs::remove(race.outDir / ("tiny." + program.name + ".ppm"));
    const double files = static_cast<double>(tiny.paths.size());
    const double mp = static_cast<double>(tiny.pels) / 1e6;
    const double loop = Median(programs.back().seconds);
    std::printf("%zu files, %.1f MP in all, %d rounds; the loop of /bin/true takes %.3f ms a file (%.3f ms CPU)\n",
                tiny.paths.size(), mp, runs, loop * 1e3 / files, Median(cpu.back()) * 1e3 / files);
    std::printf("%-8s %10s %13s %12s %12s %9s %9s\n", "program", "loop s", "net ms/file", "net ms/MP", "CPU ms/file",
                "k/wuffs", "k/giflib");
    auto net = [&](size_t p) { return Median(programs[p].seconds) - loop; };
    const double ofWuffs = net(0) / net(2);
    const double ofGiflib = net(0) / net(1);
    for (size_t p = 0; p + 1 < programs.size(); ++p) {
        std::printf("%-8s %10.2f %13.3f %12.2f %12.3f", programs[p].name.c_str(), Median(programs[p].seconds),
                    net(p) * 1e3 / files, net(p) * 1e3 / mp, (Median(cpu[p]) - Median(cpu.back())) * 1e3 / files);
        if (p == 0)
            std::printf(" %8.2fx %8.2fx  %s", ofWuffs, ofGiflib, ofWuffs <= kTinyGoalOfWuffs ? "speed ok" : "TOO SLOW");
        std::printf("\n");
    }
    std::fflush(stdout);
    return ofWuffs <= kTinyGoalOfWuffs;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "--spawn")
        return SpawnAndMeasure(std::atoi(args[1].c_str()), argv[3], argv[4], argv[5]);
    Race race;
    int tinyRuns = 3;
    std::string only;
    fs::path dataDir = kelvo::bench::DefaultDataDir();
    race.outDir = DefaultOutDir();
    race.programs = {{"kelvo", KELVO_DECODE_BINARY, {}, {}},
                     {"giflib", GIFLIB_PPM_BINARY, {}, {}},
                     {"wuffs", WUFFS_PPM_BINARY, {}, {}}};
    kelvo::bench::Options options(
        "kelvo-decode against giflib and Wuffs programs as whole processes, pinned, medians of paired runs.",
        "kelvo-race");
    options.Number("--runs", race.runs, "paired rounds of the large and sized files", 1, 1000000);
    options.Number("--tiny-runs", tinyRuns, "rounds of the tiny files (3)", 1, 1000000);
    options.Number("--cpu", race.cpu, "the CPU every process is pinned to", 0, CPU_SETSIZE - 1);
    options.OneOf("--only", only, "one part of the race", {"large", "sizes", "tiny"});
    options.Text("--data", dataDir, "where the benchmark files are", "DIR");
    options.Text("--out", race.outDir, "where the pictures go", "DIR");
    options.Text("--kelvo", race.programs[0].path, "the kelvo-decode to time", "PATH");
    options.Text("--giflib", race.programs[1].path, "the giflib program to time", "PATH");
    options.Text("--wuffs", race.programs[2].path, "the Wuffs program to time", "PATH");
    if (const std::optional<int> status = options.Parse(argc, argv)) return *status;
    auto part = [&only](const char* name) { return only.empty() || only == name; };

    std::vector<BenchFile> large, sizes;
    kelvo::bench::TinyFiles tiny;
    try {
        if (part("large")) large = kelvo::bench::PrepareBenchFiles(dataDir);
        if (part("sizes")) sizes = kelvo::bench::PrepareSizeFiles(dataDir);
        if (part("tiny")) tiny = kelvo::bench::PrepareTinyFiles(dataDir, kTinyFiles);
        fs::create_directories(race.outDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvo-race: %s\n", e.what());
        return 3;
    }

    std::printf("whole processes, pinned to CPU %d, medians of paired runs (file to PPM)\nkelvo: %s\n", race.cpu,
                race.programs[0].path.c_str());
    bool goalsMet = true;
    bool failed = false;
    if (part("large")) {
        std::printf("\nlarge files, %d rounds (%s); goals: at most %.2fx Wuffs' and %.2fx giflib's time, the peak at "
                    "most master (4 bytes a pel) + band (1 byte a pel) + 16 MiB\n",
                    race.runs, LoadAverage().c_str(), kGoalOfWuffs, kGoalOfGiflib);
        goalsMet = RaceFiles(race, large, kGoalOfWuffs, kGoalOfGiflib, failed) && goalsMet;
        if (failed) return 3;
    }
    if (part("sizes")) {
        std::printf("\nsmaller and larger, %d rounds (%s); goal: at most %.2fx Wuffs' time, the same peak budget\n",
                    race.runs, LoadAverage().c_str(), kSizesGoalOfWuffs);
        goalsMet = RaceFiles(race, sizes, kSizesGoalOfWuffs, 1e9, failed) && goalsMet;
        if (failed) return 3;
    }
    if (part("tiny")) {
        std::printf("\ntiny files, one process each in a shell loop (%s); goal: at most %.2fx Wuffs' time per file, "
                    "net of the loop\n",
                    LoadAverage().c_str(), kTinyGoalOfWuffs);
        goalsMet = RaceTiny(race, tiny, tinyRuns, failed) && goalsMet;
        if (failed) return 3;
    }
    std::printf("\n(%s)\n", LoadAverage().c_str());
    return goalsMet ? 0 : 1;
}
