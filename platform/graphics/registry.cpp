// The graphics tables, built on first use and never destroyed (a parked
// decoder thread may still hold a bitmap when main returns), the mapping of
// internal failures onto the API's error codes, and WinGetLastError, which
// hands out the last one recorded on an anchor block (by any layer, from any
// thread) once.
#include "graphics/registry.h"

#include "common/anchor.h"
#include "common/no_destructor.h"
#include "kernel/suspension.h"

namespace platform::graphics {

Registry& GetRegistry() {
    static NoDestructor<Registry> instance;
    return *instance;
}

ERRORID ToErrorId(Error error) {
    switch (error) {
        case Error::none: return PMERR_OK;
        case Error::invalidHandle: return PMERR_INVALID_HANDLE;
        case Error::invalidParameter: return PMERR_INVALID_PARAMETER;
        case Error::invalidFlag: return PMERR_INVALID_FLAG;
        case Error::bitmapTooLarge: return PMERR_BITMAP_TOO_LARGE;
        case Error::bitmapInUse: return PMERR_BITMAP_IN_USE;
        case Error::noBitmapSelected: return PMERR_NO_BITMAP_SELECTED;
        case Error::incompatibleBitmap: return PMERR_INCOMPATIBLE_BITMAP;
        case Error::notEnoughMemory: return PMERR_NOT_ENOUGH_MEMORY;
        case Error::invalidScanline: return PMERR_INVALID_SCANLINE;
        case Error::dcIsAssociated: return PMERR_DC_IS_ASSOCIATED;
    }
    return PMERR_INVALID_PARAMETER;
}

void Record(HAB hab, Error error) {
    if (hab != 0 && error != Error::none) SetLastError(hab, ToErrorId(error));
}

}  // namespace platform::graphics

ERRORID WinGetLastError(HAB hab) {
    platform::kernel::SuspensionPoint();
    return platform::TakeLastError(hab);
}
