// Greedy LZW over a hash map of (prefix code, pixel) pairs. The encoder adds a
// table entry after every code it emits; a decoder adds the same entry one code
// later, when it learns the entry's last pixel. Widths therefore follow a
// simulated decoder table, not the encoder's own.
#include "support/lzw_encoder.h"

#include <stdexcept>
#include <unordered_map>

namespace kelvo::test {
namespace {

constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;

class CodeSink {
public:
    CodeSink(int codeSize, std::vector<Code>& codes)
        : codeSize_(codeSize), clear_(1 << codeSize), codes_(codes) {
        Reset();
    }

    void Emit(int value) {
        codes_.push_back({static_cast<uint16_t>(value), bits_});
        if (value == clear_) {
            Reset();
            return;
        }
        // The first code after a clear gives the decoder no entry to add.
        if (first_) {
            first_ = false;
            return;
        }
        if (decoderSlot_ < kTableSize) {
            ++decoderSlot_;
            if (decoderSlot_ == (1 << bits_) && bits_ < kMaxBits) ++bits_;
        }
    }

private:
    void Reset() {
        bits_ = codeSize_ + 1;
        decoderSlot_ = clear_ + 2;
        first_ = true;
    }

    int codeSize_;
    int clear_;
    std::vector<Code>& codes_;
    int bits_ = 0;
    int decoderSlot_ = 0;
    bool first_ = true;
};

}  // namespace

std::vector<Code> LzwEncode(int codeSize, std::span<const uint8_t> indices, const LzwOptions& options) {
    if (codeSize < 1 || codeSize > 11) throw std::invalid_argument("LZW code size must be 1 to 11");
    const int clear = 1 << codeSize;
    const int ending = clear + 1;
    for (uint8_t index : indices)
        if (index >= clear) throw std::invalid_argument("colour index does not fit the code size");

    std::vector<Code> codes;
    CodeSink sink(codeSize, codes);
    std::unordered_map<uint32_t, int> table;
    int next = clear + 2;
    auto key = [](int prefix, uint8_t pixel) { return static_cast<uint32_t>(prefix) << 8 | pixel; };

    if (options.clearFirst) sink.Emit(clear);
    if (!indices.empty()) {
        int prefix = indices[0];
        for (uint8_t pixel : indices.subspan(1)) {
            if (auto found = table.find(key(prefix, pixel)); found != table.end()) {
                prefix = found->second;
                continue;
            }
            sink.Emit(prefix);
            if (next < kTableSize) {
                table.emplace(key(prefix, pixel), next++);
                if (next == kTableSize && options.clearWhenFull) {
                    sink.Emit(clear);
                    table.clear();
                    next = clear + 2;
                }
            }
            prefix = pixel;
        }
        sink.Emit(prefix);
    }
    if (options.endCode) sink.Emit(ending);
    return codes;
}

}  // namespace kelvo::test
