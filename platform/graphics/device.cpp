// Device contexts: memory DCs opened by DevOpenDC and window DCs opened by the
// window system on a WindowTarget. A DC holds at most one presentation space
// and must be rid of it before DevCloseDC; a window DC is closed only with its
// window (CloseWindowDC).
#include <memory>
#include <mutex>

#include "common/anchor.h"
#include "graphics/device_caps.h"
#include "graphics/registry.h"
#include "graphics/window_target.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"

namespace platform::graphics {
namespace {

// `hdcComp`, when not 0, must be an open DC: a memory DC is compatible with
// it, and every DC here draws the same 32-bit pels.
HDC Open(HAB hab, std::shared_ptr<WindowTarget> target, HDC hdcComp) {
    LockedTables tables;
    if (hdcComp != 0 && tables->dcs.Share(hdcComp) == nullptr) {
        Record(hab, Error::invalidHandle);
        return 0;
    }
    const HDC hdc = tables->dcs.Insert(std::make_shared<DeviceContext>(hab, std::move(target)));
    if (hdc == 0) Record(hab, Error::notEnoughMemory);
    return hdc;
}

}  // namespace

HDC OpenWindowDC(HAB hab, std::shared_ptr<WindowTarget> target) {
    if (!IsValidAnchor(hab)) return 0;
    if (target == nullptr) {
        Record(hab, Error::invalidParameter);
        return 0;
    }
    return Open(hab, std::move(target), 0);
}

bool CloseWindowDC(HDC hdc) {
    const auto dc = LockDevice(hdc);
    if (!dc || !dc->isWindow) return false;
    dc.Tables().dcs.Remove(hdc);
    dc->window.reset();
    return true;
}

HDC DeviceOfPS(HPS hps) {
    const auto ps = LockSpace(hps);
    return ps ? ps->hdc : 0;
}

}  // namespace platform::graphics

using namespace platform::graphics;

// The DEVOPENSTRUC fields name a driver and a queue; a memory DC needs none of
// them, so none is read and any of them may be null.
HDC DevOpenDC(HAB hab, LONG lType, PCSZ, LONG lCount, PDEVOPENDATA, HDC hdcComp) {
    platform::kernel::SuspensionPoint();
    if (!platform::IsValidAnchor(hab)) return 0;
    if (lType != OD_MEMORY || lCount < 0) {
        Record(hab, Error::invalidParameter);
        return 0;
    }
    return Open(hab, nullptr, hdcComp);
}

BOOL DevCloseDC(HDC hdc) {
    platform::kernel::SuspensionPoint();
    const auto dc = LockDevice(hdc);
    if (!dc) return FALSE;
    if (dc->isWindow) {
        Record(dc->hab, Error::invalidParameter);
        return FALSE;
    }
    if (dc->ps != 0) {
        Record(dc->hab, Error::dcIsAssociated);
        return FALSE;
    }
    dc.Tables().dcs.Remove(hdc);
    return TRUE;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
    platform::kernel::SuspensionPoint();
    const std::shared_ptr<DeviceContext> dc = LockDevice(hdc).Shared();
    if (dc == nullptr) return FALSE;
    if (lStart < 0 || lCount < 0 || (lCount > 0 && alArray == nullptr)) {
        Record(dc->hab, Error::invalidParameter);
        return FALSE;
    }
    for (LONG i = 0; i < lCount; ++i) alArray[i] = QueryCapability(int64_t{lStart} + i);
    return TRUE;
}
