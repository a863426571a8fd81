// Test-only views of the graphics tables (platform/host/graphics.h).
#include "platform/host/graphics.h"

#include <memory>
#include <mutex>
#include <vector>

#include "graphics/registry.h"

namespace platform::host {

namespace {

std::shared_ptr<graphics::Bitmap> FindBitmap(HBITMAP hbm) {
    graphics::Registry& registry = graphics::GetRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.bitmaps.Share(hbm);
}

}  // namespace

std::optional<BitmapPels> ReadBitmap(HBITMAP hbm) {
    std::optional<BitmapPels> pels;
    ReadBitmapLines(hbm, [&pels](int width, int height, const LineReader& read) {
        pels.emplace(BitmapPels{width, height, {}});
        const auto lineLength = static_cast<size_t>(width);
        pels->pels.resize(lineLength * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) read(y, pels->pels.data() + static_cast<size_t>(y) * lineLength);
    });
    return pels;
}

bool UseBitmapPels(HBITMAP hbm, const std::function<void(const BitmapRows&)>& use) {
    const std::shared_ptr<graphics::Bitmap> bitmap = FindBitmap(hbm);
    if (bitmap == nullptr) return false;
    std::lock_guard lock(bitmap->pelsMutex);
    const graphics::Surface& surface = bitmap->store.Pels();
    use(BitmapRows{surface.width, surface.height, surface.pels.data()});
    return true;
}

bool ReadBitmapLines(HBITMAP hbm, const std::function<void(int width, int height, const LineReader& read)>& use) {
    const std::shared_ptr<graphics::Bitmap> bitmap = FindBitmap(hbm);
    if (bitmap == nullptr) return false;
    std::lock_guard lock(bitmap->pelsMutex);
    const graphics::BitmapStore& store = bitmap->store;
    const auto width = static_cast<size_t>(store.Width());
    use(store.Width(), store.Height(), [&store, width](int line, uint32_t* out) { store.ReadPels(0, line, width, out); });
    return true;
}

bool ReadBitmapRgbLines(HBITMAP hbm, const std::function<void(int width, int height, const RgbLineReader& read)>& use) {
    const std::shared_ptr<graphics::Bitmap> bitmap = FindBitmap(hbm);
    if (bitmap == nullptr) return false;
    std::lock_guard lock(bitmap->pelsMutex);
    const graphics::BitmapStore& store = bitmap->store;
    const graphics::BitmapStore::LineReader reader = store.RgbLineReader();
    use(store.Width(), store.Height(), [&reader](int line, uint8_t* out) { reader(line, out); });
    return true;
}

bool ReadBitmapIndexLines(HBITMAP hbm, const std::function<void(const IndexedLines&)>& use) {
    const std::shared_ptr<graphics::Bitmap> bitmap = FindBitmap(hbm);
    if (bitmap == nullptr) return false;
    std::lock_guard lock(bitmap->pelsMutex);
    const graphics::BitmapStore& store = bitmap->store;
    const std::optional<graphics::BitmapStore::IndexedLines> lines = store.IndexLineReader();
    if (!lines) return false;
    use(IndexedLines{store.Width(), store.Height(), lines->table.data(),
                     [&lines](int line, uint8_t* out) { lines->read(line, out); }});
    return true;
}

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

void ReleaseAllGraphics() {
    graphics::Registry& registry = graphics::GetRegistry();
    std::vector<std::shared_ptr<graphics::PresentationSpace>> spaces;
    std::vector<std::shared_ptr<graphics::DeviceContext>> dcs;
    std::vector<std::shared_ptr<graphics::Bitmap>> bitmaps;
    {
        std::lock_guard lock(registry.mutex);
        spaces = registry.spaces.RemoveAll();
        dcs = registry.dcs.RemoveAll();
        bitmaps = registry.bitmaps.RemoveAll();
    }
    // The objects go here, outside the tables' lock.
}

}  // namespace platform::host
