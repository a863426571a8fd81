// The process-wide tables of device contexts, presentation spaces and
// bitmaps, and the objects behind their handles. One mutex guards the tables
// and the links between objects (which PS a DC holds, which bitmap a PS has
// selected); a bitmap's pels have a lock of their own, so that copying pels
// never holds the tables. Every use of the tables goes through LockedTables,
// or through Locked for the object one handle names.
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

// The tables, locked for as long as this lives: every look-up of a handle,
// and every read or change of a link between objects (the fields marked
// "registry mutex"), is made through one.
class LockedTables {
public:
    LockedTables() : registry_(GetRegistry()), lock_(registry_.mutex) {}

    Registry& operator*() const { return registry_; }
    Registry* operator->() const { return &registry_; }

private:
    Registry& registry_;
    std::lock_guard<std::mutex> lock_;
};

// The object that a handle names, looked up with the tables locked, which
// stay locked for as long as this lives; false when the handle names no
// object of its kind. Made by LockDevice, LockSpace and LockBitmap.
template <typename T>
class Locked {
public:
    template <HandleKind kKind>
    Locked(SharedObjectTable<T, kKind> Registry::*table, LHANDLE handle) : object_(((*tables_).*table).Share(handle)) {}

    explicit operator bool() const { return object_ != nullptr; }
    T* operator->() const { return object_.get(); }
    // The object itself, to keep once the tables are let go of (what never
    // changes, such as its anchor block, may be read from it then).
    const std::shared_ptr<T>& Shared() const { return object_; }
    // The other tables, for a change that reaches beyond this object.
    Registry& Tables() const { return *tables_; }

private:
    LockedTables tables_;
    std::shared_ptr<T> object_;
};

inline Locked<DeviceContext> LockDevice(HDC hdc) { return {&Registry::dcs, hdc}; }
inline Locked<PresentationSpace> LockSpace(HPS hps) { return {&Registry::spaces, hps}; }
inline Locked<Bitmap> LockBitmap(HBITMAP hbm) { return {&Registry::bitmaps, hbm}; }

}  // namespace platform::graphics
