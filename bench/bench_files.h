// The large GIF87a files the decoder benchmarks read. They are written once by
// giflib's encoder into a cache folder and reused by every later run; a file
// that is missing is written again.
#pragma once

#include <cstdint>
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

// Two more sizes of the photograph-like picture: a 1000 x 750 window of it
// and a 16000 x 12000 picture of it repeated, written like the others.
std::vector<BenchFile> PrepareSizeFiles(const std::filesystem::path& dir);

// `count` small pictures, 64 x 64 to 320 x 200, cut from the photograph-like,
// flat and one-bit pictures (every seventh interlaced), 100 to a folder
// below `dir`; written once and kept.
struct TinyFiles {
    std::vector<std::filesystem::path> paths;
    uint64_t pels = 0;  // of all of them
};
TinyFiles PrepareTinyFiles(const std::filesystem::path& dir, int count);

}  // namespace kelvo::bench
