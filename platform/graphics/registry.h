// The process-wide tables of device contexts, presentation spaces and
// bitmaps, and the objects behind their handles. One mutex guards the tables
// and the links between objects (which PS a DC holds, which bitmap a PS has
// selected); a bitmap's pels have a lock of their own, so that copying pels
// never holds the tables.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "common/shared_object_table.h"
#include "graphics/bitmap_store.h"
#include "graphics/rect.h"
#include "graphics/window_target.h"
#include "platform/graphics.h"

namespace platform::graphics {

// The kinds in the top bits of a graphics handle, one table each; the window
// system's kinds follow them.
enum class HandleKind : uint32_t { deviceContext = 1, presentationSpace = 2, bitmap = 3 };

// Internal failures; the API turns them into its plain codes at the boundary.
enum class Error {
    none,
    invalidHandle,
    invalidParameter,
    invalidFlag,
    bitmapTooLarge,
    bitmapInUse,
    noBitmapSelected,
    incompatibleBitmap,
    notEnoughMemory,
    invalidScanline,
    dcIsAssociated,
};

ERRORID ToErrorId(Error error);

// Records `error` as the last error of `hab`, when `hab` is known.
void Record(HAB hab, Error error);

struct Bitmap {
    Bitmap(HAB owner, USHORT bits, int32_t width, int32_t height)
        : hab(owner), store(bits, width, height) {}

    const HAB hab;
    std::mutex pelsMutex;  // guards the store's pels; the size never changes
    BitmapStore store;
    HPS selectedIn = 0;  // registry mutex
};

struct DeviceContext {
    DeviceContext(HAB owner, std::shared_ptr<WindowTarget> target)
        : hab(owner), isWindow(target != nullptr), window(std::move(target)) {}

    const HAB hab;
    const bool isWindow;
    std::shared_ptr<WindowTarget> window;  // registry mutex; null once a window DC is closed
    HPS ps = 0;                            // registry mutex
};

struct PresentationSpace {
    PresentationSpace(HAB owner, HDC device, std::shared_ptr<DeviceContext> context)
        : hab(owner), hdc(device), dc(std::move(context)) {}

    const HAB hab;
    const HDC hdc;
    const std::shared_ptr<DeviceContext> dc;
    // Registry mutex for the rest.
    std::shared_ptr<Bitmap> bitmap;
    HBITMAP hbm = 0;
    std::optional<Rect> paintClip;
};

struct Registry {
    std::mutex mutex;
    SharedObjectTable<DeviceContext, HandleKind::deviceContext> dcs;
    SharedObjectTable<PresentationSpace, HandleKind::presentationSpace> spaces;
    SharedObjectTable<Bitmap, HandleKind::bitmap> bitmaps;
};

Registry& GetRegistry();

}  // namespace platform::graphics
