// Bitmaps: creation with its size limits, selection into memory presentation
// spaces, deletion, and lines set (and read) through a BITMAPINFO. Pels are
// converted into 32-bit values outside the table lock, under the bitmap's own.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "graphics/convert.h"
#include "graphics/registry.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/host/graphics.h"

namespace platform::graphics {
namespace {

constexpr int32_t kMaxSide = 32767;
constexpr int64_t kDefaultMaxPels = int64_t{1} << 28;

// The largest bitmap in pels; tests and the fuzz harness may lower it.
std::atomic<int64_t> maxPels{kDefaultMaxPels};
// The most bytes, at four a pel; 0 for no limit but the pels'.
std::atomic<int64_t> maxBytes{0};

bool IsKnownBitCount(USHORT bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Lines handed to or asked of the API: 8-bit indices with 256 colours
// after the header, or 24-bit pels, one plane, cx pels a line.
Error CheckLineFormat(const BITMAPINFO& info, bool indexedAllowed) {
    if (info.cbFix != sizeof(BITMAPINFOHEADER) || info.cPlanes != 1 || info.cx == 0) return Error::invalidParameter;
    if (info.cBitCount == 24 || (indexedAllowed && info.cBitCount == 8)) return Error::none;
    return Error::invalidParameter;
}

void StoreLines(BitmapStore& store, int32_t first, int32_t count, const BYTE* data, const BITMAPINFO& info) {
    const size_t stride = LineStride(info.cx, info.cBitCount);
    const auto width = static_cast<size_t>(std::min<int32_t>(info.cx, store.Width()));
    if (info.cBitCount == 8)
        store.StoreIndexedLines(first, count, width, data, stride, std::span<const RGB, 256>(info.argbColor, 256));
    else
        store.StoreBgrLines(first, count, width, data, stride);
}

struct Selected {
    HAB hab = 0;
    std::shared_ptr<Bitmap> bitmap;
};

// The bitmap selected in `hps`, with the PS's anchor block; nullopt for a
// handle that names no presentation space.
std::optional<Selected> SelectedIn(HPS hps) {
    const auto ps = LockSpace(hps);
    if (!ps) return std::nullopt;
    return Selected{ps->hab, ps->bitmap};
}

// Checks a line transfer of `hps` and returns the lines it covers, or an
// error; `first` and `count` are clipped to the selected bitmap.
struct Transfer {
    Error error = Error::none;
    HAB hab = 0;
    std::shared_ptr<Bitmap> bitmap;
    int32_t first = 0;
    int32_t count = 0;
};

Transfer PrepareTransfer(HPS hps, LONG lScanStart, LONG lScans, const BYTE* buffer, const BITMAPINFO* info,
                         bool indexedAllowed) {
    const auto selected = SelectedIn(hps);
    Transfer t;
    auto fail = [&t](Error error) {
        t.error = error;
        return t;
    };
    if (!selected) return fail(Error::invalidHandle);
    t.hab = selected->hab;
    t.bitmap = selected->bitmap;
    if (t.bitmap == nullptr) return fail(Error::noBitmapSelected);
    if (buffer == nullptr || info == nullptr || lScans < 0) return fail(Error::invalidParameter);
    if (const Error error = CheckLineFormat(*info, indexedAllowed); error != Error::none) return fail(error);
    if (lScanStart < 0 || lScanStart >= t.bitmap->store.Height()) return fail(Error::invalidScanline);
    t.first = lScanStart;
    t.count = std::min<int32_t>(lScans, t.bitmap->store.Height() - lScanStart);
    return t;
}

}  // namespace
}  // namespace platform::graphics

using namespace platform::graphics;

// Initial data (CBM_INIT) is read as GpiSetBitmapBits reads lines, for the
// bitmap's whole height. Without it, an 8-bit bitmap takes the colour table
// of an 8-bit `pbmiInfo`, if one is given, for its pels.
HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER pbmih, ULONG flOptions, PBYTE pbInitData, PBITMAPINFO pbmiInfo) {
    platform::kernel::SuspensionPoint();
    const auto selected = SelectedIn(hps);
    if (!selected) return 0;
    const HAB hab = selected->hab;
    auto fail = [hab](Error error) {
        Record(hab, error);
        return HBITMAP{0};
    };
    if (pbmih == nullptr || pbmih->cbFix != sizeof(BITMAPINFOHEADER) || pbmih->cPlanes != 1 ||
        !IsKnownBitCount(pbmih->cBitCount))
        return fail(Error::invalidParameter);
    if ((flOptions & ~static_cast<ULONG>(CBM_INIT)) != 0) return fail(Error::invalidFlag);
    const bool init = (flOptions & static_cast<ULONG>(CBM_INIT)) != 0;
    if (init && (pbInitData == nullptr || pbmiInfo == nullptr || CheckLineFormat(*pbmiInfo, true) != Error::none))
        return fail(Error::invalidParameter);

    const int32_t width = pbmih->cx;
    const int32_t height = pbmih->cy;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || int64_t{width} * height > maxPels.load(std::memory_order_relaxed))
        return fail(Error::bitmapTooLarge);
    const int64_t byteLimit = maxBytes.load(std::memory_order_relaxed);
    if (byteLimit > 0 && int64_t{width} * height * 4 > byteLimit) return fail(Error::notEnoughMemory);

    std::shared_ptr<Bitmap> bitmap;
    try {
        bitmap = std::make_shared<Bitmap>(hab, pbmih->cBitCount, width, height);
    } catch (const std::bad_alloc&) {
        return fail(Error::notEnoughMemory);
    }
    if (init) {
        StoreLines(bitmap->store, 0, height, pbInitData, *pbmiInfo);
    } else if (pbmiInfo != nullptr && pbmih->cBitCount == 8 && pbmiInfo->cBitCount == 8 &&
               CheckLineFormat(*pbmiInfo, true) == Error::none) {
        // Without initial data, an 8-bit bitmap takes the colour table given
        // as its own: its pels, all index 0, show that table's first entry.
        bitmap->store.GiveTable(std::span<const RGB, 256>(pbmiInfo->argbColor, 256));
    }

    LockedTables tables;
    const HBITMAP hbm = tables->bitmaps.Insert(std::move(bitmap));
    if (hbm == 0) Record(hab, Error::notEnoughMemory);
    return hbm;
}

