// Drawing through a presentation space: erase, rectangle fill and the
// three-point blit. A PS draws either into its selected bitmap or, on a
// window DC, into the window's part of its target surface, clipped to the
// window, its visible parts and the paint clip; a window is told what changed.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "graphics/blit.h"
#include "graphics/fill.h"
#include "graphics/registry.h"
#include "graphics/window_target.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"

namespace platform::graphics {
namespace {

constexpr uint32_t kBackground = 0xFFFFFF;

struct Destination {
    Error error = Error::none;
    HAB hab = 0;
    std::shared_ptr<Bitmap> bitmap;        // memory PS
    std::shared_ptr<WindowTarget> window;  // window PS
    std::optional<Rect> paintClip;         // PS coordinates

    // The part of `bounds` that may be drawn: within the paint clip, if any.
    Rect Clipped(const Rect& bounds) const { return paintClip ? Intersect(bounds, *paintClip) : bounds; }
};

Destination Resolve(HPS hps) {
    const auto ps = LockSpace(hps);
    Destination d;
    if (!ps) {
        d.error = Error::invalidHandle;
        return d;
    }
    d.hab = ps->hab;
    d.bitmap = ps->bitmap;
    d.window = ps->dc->window;
    d.paintClip = ps->paintClip;
    if (ps->dc->isWindow && d.window == nullptr) d.error = Error::invalidHandle;
    if (!ps->dc->isWindow && d.bitmap == nullptr) d.error = Error::noBitmapSelected;
    return d;
}

// The pels of a destination bitmap as 32-bit pels, every one of them current.
Surface& AllPels(BitmapStore& store, const Rect&) { return store.Pels(); }

// Calls paint(surface, dx, dy, clip) for every part of the destination that
// may be drawn: (dx, dy) moves PS coordinates onto the surface and `clip` is
// in surface coordinates. `paint` returns what it changed. A destination
// bitmap's surface comes from prepare(store, clip). `source`, when given, is
// locked together with a destination bitmap (or before the window target's
// own lock). False when the window is gone.
template <typename Paint, typename Prepare = decltype(&AllPels)>
bool DrawInto(const Destination& d, Bitmap* source, Paint&& paint, Prepare&& prepare = &AllPels) {
    if (d.bitmap != nullptr) {
        Bitmap& target = *d.bitmap;
        const Rect bounds = target.store.Bounds();
        const Rect clip = d.Clipped(bounds);
        auto draw = [&] { paint(prepare(target.store, clip), 0, 0, clip); };
        if (source == nullptr || source == &target) {
            std::lock_guard lock(target.pelsMutex);
            draw();
        } else {
            std::scoped_lock lock(source->pelsMutex, target.pelsMutex);
            draw();
        }
        return true;
    }
    Rect changed;
    bool drawn;
    {
        std::unique_lock<std::mutex> sourceLock;
        if (source != nullptr) sourceLock = std::unique_lock(source->pelsMutex);
        drawn = d.window->Draw([&](const DrawingArea& area) {
            const int32_t dx = area.window.left;
            const int32_t dy = area.window.bottom;
            const Rect limit = d.paintClip ? Intersect(area.window, Offset(*d.paintClip, dx, dy)) : area.window;
            for (const Rect& part : area.visible) {
                const Rect clip = Intersect(part, limit);
                if (clip.IsEmpty()) continue;
                const Rect drawnPart = paint(area.surface, dx, dy, clip);
                area.Shown(drawnPart);
                changed = Union(changed, drawnPart);
            }
        });
    }
    if (!changed.IsEmpty()) d.window->Damaged(changed);
    return drawn;
}

// A fill of `rect` that covers the whole of a destination bitmap (within the
// paint clip) waits until the bitmap's pels are needed. False, and nothing
// done, for any other fill.
bool FillWholeBitmap(const Destination& d, const Rect& rect, uint32_t pel) {
    if (d.bitmap == nullptr) return false;
    const Rect bounds = d.bitmap->store.Bounds();
    const Rect clip = d.Clipped(bounds);
    const Rect filled = Intersect(rect, clip);
    if (filled != bounds) return false;
    std::lock_guard lock(d.bitmap->pelsMutex);
    d.bitmap->store.DeferFill(pel);
    return true;
}

}  // namespace
}  // namespace platform::graphics

using namespace platform::graphics;

// Erases the PS's whole drawing area (the window, or the selected bitmap) to
// the window background colour, white, within the clip.
BOOL GpiErase(HPS hps) {
    platform::kernel::SuspensionPoint();
    const Destination d = Resolve(hps);
    if (d.error != Error::none) {
        Record(d.hab, d.error);
        return FALSE;
    }
    if (FillWholeBitmap(d, d.bitmap != nullptr ? d.bitmap->store.Bounds() : Rect{}, kBackground)) return TRUE;
    const bool drawn = DrawInto(d, nullptr, [](Surface& surface, int32_t, int32_t, const Rect& clip) {
        return Fill(surface, clip, clip, kBackground);
    });
    if (!drawn) Record(d.hab, Error::invalidHandle);
    return drawn ? TRUE : FALSE;
}

