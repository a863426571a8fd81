// Presentation spaces: one normal PS in pels per device context, drawing into
// the bitmap selected in it (memory DC) or into the window (window DC). A
// paint clip, set by WinBeginPaint, narrows its drawing to the update area.
#include <memory>
#include <mutex>

#include "common/anchor.h"
#include "graphics/registry.h"
#include "graphics/window_target.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"

namespace platform::graphics {
namespace {

bool SetClip(HPS hps, std::optional<Rect> clip) {
    const auto ps = LockSpace(hps);
    if (!ps) return false;
    ps->paintClip = clip;
    return true;
}

}  // namespace

bool SetPaintClip(HPS hps, const Rect& rect) { return SetClip(hps, rect); }
bool ClearPaintClip(HPS hps) { return SetClip(hps, std::nullopt); }

HPS CreatePS(HAB hab, HDC hdc) {
    if (!IsValidAnchor(hab)) return 0;
    const auto dc = LockDevice(hdc);
    if (!dc) {
        Record(hab, Error::invalidHandle);
        return 0;
    }
    if (dc->ps != 0) {
        Record(hab, Error::dcIsAssociated);
        return 0;
    }
    const HPS hps = dc.Tables().spaces.Insert(std::make_shared<PresentationSpace>(hab, hdc, dc.Shared()));
    if (hps == 0) {
        Record(hab, Error::notEnoughMemory);
        return 0;
    }
    dc->ps = hps;
    return hps;
}

bool DestroyPS(HPS hps) {
    LockedTables tables;
    const auto ps = tables->spaces.Remove(hps);
    if (ps == nullptr) return false;
    if (ps->bitmap != nullptr) ps->bitmap->selectedIn = 0;
    ps->bitmap.reset();
    ps->hbm = 0;
    if (ps->dc->ps == hps) ps->dc->ps = 0;
    return true;
}

}  // namespace platform::graphics

using namespace platform::graphics;

// Only the page size "default" (null or 0 by 0, or any size: pels are pels)
// and the options PU_PELS | GPIA_ASSOC are known.
HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL, ULONG flOptions) {
    platform::kernel::SuspensionPoint();
    if (!platform::IsValidAnchor(hab)) return 0;
    if (flOptions != static_cast<ULONG>(PU_PELS | GPIA_ASSOC)) {
        Record(hab, Error::invalidFlag);
        return 0;
    }
    return CreatePS(hab, hdc);
}

// A bitmap still selected is deselected, as GpiSetBitmap(hps, 0) would.
BOOL GpiDestroyPS(HPS hps) {
    platform::kernel::SuspensionPoint();
    return DestroyPS(hps) ? TRUE : FALSE;
}

// Every RGB value is a colour index of its own.
LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor) {
    platform::kernel::SuspensionPoint();
    const std::shared_ptr<PresentationSpace> ps = LockSpace(hps).Shared();
    if (ps == nullptr) return GPI_ALTERROR;
    if (flOptions != 0) {
        Record(ps->hab, Error::invalidFlag);
        return GPI_ALTERROR;
    }
    return lRgbColor & 0xFFFFFF;
}
