// Decoding the pointer format, every offset and size checked against the
// resource's length before it is read.
#include "window/pointer.h"

#include <cstring>

namespace platform::window {
namespace {

// Turns a pointer resource into two masks of one byte a pel, and those masks into a colour icon
// whose pels are either fully opaque or fully transparent. DecodePointer settles every size before
// it allocates or copies, so its copying loop needs no checks of its own. ToIcon walks both masks
// with one index and so relies on their equal length.
constexpr size_t kHeaderSize = 14;     // type, size, hot spot, offset of the bits
constexpr size_t kInfoSize = 12;       // the bitmap header
constexpr size_t kColoursSize = 2 * 3;

// Built from single bytes, low byte first, so neither alignment nor the machine's byte order
// matters: 0x34, 0x12 gives 0x1234.
uint32_t Read16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

}  // namespace

std::optional<PointerImage> DecodePointer(const void* data, ULONG size) {
    // At least 14 + 12 + 6 = 32 bytes, which covers the reads at fixed offsets below.
    if (data == nullptr || size < kHeaderSize + kInfoSize + kColoursSize) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes[0] != 'I' || bytes[1] != 'C') return std::nullopt;
    const uint32_t bitsOffset = Read32(bytes + 10);
    const uint8_t* info = bytes + kHeaderSize;
    const uint32_t width = Read16(info + 4);
    const uint32_t doubleHeight = Read16(info + 6);
    if (Read32(info) != kInfoSize || Read16(info + 8) != 1 || Read16(info + 10) != 1) return std::nullopt;
    if (width == 0 || width > kMaxPointerSide || doubleHeight == 0 || doubleHeight % 2 != 0 ||
        doubleHeight / 2 > kMaxPointerSide)
        return std::nullopt;
    // Rows fill whole 4-byte units: 32 pels take 4 bytes, 33 take 8.
    const size_t stride = (width + 31) / 32 * 4;
    const size_t height = doubleHeight / 2;
    // Testing the offset first keeps the unsigned subtraction from wrapping; doubleHeight rows
    // span both masks.
    if (bitsOffset > size || stride * doubleHeight > size - bitsOffset) return std::nullopt;

    PointerImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.xorMask.resize(width * height);
    image.andMask.resize(width * height);
    const uint8_t* bits = bytes + bitsOffset;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            // Pel 10 is in byte 1 under bit 0x20.
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
            image.xorMask[y * width + x] = (bits[y * stride + x / 8] & bit) != 0 ? 1 : 0;
            image.andMask[y * width + x] = (bits[(height + y) * stride + x / 8] & bit) != 0 ? 1 : 0;
        }
    }
    return image;
}

display::Icon ToIcon(const PointerImage& image) {
    display::Icon icon{image.width, image.height, {}};
    icon.argb.resize(image.andMask.size());
    for (size_t i = 0; i < icon.argb.size(); ++i) {
        const bool opaque = image.andMask[i] == 0 || image.xorMask[i] != 0;
        const uint32_t rgb = image.xorMask[i] != 0 ? 0x00FFFFFFu : 0;
        icon.argb[i] = opaque ? 0xFF000000u | rgb : 0;
    }
    return icon;
}

}  // namespace platform::window
