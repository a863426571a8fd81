// Whole processes side by side: kelvo-decode, a giflib program and a Wuffs
// program each decode the same file to 32-bit pels and write it out as PPM,
// as a user of kelvo-decode would wait for it. Every run is a fresh process
// pinned to one CPU; the three run back to back in each round (in an order
// that rotates from round to round), so that the load of the machine falls on
// all of them alike. It prints the median wall time of each program, KELVO's
// ratios and the peak resident size of each (wait4's maxrss), and exits 1
// when a goal is missed:
//   - kelvo-decode at most 0.85 x Wuffs' time on every file;
//   - kelvo-decode's peak at most its bitmaps (the master at 4 bytes a pel and
//     the band at 1) plus 16 MiB.
// The in-process figures of the decode alone are kelvo-vs-giflib's.
//
//   kelvo-race [--runs N] [--cpu N] [--data DIR] [--out DIR]
//              [--kelvo PATH] [--giflib PATH] [--wuffs PATH]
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
#include "bench/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kelvo::bench::BenchFile;

constexpr double kGoalOfWuffs = 0.85;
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

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: kelvo-race [--runs N] [--cpu N] [--data DIR] [--out DIR] [--kelvo PATH] [--giflib PATH] "
                 "[--wuffs PATH]\n");
    return 2;
}

fs::path DefaultOutDir() {
    const fs::path shm = "/dev/shm";
    return fs::is_directory(shm) ? shm / "kelvo-race" : fs::temp_directory_path() / "kelvo-race";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "--spawn")
        return SpawnAndMeasure(std::atoi(args[1].c_str()), argv[3], argv[4], argv[5]);
    int runs = 7;
    int cpu = 2;
    fs::path dataDir = kelvo::bench::DefaultDataDir();
    fs::path outDir = DefaultOutDir();
    std::vector<Program> programs = {{"kelvo", KELVO_DECODE_BINARY, {}, {}},
                                     {"giflib", GIFLIB_PPM_BINARY, {}, {}},
                                     {"wuffs", WUFFS_PPM_BINARY, {}, {}}};
    for (size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Usage();
        const std::string& value = args[i + 1];
        if (args[i] == "--runs")
            runs = std::atoi(value.c_str());
        else if (args[i] == "--cpu")
            cpu = std::atoi(value.c_str());
        else if (args[i] == "--data")
            dataDir = value;
        else if (args[i] == "--out")
            outDir = value;
        else if (args[i] == "--kelvo")
            programs[0].path = value;
        else if (args[i] == "--giflib")
            programs[1].path = value;
        else if (args[i] == "--wuffs")
            programs[2].path = value;
        else
            return Usage();
    }
    if (runs < 1 || cpu < 0 || cpu >= CPU_SETSIZE) return Usage();

    std::vector<BenchFile> files;
    try {
        files = kelvo::bench::PrepareBenchFiles(dataDir);
        fs::create_directories(outDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvo-race: %s\n", e.what());
        return 3;
    }

    std::printf("whole processes, pinned to CPU %d, median of %d paired runs (file to PPM); goals: kelvo-decode at "
                "most %.2fx Wuffs' time, its peak at most master (4 bytes a pel) + band (1 byte a pel) + 16 MiB\n"
                "kelvo: %s\n\n",
                cpu, runs, kGoalOfWuffs, programs[0].path.c_str());
    std::printf("%-22s %9s %9s %9s %8s %8s %9s %9s %9s %8s  %s\n", "file", "kelvo ms", "giflib ms", "wuffs ms",
                "k/wuffs", "k/giflib", "kelvo MiB", "giflibMiB", "wuffs MiB", "budget", "verdict");
    bool goalsMet = true;
    for (const BenchFile& file : files) {
        // A first round that the timings leave out: it brings the programs and
        // the file into the page cache, and the three pictures are compared.
        std::vector<fs::path> outputs;
        for (Program& program : programs) {
            program.seconds.clear();
            program.peakKiB.clear();
            outputs.push_back(outDir / (file.name + "." + program.name + ".ppm"));
            if (!RunOnce(program.path, file.path, outputs.back(), cpu)) {
                std::fprintf(stderr, "kelvo-race: %s failed on %s\n", program.path.c_str(), file.path.c_str());
                return 3;
            }
        }
        const std::string reference = ReadAll(outputs[0]);
        for (size_t p = 1; p < outputs.size(); ++p) {
            if (ReadAll(outputs[p]) != reference) {
                std::fprintf(stderr, "kelvo-race: %s and %s write different pictures of %s\n",
                             programs[0].name.c_str(), programs[p].name.c_str(), file.name.c_str());
                return 3;
            }
        }

        for (int round = 0; round < runs; ++round) {
            for (size_t k = 0; k < programs.size(); ++k) {
                const size_t p = (k + static_cast<size_t>(round)) % programs.size();
                const auto run = RunOnce(programs[p].path, file.path, outputs[p], cpu);
                if (!run) {
                    std::fprintf(stderr, "kelvo-race: %s failed on %s\n", programs[p].path.c_str(),
                                 file.path.c_str());
                    return 3;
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
        std::string verdict = ofWuffs <= kGoalOfWuffs ? "speed ok" : "TOO SLOW";
        verdict += peak <= budget ? ", memory ok" : ", OVER BUDGET";
        goalsMet = goalsMet && ofWuffs <= kGoalOfWuffs && peak <= budget;
        std::printf("%-22s %9.1f %9.1f %9.1f %7.2fx %7.2fx %9.1f %9.1f %9.1f %8.1f  %s\n", file.name.c_str(),
                    kelvo * 1e3, giflib * 1e3, wuffs * 1e3, ofWuffs, kelvo / giflib, peak,
                    static_cast<double>(Median(programs[1].peakKiB)) / 1024.0,
                    static_cast<double>(Median(programs[2].peakKiB)) / 1024.0, budget, verdict.c_str());
        std::fflush(stdout);
    }
    return goalsMet ? 0 : 1;
}