// The colour index is the RGB value, 0 to 0xFFFFFF.
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    platform::kernel::SuspensionPoint();
    const Destination d = Resolve(hps);
    if (d.error != Error::none || prcl == nullptr || lColor < 0 || lColor > 0xFFFFFF) {
        Record(d.hab, d.error != Error::none ? d.error : Error::invalidParameter);
        return FALSE;
    }
    const Rect rect = FromRectl(*prcl);
    const auto pel = static_cast<uint32_t>(lColor);
    if (FillWholeBitmap(d, rect, pel)) return TRUE;
    const bool drawn = DrawInto(d, nullptr, [&](Surface& surface, int32_t dx, int32_t dy, const Rect& clip) {
        return Fill(surface, Offset(rect, dx, dy), clip, pel);
    });
    if (!drawn) Record(d.hab, Error::invalidHandle);
    return drawn ? TRUE : FALSE;
}

// The three-point form with ROP_SRCCOPY from a memory PS: target lower-left
// and upper-right (upper-right excluded), then the source point that lands on
// the target's lower-left. Target pels that map outside the source bitmap or
// fall outside the target's clip are left alone. Returns GPI_OK for every
// valid call, whether or not a pel was copied, and GPI_ERROR otherwise.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions) {
    platform::kernel::SuspensionPoint();
    const Destination d = Resolve(hpsTarget);
    Error error = d.error;
    Destination source;
    if (error == Error::none) {
        if (lCount != 3 || aptlPoints == nullptr || lRop != ROP_SRCCOPY) {
            error = Error::invalidParameter;
        } else if (flOptions > static_cast<ULONG>(BBO_IGNORE)) {
            error = Error::invalidFlag;
        } else {
            source = Resolve(hpsSource);
            error = source.error;
            if (error == Error::none && source.bitmap == nullptr) error = Error::invalidParameter;
        }
    }
    if (error != Error::none) {
        Record(d.hab, error);
        return GPI_ERROR;
    }

    const Rect target{aptlPoints[0].x, aptlPoints[0].y, aptlPoints[1].x, aptlPoints[1].y};
    const Point origin{aptlPoints[2].x, aptlPoints[2].y};
    Bitmap& from = *source.bitmap;
    const Rect sourceBounds = from.store.Bounds();
    // A destination bitmap's pels that the copy replaces need no earlier
    // fill; a copy within one bitmap reads them, so there they all do.
    auto prepare = [&](BitmapStore& store, const Rect& clip) -> Surface& {
        if (&store == &from.store) return store.Pels();
        return store.Pels(BlitArea(target, clip, store.Bounds(), origin, sourceBounds));
    };
    if (d.bitmap != nullptr && d.bitmap != source.bitmap) {
        // Onto a bitmap that holds only a fill that waits, a copy of an 8-bit
        // bitmap waits too.
        Bitmap& to = *d.bitmap;
        std::scoped_lock lock(from.pelsMutex, to.pelsMutex);
        const Rect bounds = to.store.Bounds();
        const Rect clip = d.Clipped(bounds);
        const Rect area = BlitArea(target, clip, bounds, origin, sourceBounds);
        const Point at{static_cast<int32_t>(int64_t{origin.x} + (int64_t{area.left} - target.left)),
                       static_cast<int32_t>(int64_t{origin.y} + (int64_t{area.bottom} - target.bottom))};
        if (!area.IsEmpty() && to.store.DeferCopy(from.store, area, at)) return GPI_OK;
    }
    // Onto another bitmap, a copy that waits in the source is made first, so
    // that its pels are converted once however often they are copied on. A
    // window reads through it: a paint shows a window's worth of pels, and
    // converting a whole picture larger than the screen would keep its first
    // paint waiting on pels no one sees.
    if (d.bitmap != nullptr && d.bitmap != source.bitmap) {
        std::lock_guard lock(from.pelsMutex);
        from.store.MakePendingCopy();
    }
    const bool drawn = DrawInto(
        d, &from,
        [&](Surface& surface, int32_t dx, int32_t dy, const Rect& clip) {
            // Narrow the target to the clip in PS coordinates first, so that
            // moving it onto the surface cannot overflow.
            const Rect local = Intersect(target, Offset(clip, -dx, -dy));
            if (local.IsEmpty()) return Rect{};
            const int64_t sx = int64_t{origin.x} + (int64_t{local.left} - target.left);
            const int64_t sy = int64_t{origin.y} + (int64_t{local.bottom} - target.bottom);
            if (sx > INT32_MAX || sy > INT32_MAX) return Rect{};  // past any source bitmap
            if (sx < INT32_MIN || sy < INT32_MIN) return Rect{};  // wholly before it
            return BlitRows(surface, Offset(local, dx, dy), clip, sourceBounds,
                            {static_cast<int32_t>(sx), static_cast<int32_t>(sy)}, d.bitmap.get() == &from,
                            [&from](int32_t x, int32_t y, size_t count, uint32_t* out) {
                                from.store.ReadPels(x, y, count, out);
                            });
        },
        prepare);
    if (!drawn) {
        Record(d.hab, Error::invalidHandle);
        return GPI_ERROR;
    }
    return GPI_OK;
}
