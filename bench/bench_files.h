// The large GIF87a files the decoder benchmarks read. They are written once by
// giflib's encoder into a cache folder and reused by every later run; a file
// that is missing is written again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvo::bench {

struct BenchFile {
    std::string name;  // short name for tables and benchmark labels
    std::filesystem::path path;
    int width = 0;
    int height = 0;

    double Megapixels() const { return static_cast<double>(width) * height / 1e6; }
};

// The cache folder: $KELVO_BENCH_DATA if set, else the build folder's bench-data.
std::filesystem::path DefaultDataDir();

// Every benchmark file in `dir`, written first where missing. Throws
// std::runtime_error when a file cannot be written.
std::vector<BenchFile> PrepareBenchFiles(const std::filesystem::path& dir);

}  // namespace kelvo::bench
