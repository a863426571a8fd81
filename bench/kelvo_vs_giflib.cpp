// Decodes every benchmark file with KELVO and with giflib, best of N runs by
// steady_clock, and prints one table: throughput of both, their ratio, and
// KELVO's peak memory against what its bitmaps need. KELVO runs in a fresh
// child process per file (this program again, in its child mode), so that its
// peak resident size holds nothing of giflib's or of the file generator.
//
//   kelvo-vs-giflib [--runs N] [--data DIR]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_options.h"
#include "bench/child_process.h"
#include "support/oracle.h"
#include "tools/decode_runner.h"

namespace {

using Clock = std::chrono::steady_clock;
using kelvo::bench::BenchFile;

constexpr double kGoalRatio = 1.5;
constexpr double kMiB = 1024.0 * 1024.0;

// FNV-1a over the pels, so that the two decoders' pictures can be compared
// across the process boundary.
uint64_t HashPels(std::span<const uint32_t> pels) {
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (uint32_t pel : pels)
        for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((pel >> shift) & 0xFF)) * 0x100000001B3ULL;
    return hash;
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

template <typename Decode>
double BestSeconds(int runs, Decode decode) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        decode();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Child mode: times KELVO on one file, then takes the peak resident size
// before the one decode that also copies the pels out for the comparison.
int RunKelvoChild(const std::string& path, int runs) {
    bool clean = true;
    const double seconds = BestSeconds(runs, [&] {
        const kelvo::DecodedFile decoded = kelvo::DecodeGifFile(path, false);
        clean = clean && decoded.outcome == kelvo::DecodedFile::Outcome::accepted && decoded.reports.empty();
    });
    const long peak = PeakResidentKiB();
    const kelvo::DecodedFile decoded = kelvo::DecodeGifFile(path, true);
    if (!clean || decoded.outcome != kelvo::DecodedFile::Outcome::accepted) {
        std::fprintf(stderr, "kelvo-vs-giflib: KELVO did not decode %s cleanly\n", path.c_str());
        for (const auto& [caption, text] : decoded.reports)
            std::fprintf(stderr, "  %s: %s\n", caption.c_str(), text.c_str());
        return 1;
    }
    std::printf("%.9f %ld %" PRIx64 "\n", seconds, peak, HashPels(decoded.pels));
    return 0;
}

struct KelvoRun {
    double seconds = 0;
    long peakKiB = 0;
    uint64_t hash = 0;
};

// Runs this program in child mode on one file and reads back its one line.
std::optional<KelvoRun> MeasureKelvo(const BenchFile& file, int runs) {
    const std::optional<std::string> output =
        kelvo::bench::RunThisProgram({"kelvo-vs-giflib", "--kelvo-child", file.path.string(), std::to_string(runs)});
    if (!output) return std::nullopt;
    KelvoRun run;
    std::istringstream in(*output);
    in >> run.seconds >> run.peakKiB >> std::hex >> run.hash;
    if (!in) return std::nullopt;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--kelvo-child") return RunKelvoChild(args[1], std::atoi(args[2].c_str()));

    int runs = 5;
    std::filesystem::path dataDir = kelvo::bench::DefaultDataDir();
    kelvo::bench::Options options("The decode alone, in-process, KELVO against giflib.", "kelvo-vs-giflib");
    options.Number("--runs", runs, "runs of each, the best taken (5)", 1, 1000000);
    options.Text("--data", dataDir, "where the benchmark files are", "DIR");
    if (const std::optional<int> status = options.Parse(argc, argv)) return *status;

    std::vector<BenchFile> files;
    try {
        files = kelvo::bench::PrepareBenchFiles(dataDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvo-vs-giflib: %s\n", e.what());
        return 1;
    }

    std::printf("in-process figures (the decode alone, not what a user of kelvo-decode waits for; kelvo-race "
                "times whole processes)\nbest of %d runs; goal: KELVO at least %.1fx giflib; memory budget: master "
                "and band bitmaps at 4 bytes a pel, plus 16 MiB\n\n",
                runs, kGoalRatio);
    std::printf("%-22s %6s %8s %11s %11s %7s %10s %10s  %s\n", "file", "MPix", "size MiB", "kelvo MP/s",
                "giflib MP/s", "ratio", "peak MiB", "budget MiB", "verdict");
    bool allSame = true;
    for (const BenchFile& file : files) {
        const std::optional<KelvoRun> kelvo = MeasureKelvo(file, runs);
        std::optional<kelvo::test::Picture> giflib;
        std::string why;
        const double giflibSeconds =
            BestSeconds(runs, [&] { giflib = kelvo::test::ComposeWithGiflib(file.path.string(), &why); });
        if (!giflib) {
            std::fprintf(stderr, "kelvo-vs-giflib: %s: %s\n", file.path.c_str(), why.c_str());
            return 1;
        }
        if (!kelvo) {
            std::printf("%-22s KELVO failed on this file\n", file.name.c_str());
            allSame = false;
            continue;
        }
        const double mp = file.Megapixels();
        const double ratio = giflibSeconds / kelvo->seconds;
        const double peak = static_cast<double>(kelvo->peakKiB) / 1024.0;
        const double budget = 2.0 * static_cast<double>(file.width) * file.height * 4 / kMiB + 16;
        const bool same = kelvo->hash == HashPels(giflib->pels);
        allSame = allSame && same;
        std::string verdict = ratio >= kGoalRatio ? "speed ok" : "TOO SLOW";
        verdict += peak <= budget ? ", memory ok" : ", OVER BUDGET";
        if (!same) verdict += ", PELS DIFFER";
        std::printf("%-22s %6.1f %8.2f %11.1f %11.1f %6.2fx %10.1f %10.1f  %s\n", file.name.c_str(), mp,
                    static_cast<double>(std::filesystem::file_size(file.path)) / kMiB, mp / kelvo->seconds,
                    mp / giflibSeconds, ratio, peak, budget, verdict.c_str());
        std::fflush(stdout);
    }
    return allSame ? 0 : 1;
}
