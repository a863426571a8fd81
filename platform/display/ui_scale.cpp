/*
 * Derives the desktop's whole-number scale from up to three sources, each of which may be absent
 * or unusable. ChooseScale asks them in order and moves on when a reader yields no value, so bad
 * input costs only its own source. ReadXSettings walks the binary blob with Blob, whose reads
 * check nothing: a Has for the same bytes must come before them. Whatever the source, the result
 * lies between 1 and kMaxScale.
 */
#include "display/ui_scale.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "graphics/scale.h"

namespace platform::display {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole text must be one number: " 2 " gives 2, while "1.5", "0" and a number too large for an
// int give none. Only values that fit an int are capped at kMaxScale.
std::optional<int> WholeScale(std::string_view text) {
    text = Trim(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return std::min(value, graphics::kMaxScale);
}

// The settings blob: byte order, 3 unused, serial, count; then per setting
// its type (0 integer, 1 string, 2 colour), 1 unused, a 16-bit name length,
// the name padded to 4, the serial of its last change, and its value.
class Blob {
public:
    explicit Blob(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // Subtracting instead of adding n to at_ keeps a huge n from wrapping; it relies on at_ never
    // passing the end.
    bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
    void Skip(size_t n) { at_ += n; }
    uint8_t U8() { return bytes_[at_++]; }
    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    std::string_view Text(size_t n) {
        const std::string_view s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return s;
    }
    bool bigEndian = false;

private:
    uint64_t Take(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            const uint64_t b = bytes_[at_ + static_cast<size_t>(i)];
            // Bytes 01 02 read as 258 in big-endian order and as 513 in little-endian.
            v |= bigEndian ? b << (8 * (n - 1 - i)) : b << (8 * i);
        }
        at_ += static_cast<size_t>(n);
        return v;
    }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

}  // namespace

int ScaleOfDpi(double dpi) {
    // Written as a negation so that NaN, which fails every comparison, gives 1 too.
    if (!(dpi > 0)) return 1;
    // 144 dpi gives ceil(1.0) = 1, 145 gives ceil(1.01) = 2. The clamp precedes the cast, so an
    // infinite dpi still fits an int.
    const double steps = std::ceil(dpi / 96.0 - 0.5);
    return static_cast<int>(std::clamp(steps, 1.0, double{graphics::kMaxScale}));
}

std::optional<double> XftDpi(std::string_view resources) {
    std::optional<double> found;
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        const size_t colon = line.find(':');
        // Only the exact name counts; a wildcard such as "*dpi" is passed over.
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string_view value = Trim(line.substr(colon + 1));
        double dpi = 0;
        const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        if (error == std::errc() && stop == value.data() + value.size()) found = dpi;  // the last one holds
    }
    return found;
}

XSettingsScale ReadXSettings(std::span<const uint8_t> bytes) {
    XSettingsScale scale;
    Blob blob(bytes);
    if (!blob.Has(12)) return scale;
    // The byte order has to be known before the first U32 or U16.
    blob.bigEndian = blob.U8() == 1;  // MSBFirst
    blob.Skip(3);
    blob.U32();
    const uint32_t count = blob.U32();
    for (uint32_t i = 0; i < count; ++i) {
        if (!blob.Has(4)) break;
        const uint8_t type = blob.U8();
        blob.Skip(1);
        const size_t length = blob.U16();
        // "Xft/DPI" has 7 bytes and takes 8. The check below covers the padded name and the serial
        // after it.
        const size_t padded = (length + 3) & ~size_t{3};
        if (!blob.Has(padded + 4)) break;
        const std::string_view name = blob.Text(length);
        blob.Skip(padded - length + 4);
        if (type == 0) {
            if (!blob.Has(4)) break;
            const auto value = static_cast<int32_t>(blob.U32());
            if (name == "Gdk/WindowScalingFactor" && value >= 1) scale.windowScalingFactor = value;
            if (name == "Xft/DPI" && value > 0) scale.dpi = value / 1024.0;
        } else if (type == 1) {
            if (!blob.Has(4)) break;
            const size_t n = blob.U32();
            const size_t skip = (n + 3) & ~size_t{3};
            // Where size_t has 32 bits, n + 3 can wrap to a small number; n > skip catches that.
            if (n > skip || !blob.Has(skip)) break;
            blob.Skip(skip);
        } else if (type == 2) {
            if (!blob.Has(8)) break;
            blob.Skip(8);
        } else {
            // An unknown type has an unknown length, so the next setting cannot be found.
            break;
        }
    }
    return scale;
}

int ChooseScale(const ScaleSources& sources) {
    if (sources.gdkScale) {
        if (const std::optional<int> s = WholeScale(*sources.gdkScale)) return *s;
    }
    if (sources.xsettings) {
        const XSettingsScale x = ReadXSettings(
            {reinterpret_cast<const uint8_t*>(sources.xsettings->data()), sources.xsettings->size()});
        // A factor of 1 also decides: the dpi beside it is then not looked at.
        if (x.windowScalingFactor) return std::min(*x.windowScalingFactor, graphics::kMaxScale);
        if (x.dpi) return ScaleOfDpi(*x.dpi);
    }
    if (sources.resources) {
        if (const std::optional<double> dpi = XftDpi(*sources.resources)) return ScaleOfDpi(*dpi);
    }
    return 1;
}

}  // namespace platform::display
