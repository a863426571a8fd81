// The desktop's UI scale, from what the desktop says of it: an integer, each
// pel of a window shown as a square of that many native pels a side. The
// sources, first found wins: GDK_SCALE, the XSETTINGS Gdk/WindowScalingFactor,
// the XSETTINGS Xft/DPI and the Xft.dpi X resource. A dpi becomes a scale at
// 96 dpi a step, rounded to the nearest whole number with halves down (144
// dpi is 1, 145 to 240 are 2): a screen at 150 % keeps the room a window of
// scale 1 has on it rather than one too small for the program's windows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::display {

struct ScaleSources {
    std::optional<std::string> gdkScale{};  // the environment's GDK_SCALE
    std::optional<std::string> xsettings{};  // the XSETTINGS manager's _XSETTINGS_SETTINGS, as sent
    std::optional<std::string> resources{};  // the root window's RESOURCE_MANAGER
};

// 1 to kMaxScale (graphics/scale.h); 1 for a dpi that is no number or not
// above 0.
int ScaleOfDpi(double dpi);

// Xft.dpi of an X resource string ("Xft.dpi:\t192\n..."), if it names one.
std::optional<double> XftDpi(std::string_view resources);

// What the XSETTINGS of a desktop say of its scale.
struct XSettingsScale {
    std::optional<int> windowScalingFactor;  // Gdk/WindowScalingFactor
    std::optional<double> dpi;               // Xft/DPI, sent in 1024ths of a dpi
};
// Reads the two integers out of the settings blob; a blob cut short or
// malformed gives what was read before the fault.
XSettingsScale ReadXSettings(std::span<const uint8_t> blob);

int ChooseScale(const ScaleSources& sources);

}  // namespace platform::display
