// How the desktop's settings become the UI scale.
#include "display/ui_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::display {
namespace {

// Checks each step from desktop settings to a whole UI scale: rounding a dpi, reading Xft.dpi from
// resource text, reading an XSETTINGS blob, and choosing among the sources. The blobs are built
// byte by byte by the Settings helper, whose chained calls each append one setting and update the
// count in the header, so Bytes() can be taken after any call. The last test feeds such blobs to
// ChooseScale beside the other sources to pin their order of precedence.
TEST(UiScale, DpiRoundsToTheNearestWholeScaleWithHalvesDown) {
    // One scale step is 96 dpi: 144 is 1.5 steps and stays at 1, 145 goes to 2. Zero and negative
    // values give 1, and huge ones stop at 8.
    const struct {
        double dpi;
        int scale;
    } cases[] = {{96, 1}, {120, 1}, {144, 1}, {145, 2}, {192, 2}, {240, 2}, {241, 3}, {288, 3}, {384, 4},
                 {72, 1}, {0, 1},   {-96, 1}, {1e9, 8}};
    for (const auto& c : cases) EXPECT_EQ(ScaleOfDpi(c.dpi), c.scale) << c.dpi << " dpi";
}

TEST(UiScale, XftDpiIsReadFromTheResourceString) {
    EXPECT_EQ(XftDpi("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192.0);
    EXPECT_EQ(XftDpi("Xft.dpi: 144.5"), 144.5);
    EXPECT_EQ(XftDpi("Xft.dpi:\t96\nXft.dpi:\t192\n"), 192.0);  // the later line holds, as xrdb merges
    // Neither a wildcard nor a longer name with the same beginning counts as Xft.dpi.
    EXPECT_EQ(XftDpi("*dpi:\t192\nXft.dpix: 192\n"), std::nullopt);
    EXPECT_EQ(XftDpi("Xft.dpi:\tlarge\n"), std::nullopt);
    EXPECT_EQ(XftDpi(""), std::nullopt);
}

// A settings blob as an XSETTINGS manager publishes it.
class Settings {
public:
    explicit Settings(bool bigEndian) : big_(bigEndian) {
        // The byte-order mark, 0 for LSB first and 1 for MSB first, then three unused bytes. With
        // the two words below, the header is 12 bytes.
        bytes_ = {static_cast<uint8_t>(big_ ? 1 : 0), 0, 0, 0};
        U32(7);  // serial
        U32(0);  // count, set by each setting
    }
    Settings& Integer(const std::string& name, int32_t value) {
        Head(0, name);
        U32(static_cast<uint32_t>(value));
        return Count();
    }
    Settings& String(const std::string& name, const std::string& value) {
        Head(1, name);
        U32(static_cast<uint32_t>(value.size()));
        Padded(value);
        return Count();
    }
    Settings& Colour(const std::string& name) {
        Head(2, name);
        // A colour is four 16-bit channels with no length field, so a reader must know to step
        // over eight bytes.
        for (int i = 0; i < 8; ++i) bytes_.push_back(0xAB);
        return Count();
    }
    std::vector<uint8_t> Bytes() const { return bytes_; }

private:
    void Head(uint8_t type, const std::string& name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        // The length excludes the padding: a 13-byte name is stored as 13 but takes 16 bytes.
        U16(static_cast<uint16_t>(name.size()));
        Padded(name);
        U32(1);  // serial of the last change
    }
    Settings& Count() {
        ++count_;
        // The count lies at offset 8, after the byte-order word and the serial, and is overwritten
        // in place in the blob's own byte order.
        for (int i = 0; i < 4; ++i) bytes_[8 + static_cast<size_t>(i)] = Byte(count_, i, 4);
        return *this;
    }
    // Gives the byte of v that goes i-th into an n-byte field. For 7 in four bytes, the 7 comes at
    // i = 3 when big_ is set and at i = 0 otherwise.
    uint8_t Byte(uint32_t v, int i, int n) const {
        return static_cast<uint8_t>(v >> (8 * (big_ ? n - 1 - i : i)));
    }
    void U16(uint16_t v) {
        for (int i = 0; i < 2; ++i) bytes_.push_back(Byte(v, i, 2));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(Byte(v, i, 4));
    }
    // Pads the whole blob, not just the string, to a multiple of four. That works because every
    // string starts on such a boundary; an empty one adds nothing.
    void Padded(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }

    bool big_;
    uint32_t count_ = 0;
    std::vector<uint8_t> bytes_;
};

TEST(UiScale, XSettingsGiveTheWindowScaleAndDpiInEitherByteOrder) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MSB first" : "LSB first");
        // The string and the colour come first, so the two wanted settings are found only if both
        // are stepped over by their right sizes.
        const std::vector<uint8_t> blob = Settings(big)
                                              .String("Net/ThemeName", "Adwaita")
                                              .Colour("Gtk/Colour")
                                              .Integer("Xft/DPI", 192 * 1024)
                                              .Integer("Gdk/WindowScalingFactor", 2)
                                              .Bytes();
        const XSettingsScale s = ReadXSettings(blob);
        EXPECT_EQ(s.windowScalingFactor, 2);
        // Xft/DPI counts in 1/1024 of a dpi, so 196608 reads as 192.
        EXPECT_EQ(s.dpi, 192.0);
    }
}

TEST(UiScale, AnXSettingsBlobCutShortGivesWhatCameBeforeTheCut) {
    const std::vector<uint8_t> whole =
        Settings(false).Integer("Xft/DPI", 144 * 1024).String("Net/ThemeName", "Adwaita").Integer(
            "Gdk/WindowScalingFactor", 3).Bytes();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const XSettingsScale s = ReadXSettings({whole.data(), cut});
        // The factor's value is the blob's last four bytes, so every cut loses at least part of
        // it.
        EXPECT_FALSE(s.windowScalingFactor.has_value()) << cut;
        // Header 12, type and name length 4, "Xft/DPI" padded to 8, serial 4, value 4: from 32
        // bytes on, the dpi setting is complete.
        if (cut >= 12 + 4 + 8 + 4 + 4) {
            EXPECT_EQ(s.dpi, 144.0) << cut;
        }
    }
    std::vector<uint8_t> lying = Settings(false).String("Net/ThemeName", "x").Bytes();
    // Offset 36 is the low byte of the value's length and 39 the high one, turning 1 into
    // 0xFF0000FF.
    lying[12 + 4 + 16 + 4] = 0xFF;  // a string length past the end
    lying[12 + 4 + 16 + 7] = 0xFF;
    EXPECT_FALSE(ReadXSettings(lying).dpi.has_value());
}

