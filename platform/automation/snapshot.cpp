// Snapshots from the headless display: a top-level window's pels as last
// presented, cut to the window asked for, and the composed desktop, both in
// native pels.
#include <algorithm>

#include "automation/support.h"
#include "display/pels.h"
#include "display/png_writer.h"
#include "platform/host/automation.h"
#include "graphics/scale.h"
#include "window/control.h"
#include "window/top_level.h"

namespace platform::automation {
namespace {

host::BitmapPels ToPels(const graphics::Surface& surface) {
    return host::BitmapPels{surface.width, surface.height, {surface.pels.begin(), surface.pels.end()}};
}

}  // namespace

std::optional<host::BitmapPels> SnapshotWindow(HWND hwnd) {
    display::HeadlessDisplay* d = Headless();
    POINTL offset{};
    const display::WindowId native = NativeOf(hwnd, &offset);
    if (d == nullptr || native == 0) return std::nullopt;
    const std::optional<graphics::Surface> top = d->SnapshotWindow(native);
    RECTL rect{};
    if (!top || !WinQueryWindowRect(hwnd, &rect) || rect.xRight <= 0 || rect.yTop <= 0) return std::nullopt;
    // In native pels: at a UI scale above 1, `scale` times the window's size.
    const int scale = window::UiScale();
    const graphics::Rect area = graphics::ScaleRect(
        graphics::Rect{offset.x, offset.y, offset.x + rect.xRight, offset.y + rect.yTop}, scale);
    graphics::Surface cut(static_cast<int32_t>(area.Width()), static_cast<int32_t>(area.Height()), 0);
    display::CopyPels(cut, *top, area, -area.left, -area.bottom);
    return ToPels(cut);
}

// Unlike SnapshotWindow, this ends the process when there is no headless display, so callers have
// no empty result to test for.
host::BitmapPels SnapshotDesktop() {
    display::HeadlessDisplay* d = Headless();
    if (d == nullptr) Fail("SnapshotDesktop: the display is not the headless one");
    return ToPels(d->SnapshotDesktop());
}

bool WritePng(const host::BitmapPels& pels, const std::string& path, std::string* error) {
    // The copy below trusts the vector's length, so it must match first. The signs are tested
    // separately because the unsigned product of -2 and -3 is 6, which six pels would match.
    if (pels.width < 0 || pels.height < 0 ||
        pels.pels.size() != static_cast<size_t>(pels.width) * static_cast<size_t>(pels.height)) {
        if (error != nullptr) *error = "the pels do not match their size";
        return false;
    }
    graphics::Surface surface(pels.width, pels.height);
    std::copy(pels.pels.begin(), pels.pels.end(), surface.pels.begin());
    return display::WritePng(surface, path, error);
}

}  // namespace platform::automation
