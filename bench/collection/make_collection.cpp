// make-collection DIR [COUNT]: a collection of GIF87a pictures of typical
// sizes (320 x 200 to 1024 x 768), cut from the decoder benchmark's pictures
// (a photograph-like field, the same interlaced, flat graphics and a dithered
// one-bit field) and written by giflib's encoder, 100 to a folder. Every tenth
// file is damaged: cut short, overwritten in its raster data, given a refused
// code size, a GIF89a signature, or garbage in place of its trailer. The same
// files for the same count; the work is shared among all cores.
#include <gif_lib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_options.h"
#include "bench/bench_files.h"
#include "support/encoders.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Source {
    std::vector<GifColorType> map;
    std::vector<uint8_t> pels;
    int width = 0;
    int height = 0;
    bool interlaced = false;
};

// DGifSlurp already puts interlaced rows into top-down order, so the pels are plain rows either
// way. The flag only tells Encode how to write the windows cut from them.
Source Load(const fs::path& path, bool interlaced) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || gif->SColorMap == nullptr) {
        std::fprintf(stderr, "make-collection: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    Source source;
    source.map.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    source.width = gif->SavedImages[0].ImageDesc.Width;
    source.height = gif->SavedImages[0].ImageDesc.Height;
    const GifByteType* raster = gif->SavedImages[0].RasterBits;
    // Copied out because DGifCloseFile frees the raster along with the rest of `gif`.
    source.pels.assign(raster, raster + static_cast<size_t>(source.width) * static_cast<size_t>(source.height));
    source.interlaced = interlaced;
    DGifCloseFile(gif, &error);
    return source;
}

// Scatters neighbouring inputs over all 64 bits. Each step can be undone, so different inputs give
// different results; zero stays zero, which Write avoids by adding 1 to the index.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    return x ^ (x >> 33);
}

// The window as giflib's encoder writes it when the tests drive it, read back
// from a scratch folder of its own.
std::vector<uint8_t> Encode(const Source& source, int left, int top, int width, int height) {
    const kelvo::test::TempDir scratch;
    const std::string temporary = scratch.File("window.gif");
    kelvo::test::IndexedFile file{.width = static_cast<uint16_t>(width),
                                  .height = static_cast<uint16_t>(height),
                                  .colorResolution = kelvo::test::MapBits(source.map.size()),
                                  .background = 0,
                                  .globalMap = {},
                                  .images = {}};
    for (const GifColorType& c : source.map) file.globalMap.push_back({c.Red, c.Green, c.Blue});
    kelvo::test::IndexedImage image{.width = file.width, .height = file.height, .interlaced = source.interlaced,
                                    .indices = {}, .localMap = {}};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source.pels.data() + static_cast<size_t>(top + y) * static_cast<size_t>(source.width) +
                             static_cast<size_t>(left);
        image.indices.insert(image.indices.end(), row, row + width);
    }
    file.images.push_back(std::move(image));
    kelvo::test::WriteWithGiflib(file, temporary);
    return kelvo::test::ReadBytes(temporary);
}

void Damage(std::vector<uint8_t>& bytes, uint64_t random, size_t mapEntries) {
    // Signature and screen descriptor take 13 bytes, the global map 3 per entry, and the image
    // descriptor 10: with 256 entries the code size is at byte 791. This holds only for files with
    // no extension and no local map.
    const size_t codeSizeAt = 13 + 3 * mapEntries + 10;
    switch (random % 5) {
    case 0:  // cut short
        // Keeps 30 to 90 per cent of the file. Dividing by 5 first makes the share independent of
        // the remainder that chose this case.
        bytes.resize(bytes.size() * (30 + random / 5 % 61) / 100);
        break;
    case 1:  // 64 bytes of the raster data overwritten
        // The start is at most 66 bytes before the end, so the last two bytes, block terminator
        // and trailer, survive. The file must be longer than codeSizeAt + 66 bytes, or the
        // unsigned modulus is zero or wraps.
        for (size_t i = 0, at = codeSizeAt + 1 + (random >> 8) % (bytes.size() - codeSizeAt - 66); i < 64; ++i)
            bytes[at + i] = static_cast<uint8_t>(Mix(random + i));
        break;
    // Codes start one bit wider than the code size, and GIF allows 12 bits at most, so 12 would
    // call for 13.
    case 2: bytes[codeSizeAt] = 12; break;
    case 3: bytes[4] = '9'; break;
    case 4:
        bytes.pop_back();
        for (int i = 0; i < 37; ++i) bytes.push_back(static_cast<uint8_t>(Mix(random + static_cast<uint64_t>(i))));
        break;
    }
}

void Write(const std::vector<Source>& sources, const fs::path& dir, int index) {
    static constexpr std::array<std::array<int, 2>, 8> kSizes = {
        {{320, 200}, {320, 240}, {640, 350}, {640, 400}, {640, 480}, {720, 348}, {800, 600}, {1024, 768}}};
    // Everything random follows from the index alone, so a file comes out the same whichever
    // worker writes it and however many there are.
    const uint64_t random = Mix(static_cast<uint64_t>(index) + 1);
    const Source& source = sources[static_cast<size_t>(index) % sources.size()];
    const auto [width, height] = kSizes[random % kSizes.size()];
    // Size, left and top use bits from 0, 16 and 32 upwards. Each source must be larger than the
    // largest size, 1024 x 768, or the modulus fails.
    const int left = static_cast<int>((random >> 16) % static_cast<uint64_t>(source.width - width));
    const int top = static_cast<int>((random >> 32) % static_cast<uint64_t>(source.height - height));
    std::vector<uint8_t> bytes = Encode(source, left, top, width, height);
    // Mixed once more, so that the kind of damage is not tied to the size, which comes from the
    // same number.
    if (index % 10 == 7) Damage(bytes, Mix(random), source.map.size());
    char name[64];
    std::snprintf(name, sizeof name, "%03d/PIC%05d.GIF", index / 100, index);
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir;
    int count = 10000;
    kelvo::bench::Options options("Writes a collection of generated GIF87a pictures for bench/collection/run.", "make-collection");
    options.Text("DIR", dir, "the folder to write", "");
    options.Required("DIR");
    options.Number("COUNT", count, "how many pictures (10000)", 1, 1000000, "");
    if (const std::optional<int> status = options.Parse(argc, argv)) return *status;
    const std::vector<kelvo::bench::BenchFile> files = kelvo::bench::PrepareBenchFiles(kelvo::bench::DefaultDataDir());
    std::vector<Source> sources;
    // Loaded before the fork, so that every child inherits the decoded pictures and none has to
    // read them again.
    for (const kelvo::bench::BenchFile& file : files) sources.push_back(Load(file.path, file.name.find("interlaced") != std::string::npos));
    fs::create_directories(dir);
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Worker w takes every `workers`-th index: with 8 of them, number 3 writes 3, 11, 19
            // and so on. No two share a file, so they need no locking.
            for (int i = w; i < count; i += workers) Write(sources, dir, i);
            // Leaves without the exit handlers and stream flushing that belong to the parent, and
            // keeps the child from going on into the loop that forks.
            _exit(0);
        }
        children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A worker ended by a signal counts as failed, just like one with a status other than 0.
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failed == 0 ? 0 : 1;
}