// Selects `hbm` into a memory PS (0 deselects) and returns the bitmap that
// was selected before, 0 if none. A bitmap is selected in one PS at a time.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
    platform::kernel::SuspensionPoint();
    const auto ps = LockSpace(hps);
    if (!ps) return HBM_ERROR;
    const HBITMAP previous = ps->hbm;
    std::shared_ptr<Bitmap> bitmap;
    if (hbm != 0) {
        if (ps->dc->isWindow) {
            Record(ps->hab, Error::incompatibleBitmap);
            return HBM_ERROR;
        }
        bitmap = ps.Tables().bitmaps.Share(hbm);
        if (bitmap == nullptr) {
            Record(ps->hab, Error::invalidHandle);
            return HBM_ERROR;
        }
        if (bitmap->selectedIn == hps) return previous;
        if (bitmap->selectedIn != 0) {
            Record(ps->hab, Error::bitmapInUse);
            return HBM_ERROR;
        }
    }
    if (ps->bitmap != nullptr) ps->bitmap->selectedIn = 0;
    if (bitmap != nullptr) bitmap->selectedIn = hps;
    ps->bitmap = std::move(bitmap);
    ps->hbm = hbm;
    return previous;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
    platform::kernel::SuspensionPoint();
    const auto bitmap = LockBitmap(hbm);
    if (!bitmap) return FALSE;
    if (bitmap->selectedIn != 0) {
        Record(bitmap->hab, Error::bitmapInUse);
        return FALSE;
    }
    bitmap.Tables().bitmaps.Remove(hbm);
    return TRUE;
}

// Sets lScans lines from lScanStart upwards in the bitmap selected in hps,
// from 8-bit lines (through the colour table that follows the header) or
// 24-bit ones. Each line is cx pels of the info header, padded to 4 bytes;
// pels past the bitmap's width are ignored and lines past its top are not
// set. Returns the number of lines set.
LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO pbmiInfo) {
    platform::kernel::SuspensionPoint();
    const Transfer t = PrepareTransfer(hps, lScanStart, lScans, pbBuffer, pbmiInfo, true);
    if (t.error != Error::none) {
        Record(t.hab, t.error);
        return GPI_ALTERROR;
    }
    std::lock_guard lock(t.bitmap->pelsMutex);
    StoreLines(t.bitmap->store, t.first, t.count, pbBuffer, *pbmiInfo);
    return t.count;
}

// Reads lines as 24-bit pels only: an 8-bit line would need a colour table
// that no bitmap here has.
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO pbmiInfo) {
    platform::kernel::SuspensionPoint();
    const Transfer t = PrepareTransfer(hps, lScanStart, lScans, pbBuffer, pbmiInfo, false);
    if (t.error != Error::none) {
        Record(t.hab, t.error);
        return GPI_ALTERROR;
    }
    const size_t stride = LineStride(pbmiInfo->cx, 24);
    const auto width = static_cast<size_t>(std::min<int32_t>(pbmiInfo->cx, t.bitmap->store.Width()));
    std::vector<uint32_t> pels(width);
    std::lock_guard lock(t.bitmap->pelsMutex);
    BYTE* line = pbBuffer;
    for (int32_t i = 0; i < t.count; ++i, line += stride) {
        t.bitmap->store.ReadPels(0, t.first + i, width, pels.data());
        StoreBgrLine(pels, {line, width * 3});
    }
    return t.count;
}

namespace platform::host {

void SetBitmapPelLimit(int64_t pels) {
    platform::graphics::maxPels.store(pels > 0 ? pels : platform::graphics::kDefaultMaxPels, std::memory_order_relaxed);
}

void SetBitmapByteLimit(int64_t bytes) {
    platform::graphics::maxBytes.store(std::max<int64_t>(bytes, 0), std::memory_order_relaxed);
}

}  // namespace platform::host
