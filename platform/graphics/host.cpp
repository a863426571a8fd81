// Test-only views of the graphics tables (platform/host/graphics.h).
#include "platform/host/graphics.h"

#include <memory>
#include <mutex>

#include "graphics/registry.h"

namespace platform::host {

// Finds the bitmap under the registry mutex and copies its pels under its own lock; the shared
// pointer keeps it alive between the two, even if its handle is removed meanwhile.
std::optional<BitmapPels> ReadBitmap(HBITMAP hbm) {
    std::shared_ptr<graphics::Bitmap> bitmap;
    {
        graphics::Registry& registry = graphics::GetRegistry();
        std::lock_guard lock(registry.mutex);
        bitmap = registry.bitmaps.Share(hbm);
    }
    if (bitmap == nullptr) return std::nullopt;
    // Taken once the registry mutex is free, so that copying a large bitmap does not hold up
    // handle look-ups.
    std::lock_guard lock(bitmap->pelsMutex);
    return BitmapPels{bitmap->surface.width, bitmap->surface.height, {bitmap->surface.pels.begin(), bitmap->surface.pels.end()}};
}

// Gives 0 for an unknown handle as well as for a space with nothing selected.
HBITMAP SelectedBitmap(HPS hps) {
    graphics::Registry& registry = graphics::GetRegistry();
    std::lock_guard lock(registry.mutex);
    const auto ps = registry.spaces.Share(hps);
    return ps == nullptr ? 0 : ps->hbm;
}

GraphicsCounts QueryGraphicsCounts() {
    graphics::Registry& registry = graphics::GetRegistry();
    std::lock_guard lock(registry.mutex);
    return {registry.dcs.Count(), registry.spaces.Count(), registry.bitmaps.Count(),
            registry.dcs.ReleasedLookups() + registry.spaces.ReleasedLookups() + registry.bitmaps.ReleasedLookups()};
}

}  // namespace platform::host
