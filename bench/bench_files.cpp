// Synthesises the benchmark pictures and writes them with giflib's encoder.
// The photo is a few smooth colour fields with per-pel noise, quantised to a
// 3-3-2 palette, so that LZW strings stay short as in a dithered photograph;
// the graphic is flat shapes and strokes in 16 colours; the 1-bit picture is
// an error-diffused grey field.
#include "bench/bench_files.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <system_error>

#include "support/encoders.h"

namespace kelvo::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// Raised whenever a picture changes, so that cached files are written anew.
constexpr const char* kGeneratorVersion = "1";

// Each pel is one byte, an index into `map`. `pels` stays empty until a maker sizes it, and Row
// checks nothing, so y must be below `height` and the pels must be in place first.
struct IndexedPicture {
    int width = kWidth;
    int height = kHeight;
    std::vector<GifColorType> map;  // 2, 4, ... or 256 entries
    std::vector<uint8_t> pels;      // top row first

    uint8_t* Row(int y) { return pels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

// xorshift64*: fast, and the same pictures on every machine.
class Random {
public:
    // The seed must not be zero: shifts and exclusive-ors keep a zero state at zero, and every
    // draw would then be 0.
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // The top 53 bits fill a double's mantissa exactly, so the largest result is 1 - 2^-53 and 1.0
    // itself never comes up.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    // Both ends are included: Between(2, 4) is 2 + Below(3), hence 2, 3 or 4. Below needs a
    // positive n, so `hi` must not be less than `lo`.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

private:
    uint64_t state_;
};

// A smooth field over the picture: a sum of plane waves, each separable into
// per-column and per-row tables (sin(a + b) = sin a cos b + cos a sin b).
class WaveField {
public:
    // Takes three draws per wave from the shared generator, so adding a wave or changing the order
    // of the draws alters everything drawn afterwards. The tables span kWidth by kHeight, and At
    // may only be asked for points inside that.
    WaveField(Random& random, int waves, double amplitude) {
        for (int i = 0; i < waves; ++i) {
            const double angle = random.Uniform() * 2 * std::numbers::pi;
            const double period = 250.0 + random.Uniform() * 1800.0;
            const double phase = random.Uniform() * 2 * std::numbers::pi;
            // Each wave weighs half the one before: amplitude 90 with four waves gives 90, 45,
            // 22.5 and 11.25. The sum can thus reach about 168.75 either way, beyond what a byte
            // centred on 128 can hold, so callers clamp.
            const double weight = amplitude / (1 << i);
            Wave wave;
            for (int x = 0; x < kWidth; ++x) {
                // Phase and weight go into the column tables alone. At multiplies column by row
                // entries, so putting them into the row tables as well would apply them twice.
                const double a = 2 * std::numbers::pi * x * std::cos(angle) / period + phase;
                wave.sinX.push_back(weight * std::sin(a));
                wave.cosX.push_back(weight * std::cos(a));
            }
            for (int y = 0; y < kHeight; ++y) {
                const double b = 2 * std::numbers::pi * y * std::sin(angle) / period;
                wave.sinY.push_back(std::sin(b));
                wave.cosY.push_back(std::cos(b));
            }
            waves_.push_back(std::move(wave));
        }
    }

    double At(int x, int y) const {
        const auto ux = static_cast<size_t>(x);
        const auto uy = static_cast<size_t>(y);
        double sum = 0;
        // Two products per wave replace a sine per pel, which matters over the 12 million pels of
        // a picture.
        for (const Wave& w : waves_) sum += w.sinX[ux] * w.cosY[uy] + w.cosX[ux] * w.sinY[uy];
        return sum;
    }

private:
    struct Wave {
        std::vector<double> sinX, cosX, sinY, cosY;
    };
    std::vector<Wave> waves_;
};

// The clamp has to come before the cast, as converting a double outside the range of uint8_t is
// undefined. Fractions are cut off, not rounded.
uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

IndexedPicture PhotoPicture() {
    // The position in the map is itself the packed colour, so no search for the nearest entry is
    // needed later. Entry 174 (binary 101 011 10) has levels 5, 3 and 2, which scale to red 182,
    // green 109 and blue 170.
    IndexedPicture picture;
    // 3 bits of red, 3 of green, 2 of blue.
    for (int i = 0; i < 256; ++i)
        picture.map.push_back({static_cast<GifByteType>((i >> 5) * 255 / 7),
                               static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7),
                               static_cast<GifByteType>((i & 3) * 255 / 3)});
    Random random(0x5EED0001);
    // All three fields draw from one generator, in the order they are declared, and the noise
    // below carries on from where they stop.
    const WaveField red(random, 4, 90), green(random, 4, 90), blue(random, 4, 90);
    constexpr double kNoise = 22;  // triangular, +-kNoise
    picture.pels.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            auto noisy = [&](const WaveField& field) {
                // The sum of two uniform draws less 1 lies in [-1, 1) and is densest around 0.
                // Every call uses up two draws.
                return Clamp8(128 + field.At(x, y) + (random.Uniform() + random.Uniform() - 1) * kNoise);
            };
            // Separate declarators fix the order of the draws as red, green, blue; calls folded
            // into a single expression would not. Values 200, 100 and 130 become 6, 3 and 2,
            // packed as 192 + 12 + 2 = 206, the matching entry of the map.
            const int r = noisy(red) >> 5, g = noisy(green) >> 5, b = noisy(blue) >> 6;
            row[x] = static_cast<uint8_t>(r << 5 | g << 2 | b);
        }
    }
    return picture;
}

