// Parameters of every file come from one Random stream, so a failing file is
// reproduced by its name and the seed alone.
#include "support/soak_files.h"

#include <stdexcept>

#include "support/encoders.h"
#include "support/files.h"
#include "support/gif_writer.h"
#include "support/test_content.h"

namespace kelvo::test {
namespace {

// Limit on the padded pels of one image, about a million, that damaged data may announce.
constexpr size_t kMaxDamagedImagePels = size_t{1} << 20;
constexpr uint32_t kMaxSide = 32767;

// The draws happen in the order written, as braced initializers are evaluated left to right;
// reordering or adding one changes what a seed produces. The background may lie up to two past the
// map; with 256 colours those two values wrap to 0 and 1.
IndexedFile RandomFile(Random& random, uint32_t seed) {
    const int bits = 1 + static_cast<int>(random.Below(8));
    const int colors = 1 << bits;
    IndexedFile file{.width = static_cast<uint16_t>(8 + random.Below(41)),
                     .height = static_cast<uint16_t>(4 + random.Below(37)),
                     .colorResolution = bits,
                     .background = static_cast<uint8_t>(random.Below(static_cast<uint32_t>(colors) + 2)),
                     .globalMap = TestMap(bits, seed),
                     .images = {}};
    const uint32_t images = 1 + random.Below(3);
    for (uint32_t i = 0; i < images; ++i) {
        // The corner lies on the screen, but the size is drawn independently of it, so an image
        // can run over the right or bottom edge.
        IndexedImage image{.left = static_cast<uint16_t>(random.Below(file.width)),
                           .top = static_cast<uint16_t>(random.Below(file.height)),
                           .width = static_cast<uint16_t>(1 + random.Below(file.width)),
                           .height = static_cast<uint16_t>(1 + random.Below(file.height)),
                           .interlaced = random.Below(2) == 1,
                           .indices = {},
                           .localMap = {}};
        image.indices = TestIndices(size_t{image.width} * image.height, colors, random.Next());
        file.images.push_back(std::move(image));
    }
    return file;
}

// Throws, so that a failed write stops the setup instead of leaving a missing file in the list.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!SaveBytes(path, bytes)) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Tests each 0x2C byte as if it began an image descriptor, wherever it stands, because damage can
// shift where blocks begin.
bool DescriptorsStaySmall(const std::vector<uint8_t>& bytes, size_t maxPels) {
    // A byte past the end reads as 255.
    auto byte = [&](size_t at) -> uint32_t { return at < bytes.size() ? bytes[at] : 0xFF; };
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != 0x2C) continue;
        const uint32_t width = byte(at + 5) | byte(at + 6) << 8;
        const uint32_t height = byte(at + 7) | byte(at + 8) << 8;
        // width + 7 bounds the width after padding to a multiple of 8. 2000x600 gives 2007 * 600 =
        // 1204200, over the limit of 1048576; 1000x1000 gives 1007000 and passes. Sides past
        // kMaxSide do not count, nor does a descriptor cut off by the end, whose height then reads
        // as at least 65280.
        if (width + 7 <= kMaxSide && height <= kMaxSide && size_t{width + 7} * height > maxPels) return false;
    }
    return true;
}

// Lists each valid file followed by its cuts and damaged copies, with the flag true just for the
// valid one. All draws share one stream, so changing cuts or damages also changes the later valid
// files.
std::vector<SoakFile> MakeSoakFiles(const TempDir& dir, int validCount, int cuts, int damages, uint32_t seed) {
    Random random(seed);
    std::vector<SoakFile> files;
    for (int n = 0; n < validCount; ++n) {
        const std::string name = "valid" + std::to_string(n);
        const std::string path = dir.File(name + ".gif");
        // LZW data may hold a separator byte that damage could make the
        // decoder read as a large descriptor; such files are drawn again.
        IndexedFile file;
        std::vector<uint8_t> bytes;
        // A redraw overwrites the same path, so the file on disk and bytes both belong to the
        // accepted draw.
        do {
            file = RandomFile(random, static_cast<uint32_t>(n) + 1);
            const Encoded encoded = WriteWithGiflib(file, path);
            if (!encoded.ok()) throw std::runtime_error(name + ": " + encoded.message);
            bytes = ReadBytes(path);
        } while (!DescriptorsStaySmall(bytes, kMaxDamagedImagePels));
        files.push_back({name, path, true});

        for (int c = 0; c < cuts; ++c) {
            // The length runs from 0, an empty file, to size - 2, so at least the last two bytes
            // are lost.
            const size_t length = random.Below(static_cast<uint32_t>(bytes.size() - 1));
            const std::string cutName = name + "-cut" + std::to_string(length);
            const std::string cutPath = dir.File(cutName + ".gif");
            Save(cutPath, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
            files.push_back({cutName, cutPath, false});
        }

        // The header stays whole, so the master bitmap keeps the file's small size.
        const size_t firstDamageable = 13 + 3 * file.globalMap.size();
        for (int d = 0; d < damages; ++d) {
            std::vector<uint8_t> damaged;
            std::string damagedName;
            int attempts = 0;
            do {
                // Ends the search with an error instead of looping forever when the draws keep
                // producing large descriptors.
                if (++attempts > 1000) throw std::runtime_error(name + ": no harmless damage found");
                // Each attempt starts again from the intact bytes, so rejected damage does not add
                // up.
                damaged = bytes;
                damagedName = name + "-damaged" + std::to_string(d) + "-at";
                const uint32_t count = 1 + random.Below(3);
                for (uint32_t k = 0; k < count; ++k) {
                    const size_t at = firstDamageable + random.Below(static_cast<uint32_t>(bytes.size() - firstDamageable));
                    // The XOR value is 1 to 255, never 0, so each hit changes its byte; the same
                    // offset may be drawn more than once.
                    damaged[at] = static_cast<uint8_t>(damaged[at] ^ (1 + random.Below(255)));
                    damagedName += "-" + std::to_string(at);
                }
            } while (!DescriptorsStaySmall(damaged, kMaxDamagedImagePels));
            const std::string damagedPath = dir.File(damagedName + ".gif");
            Save(damagedPath, damaged);
            files.push_back({damagedName, damagedPath, false});
        }
    }
    return files;
}

// A Fisher-Yates shuffle with a Random of its own, so the order depends on the seed and the input
// alone. Empty and one-element lists come back unchanged.
std::vector<size_t> ShuffledIndices(std::vector<size_t> indices, uint32_t seed) {
    Random random(seed);
    for (size_t i = indices.size(); i > 1; --i)
        std::swap(indices[i - 1], indices[random.Below(static_cast<uint32_t>(i))]);
    return indices;
}

}  // namespace kelvo::test
