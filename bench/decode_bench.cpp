// Google Benchmark of the whole decode, file to 32-bit screen pels, of each
// benchmark file: KELVO's own header reader and decoder thread on the headless
// display against giflib's DGifSlurp plus colour expansion (the oracle's).
// Wall-clock time, since KELVO decodes on its own thread; the rate counter is
// megapixels of the logical screen per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "bench/bench_files.h"
#include "support/oracle.h"
#include "tools/decode_runner.h"

namespace {

using kelvo::bench::BenchFile;

void SetRate(benchmark::State& state, const BenchFile& file) {
    state.counters["MP/s"] = benchmark::Counter(file.Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void KelvoDecode(benchmark::State& state, const BenchFile& file) {
    for (auto _ : state) {
        const kelvo::DecodedFile decoded = kelvo::DecodeGifFile(file.path.string(), false);
        if (decoded.outcome != kelvo::DecodedFile::Outcome::accepted || !decoded.reports.empty()) {
            state.SkipWithError("KELVO did not decode the file cleanly");
            break;
        }
    }
    SetRate(state, file);
}

void GiflibDecode(benchmark::State& state, const BenchFile& file) {
    for (auto _ : state) {
        std::string why;
        const std::optional<kelvo::test::Picture> picture = kelvo::test::ComposeWithGiflib(file.path.string(), &why);
        if (!picture) {
            state.SkipWithError(why.c_str());
            break;
        }
        benchmark::DoNotOptimize(picture->pels.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, file);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<BenchFile> files;
    try {
        files = kelvo::bench::PrepareBenchFiles(kelvo::bench::DefaultDataDir());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvo-bench: %s\n", e.what());
        return 1;
    }
    for (const BenchFile& file : files) {
        benchmark::RegisterBenchmark(("kelvo/" + file.name).c_str(), KelvoDecode, file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("giflib/" + file.name).c_str(), GiflibDecode, file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