// x1 and y1 are exclusive. Callers may pass rectangles that hang over any edge, as the clipping
// here cuts them to the picture.
void FillRect(IndexedPicture& p, int x0, int y0, int x1, int y1, uint8_t colour) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, p.width), y1 = std::min(y1, p.height);
    // A rectangle wholly outside to one side ends up with x1 below x0. The max turns that into an
    // empty range; std::fill given an end before its start would run out of the row.
    for (int y = y0; y < y1; ++y) std::fill(p.Row(y) + x0, p.Row(y) + std::max(x0, x1), colour);
}

// A disc, or a ring `thickness` pels wide when thickness is above 0.
void FillCircle(IndexedPicture& p, int cx, int cy, int radius, int thickness, uint8_t colour) {
    // Compares squared distances, so no root is needed. Radius 20 with thickness 5 has inner
    // radius 15 and paints where d2 is 225 to 400; with thickness 0 the inner test passes
    // everywhere and the disc is full.
    const int inner = thickness > 0 ? std::max(radius - thickness, 0) : 0;
    for (int y = std::max(cy - radius, 0); y < std::min(cy + radius + 1, p.height); ++y)
        for (int x = std::max(cx - radius, 0); x < std::min(cx + radius + 1, p.width); ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= radius * radius && d2 >= inner * inner) p.Row(y)[x] = colour;
        }
}

// Rows of glyph-like cells, each two to four strokes of a 3 x 3 stroke grid.
void FillText(IndexedPicture& p, Random& random, int left, int top, int lines, int columns, uint8_t colour) {
    constexpr int kCellW = 14, kCellH = 22, kStroke = 2;
    for (int line = 0; line < lines; ++line)
        for (int col = 0; col < columns; ++col) {
            if (random.Below(7) == 0) continue;  // a space
            const int x = left + col * kCellW, y = top + line * (kCellH + 8);
            for (int s = random.Between(2, 4); s > 0; --s) {
                // `k` picks one of three positions: level strokes start 0, 9 or 18 pels down,
                // upright ones 1, 6 or 11 pels across. Strokes of one cell may coincide, so a
                // glyph can show fewer than were drawn.
                const int k = random.Below(3);
                if (random.Below(2) == 0)
                    FillRect(p, x + 1, y + k * 9, x + 11, y + k * 9 + kStroke, colour);
                else
                    FillRect(p, x + 1 + k * 5, y, x + 1 + k * 5 + kStroke, y + 20, colour);
            }
        }
}