TEST(UiScale, TheFirstSourceThatSaysWins) {
    const std::string settingsBoth =
        [] {
            // Built from iterators because the blob contains zero bytes, which would end a C
            // string early.
            const auto b = Settings(false).Integer("Xft/DPI", 288 * 1024).Integer("Gdk/WindowScalingFactor", 2).Bytes();
            return std::string(b.begin(), b.end());
        }();
    const std::string settingsDpi = [] {
        const auto b = Settings(false).Integer("Xft/DPI", 288 * 1024).Bytes();
        return std::string(b.begin(), b.end());
    }();
    const std::string resources = "Xft.dpi:\t192\n";
    // Alone, the resources give 2 and 288 dpi gives 3, so the result tells which source won. An
    // unusable GDK_SCALE falls through to the resources' 2, while 40 is still used, held to 8.
    const struct {
        const char* what;
        ScaleSources sources;
        int scale;
    } cases[] = {
        {"nothing", {}, 1},
        {"Xft.dpi", {.resources = resources}, 2},
        {"XSETTINGS Xft/DPI over Xft.dpi", {.xsettings = settingsDpi, .resources = resources}, 3},
        {"Gdk/WindowScalingFactor over Xft/DPI", {.xsettings = settingsBoth, .resources = resources}, 2},
        {"GDK_SCALE over everything", {.gdkScale = "4", .xsettings = settingsBoth, .resources = resources}, 4},
        {"a GDK_SCALE that is no whole number is passed over", {.gdkScale = "1.5", .resources = resources}, 2},
        {"GDK_SCALE 0 likewise", {.gdkScale = "0", .resources = resources}, 2},
        {"GDK_SCALE beyond the largest scale", {.gdkScale = "40"}, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseScale(c.sources), c.scale) << c.what;
}

}  // namespace
}  // namespace platform::display
