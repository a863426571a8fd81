// Test-only views of the graphics tables (platform/host/graphics.h).
#include "platform/host/graphics.h"

#include <memory>
#include <mutex>
#include <vector>

#include "graphics/registry.h"

namespace platform::host {
namespace {

// What use(store) returns, called with the pels of the bitmap `hbm` names
// locked (the tables are let go of first); false for a handle that names no
// bitmap.
template <typename Use>
bool WithPels(HBITMAP hbm, Use&& use) {
    // The temporary lock ends with this statement and frees the tables; the shared pointer then
    // keeps the bitmap alive without them.
    const std::shared_ptr<graphics::Bitmap> bitmap = graphics::LockBitmap(hbm).Shared();
    if (bitmap == nullptr) return false;
    std::lock_guard lock(bitmap->pelsMutex);
    // The callback runs with pelsMutex held, which is not recursive: it must not read the same
    // bitmap through these functions again.
    return use(bitmap->store);
}

}  // namespace

// The result stays empty for an unknown handle, because the callback that fills it is then not
// run.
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

// Hands out a pointer to the surface's pels instead of a copy, so the rows may be used only until
// the callback returns.
bool UseBitmapPels(HBITMAP hbm, const std::function<void(const BitmapRows&)>& use) {
    return WithPels(hbm, [&use](graphics::BitmapStore& store) {
        const graphics::Surface& surface = store.Pels();
        use(BitmapRows{surface.width, surface.height, surface.pels.data()});
        return true;
    });
}

bool ReadBitmapLines(HBITMAP hbm, const std::function<void(int width, int height, const LineReader& read)>& use) {
    return WithPels(hbm, [&use](const graphics::BitmapStore& store) {
        const auto width = static_cast<size_t>(store.Width());
        // The reader refers to the store and relies on the lock held here, so it must not be kept
        // after the callback. Each read starts at x 0 and asks for a full line, so `out` needs
        // room for width pels.
        use(store.Width(), store.Height(),
            [&store, width](int line, uint32_t* out) { store.ReadPels(0, line, width, out); });
        return true;
    });
}

bool ReadBitmapRgbLines(HBITMAP hbm, const std::function<void(int width, int height, const RgbLineReader& read)>& use) {
    return WithPels(hbm, [&use](const graphics::BitmapStore& store) {
        // Obtained once and reused for each line the callback asks for.
        const graphics::BitmapStore::LineReader reader = store.RgbLineReader();
        use(store.Width(), store.Height(), [&reader](int line, uint8_t* out) { reader(line, out); });
        return true;
    });
}

bool ReadBitmapIndexLines(HBITMAP hbm, const std::function<void(const IndexedLines&)>& use) {
    return WithPels(hbm, [&use](const graphics::BitmapStore& store) {
        // A store without an index reader gives false, just as an unknown handle does, and the
        // callback is not run.
        const std::optional<graphics::BitmapStore::IndexedLines> lines = store.IndexLineReader();
        if (!lines) return false;
        use(IndexedLines{store.Width(), store.Height(), lines->table.data(),
                         [&lines](int line, uint8_t* out) { lines->read(line, out); }});
        return true;
    });
}

HBITMAP SelectedBitmap(HPS hps) {
    // Keeps the tables locked while hbm is read, as that field requires.
    const auto ps = graphics::LockSpace(hps);
    return ps ? ps->hbm : 0;
}

GraphicsCounts QueryGraphicsCounts() {
    const graphics::LockedTables tables;
    return {tables->dcs.Count(), tables->spaces.Count(), tables->bitmaps.Count(),
            tables->dcs.ReleasedLookups() + tables->spaces.ReleasedLookups() + tables->bitmaps.ReleasedLookups()};
}

// Empties the three tables under one lock, so no other thread finds some of them cleared and
// others not. An object still shared elsewhere outlives the call.
void ReleaseAllGraphics() {
    std::vector<std::shared_ptr<graphics::PresentationSpace>> spaces;
    std::vector<std::shared_ptr<graphics::DeviceContext>> dcs;
    std::vector<std::shared_ptr<graphics::Bitmap>> bitmaps;
    {
        const graphics::LockedTables tables;
        spaces = tables->spaces.RemoveAll();
        dcs = tables->dcs.RemoveAll();
        bitmaps = tables->bitmaps.RemoveAll();
    }
    // The objects go here, outside the tables' lock.
}

}  // namespace platform::host