IndexedPicture FlatPicture() {
    IndexedPicture picture;
    static constexpr std::array<uint32_t, 16> kColours = {
        0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0xFF0000, 0x800000, 0xFFFF00, 0x808000,
        0x00FF00, 0x008000, 0x00FFFF, 0x008080, 0x0000FF, 0x000080, 0xFF00FF, 0x800080};
    for (uint32_t c : kColours)
        picture.map.push_back({static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8 & 0xFF),
                               static_cast<GifByteType>(c & 0xFF)});
    // Index 0, white, is the ground. Shapes take indices 1 to 15, so none is painted in the
    // ground's own index.
    picture.pels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    Random random(0x5EED0002);
    auto colour = [&] { return static_cast<uint8_t>(random.Between(1, 15)); };
    // Rectangles go first, then circles, then text, and later shapes cover earlier ones. Text
    // painted sooner would be largely buried.
    for (int i = 0; i < 140; ++i) {
        const int x = random.Below(kWidth), y = random.Below(kHeight);
        FillRect(picture, x, y, x + random.Between(40, 900), y + random.Between(40, 600), colour());
    }
    for (int i = 0; i < 90; ++i)
        FillCircle(picture, random.Below(kWidth), random.Below(kHeight), random.Between(15, 320),
                   random.Below(2) == 0 ? 0 : random.Between(3, 14), colour());
    for (int i = 0; i < 36; ++i)
        FillText(picture, random, random.Below(kWidth - 400), random.Below(kHeight - 200), random.Between(3, 9),
                 random.Between(20, 80), colour());
    return picture;
}

IndexedPicture DitheredPicture() {
    IndexedPicture picture;
    // The order counts: `bit` below is stored as the index, with 0 standing for a level of 0 and 1
    // for 255.
    picture.map = {{0, 0, 0}, {255, 255, 255}};
    picture.pels.resize(static_cast<size_t>(kWidth) * kHeight);
    Random random(0x5EED0003);
    const WaveField grey(random, 5, 100);
    // Floyd-Steinberg error diffusion, one row of carried error ahead.
    std::vector<double> here(kWidth + 2, 0.0), below(kWidth + 2, 0.0);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            // Shifted by one, so that the left neighbour of the first pel and the right neighbour
            // of the last fall into spare slots 0 and kWidth + 1. Those are never read as a pel's
            // error, so what is carried over the edges is dropped.
            const auto i = static_cast<size_t>(x) + 1;
            // Only the field is clamped; the carried error is added afterwards, or part of it
            // would be lost in very dark and very light areas.
            const double want = std::clamp(128 + grey.At(x, y), 0.0, 255.0) + here[i];
            const uint8_t bit = want >= 128 ? 1 : 0;
            // A wanted level of 100 becomes black with error 100: 43.75 goes to the right, and
            // 18.75, 31.25 and 6.25 to the row below, which together make 100 again.
            const double error = want - (bit ? 255 : 0);
            row[x] = bit;
            here[i + 1] += error * 7 / 16;
            below[i - 1] += error * 3 / 16;
            below[i] += error * 5 / 16;
            below[i + 1] += error * 1 / 16;
        }
        // The errors gathered for the next row become current, and the used row is cleared for the
        // one after. Without the clearing, old errors would be added a second time.
        std::swap(here, below);
        std::fill(below.begin(), below.end(), 0.0);
    }
    return picture;
}

// Writes through a temporary name, so that an interrupted run leaves no
// half-written file to be taken for a cached one: giflib's encoder as the
// tests drive it, one image over the whole screen, background index 0.
void WriteGif87a(IndexedPicture picture, bool interlaced, const fs::path& path) {
    const fs::path temporary = path.string() + ".part";
    kelvo::test::IndexedFile file{.width = static_cast<uint16_t>(picture.width),
                                  .height = static_cast<uint16_t>(picture.height),
                                  .colorResolution = kelvo::test::MapBits(picture.map.size()),
                                  .background = 0,
                                  .globalMap = {},
                                  .images = {}};
    for (const GifColorType& c : picture.map) file.globalMap.push_back({c.Red, c.Green, c.Blue});
    file.images.push_back({.width = file.width,
                           .height = file.height,
                           .interlaced = interlaced,
                           .indices = std::move(picture.pels),
                           .localMap = {}});
    const kelvo::test::Encoded encoded = kelvo::test::WriteWithGiflib(file, temporary.string());
    // Throwing before the rename leaves whatever stood at `path` untouched when encoding fails.
    if (!encoded.ok()) throw std::runtime_error(temporary.string() + ": " + encoded.message);
    fs::rename(temporary, path);
}

// A picture of this size in `source`'s colours, its pels still all index 0.
IndexedPicture InColoursOf(const IndexedPicture& source, int width, int height) {
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.map = source.map;
    picture.pels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return picture;
}

// A window of `source`.
IndexedPicture Crop(const IndexedPicture& source, int left, int top, int width, int height) {
    // The window must lie wholly inside `source`, since nothing here clips it.
    IndexedPicture picture = InColoursOf(source, width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source.pels.data() + static_cast<size_t>(top + y) * static_cast<size_t>(source.width) +
                             static_cast<size_t>(left);
        std::copy(row, row + width, picture.Row(y));
    }
    return picture;
}

// `source` repeated over a larger picture, every other copy mirrored so that
// the fields run on smoothly across the seams.
IndexedPicture Tiled(const IndexedPicture& source, int width, int height) {
    IndexedPicture picture = InColoursOf(source, width, height);
    for (int y = 0; y < height; ++y) {
        const int tileY = y / source.height;
        // Odd tiles are read from the bottom up. With a source 3000 high, y = 2999 and y = 3000
        // both take source row 2999, and y = 6000 starts again at row 0.
        const int sy = tileY % 2 == 0 ? y % source.height : source.height - 1 - y % source.height;
        const uint8_t* from = source.pels.data() + static_cast<size_t>(sy) * static_cast<size_t>(source.width);
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; x += source.width) {
            const int run = std::min(source.width, width - x);
            if ((x / source.width) % 2 == 0)
                std::copy(from, from + run, row + x);
            else
                std::reverse_copy(from + source.width - run, from + source.width, row + x);
        }
    }
    return picture;
}

// A missing stamp gives an empty text, which differs from the version and so counts as stale.
// Reading by >> stops at white space, so the newline written after the version does not spoil the
// comparison.
std::string ReadStamp(const fs::path& path) {
    std::string text;
    std::ifstream(path) >> text;
    return text;
}

}  // namespace

fs::path DefaultDataDir() {
    if (const char* dir = std::getenv("KELVO_BENCH_DATA"); dir != nullptr && *dir != '\0') return dir;
    return KELVO_BENCH_DATA_DIR;
}

std::vector<BenchFile> PrepareBenchFiles(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path stamp = dir / "generator-version";
    const bool stale = ReadStamp(stamp) != kGeneratorVersion;

    std::vector<BenchFile> files;
    for (const char* name : {"photo-256", "photo-256-interlaced", "flat-16", "dither-1bit"})
        files.push_back({name, dir / (std::string(name) + ".gif"), kWidth, kHeight});
    // The indices follow the order of the names above, and the calls below rely on them. A stale
    // stamp makes every file count as missing.
    auto missing = [&](size_t i) { return stale || !fs::exists(files[i].path); };

    if (missing(0) || missing(1)) {
        const IndexedPicture photo = PhotoPicture();
        if (missing(0)) WriteGif87a(photo, false, files[0].path);
        if (missing(1)) WriteGif87a(photo, true, files[1].path);
    }
    if (missing(2)) WriteGif87a(FlatPicture(), false, files[2].path);
    if (missing(3)) WriteGif87a(DitheredPicture(), false, files[3].path);
    // Written last: a run that stops earlier leaves the old stamp, and the next one writes all the
    // files again.
    if (stale) std::ofstream(stamp) << kGeneratorVersion << '\n';
    return files;
}

}  // namespace kelvo::bench

namespace kelvo::bench {

std::vector<BenchFile> PrepareSizeFiles(const fs::path& dir) {
    fs::create_directories(dir);
    // A stamp apart from that of PrepareBenchFiles, so that neither function vouches for files the
    // other has yet to write.
    const fs::path stamp = dir / "sizes-version";
    const bool stale = ReadStamp(stamp) != kGeneratorVersion;
    std::vector<BenchFile> files = {{"photo-1000x750", dir / "photo-1000x750.gif", 1000, 750},
                                    {"photo-16000x12000", dir / "photo-16000x12000.gif", 16000, 12000}};
    if (stale || !fs::exists(files[0].path) || !fs::exists(files[1].path)) {
        const IndexedPicture photo = PhotoPicture();
        WriteGif87a(Crop(photo, 1500, 1100, 1000, 750), false, files[0].path);
        WriteGif87a(Tiled(photo, 16000, 12000), false, files[1].path);
        std::ofstream(stamp) << kGeneratorVersion << '\n';
    }
    return files;
}

TinyFiles PrepareTinyFiles(const fs::path& dir, int count) {
    static constexpr std::array<std::array<int, 2>, 8> kSizes = {
        {{64, 64}, {96, 64}, {128, 96}, {128, 128}, {160, 120}, {200, 150}, {256, 192}, {320, 200}}};
    // The count is part of the folder's name, so sets of different sizes live side by side.
    const fs::path folder = dir / ("tiny-" + std::to_string(count));
    const fs::path stamp = folder / "version";
    TinyFiles tiny;
    // Only the stamp is consulted, not the single files; to have a set written again, remove its
    // stamp or its folder.
    const bool ready = ReadStamp(stamp) == kGeneratorVersion;
    std::vector<IndexedPicture> sources;
    if (!ready) {
        fs::remove_all(folder);
        sources.push_back(PhotoPicture());
        sources.push_back(FlatPicture());
        sources.push_back(DitheredPicture());
    }
    // The sequence runs even when the files are ready, because paths and the pel total are worked
    // out anew on each call and must match what was written.
    uint64_t state = 0x71A7;
    for (int i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so they are dropped. Size,
        // left and top then start from bits 0, 8 and 24 of the rest.
        const uint64_t random = state >> 16;
        const auto [width, height] = kSizes[random % kSizes.size()];
        char name[32];
        // Number 1234 becomes 012/T01234.gif.
        std::snprintf(name, sizeof name, "%03d/T%05d.gif", i / 100, i);
        tiny.paths.push_back(folder / name);
        tiny.pels += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        if (ready) continue;
        const IndexedPicture& source = sources[static_cast<size_t>(i) % sources.size()];
        // Every source is larger than the largest size, so the modulus is positive and the window
        // stays inside.
        const int left = static_cast<int>((random >> 8) % static_cast<uint64_t>(source.width - width));
        const int top = static_cast<int>((random >> 24) % static_cast<uint64_t>(source.height - height));
        fs::create_directories(tiny.paths.back().parent_path());
        WriteGif87a(Crop(source, left, top, width, height), i % 7 == 3, tiny.paths.back());
    }
    if (!ready) std::ofstream(stamp) << kGeneratorVersion << '\n';
    return tiny;
}

}  // namespace kelvo::bench
