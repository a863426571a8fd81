// Test-only observation of the graphics tables: the pels of a bitmap, the
// bitmap a presentation space has selected, and how many device contexts,
// presentation spaces and bitmaps are alive (for leak and soak tests), and
// how often a released one was still named.
#ifndef KELVO_PLATFORM_HOST_GRAPHICS_H
#define KELVO_PLATFORM_HOST_GRAPHICS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/types.h"

namespace platform::host {

struct BitmapPels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pels;  // 0x00RRGGBB, row by row, row 0 at the bottom
};

// A copy of the bitmap's pels; nullopt for a handle that names no bitmap.
std::optional<BitmapPels> ReadBitmap(HBITMAP hbm);

// A bitmap's own 32-bit pels, row 0 at the bottom, `width` pels a row.
struct BitmapRows {
    int width = 0;
    int height = 0;
    const uint32_t* pels = nullptr;
};

// Calls `use` with the bitmap's pels in place, under the bitmap's lock (so
// `use` must not call into the graphics API): every pel is made current as a
// 32-bit pel first (a deferred fill or copy is made, indices are converted).
// False for a handle that names no bitmap.
bool UseBitmapPels(HBITMAP hbm, const std::function<void(const BitmapRows&)>& use);

// Calls `use` under the bitmap's lock (so `use` must not call into the
// graphics API) with its size and a reader that puts line `line` (0 at the
// bottom) into `out`, `width` 32-bit pels: for tools that write a picture out
// line by line without the bitmap's whole pels being made current first.
// False for a handle that names no bitmap.
using LineReader = std::function<void(int line, uint32_t* out)>;
bool ReadBitmapLines(HBITMAP hbm, const std::function<void(int width, int height, const LineReader& read)>& use);

// The same with each line as 3 * width bytes, red, green and blue, made in
// one pass from the bitmap's own pels (indices through their table, a fill
// that waits, or 32-bit pels), with no 32-bit line between.
using RgbLineReader = std::function<void(int line, uint8_t* out)>;
bool ReadBitmapRgbLines(HBITMAP hbm, const std::function<void(int width, int height, const RgbLineReader& read)>& use);

// Where every pel of a bitmap is an entry of one table of 256 (an 8-bit
// bitmap, or a filled one with an 8-bit bitmap's pels copied onto it whose
// table holds the fill's colour): `read` puts line `line` (0 at the bottom)
// into `out` as `width` indices into `table`, 256 pels 0x00RRGGBB.
struct IndexedLines {
    int width = 0;
    int height = 0;
    const uint32_t* table = nullptr;
    std::function<void(int line, uint8_t* out)> read;
};

// Calls `use` under the bitmap's lock (so `use` must not call into the
// graphics API) when its pels are kept as indices of one table; false, and
// `use` not called, when they are not or the handle names no bitmap.
bool ReadBitmapIndexLines(HBITMAP hbm, const std::function<void(const IndexedLines&)>& use);

// The bitmap selected in `hps`; 0 when none is, or `hps` names no PS.
HBITMAP SelectedBitmap(HPS hps);

struct GraphicsCounts {
    size_t deviceContexts = 0;
    size_t presentationSpaces = 0;
    size_t bitmaps = 0;
    // Calls (of any thread) that named a device context, presentation space
    // or bitmap after it had been released.
    size_t releasedHandleCalls = 0;
};

GraphicsCounts QueryGraphicsCounts();

// Releases every device context, presentation space and bitmap, as closing,
// destroying and deleting each would, and counts released-handle calls from 0
// again: a test program that runs many cases in one process starts each case
// with empty tables. The handles handed out before stay stale.
void ReleaseAllGraphics();

// Lowers (or, with 0, restores) the most pels a bitmap may have, 2^28 by
// default: the fuzz harness refuses large bitmaps through the platform's own
// "too large" path instead of running out of memory.
void SetBitmapPelLimit(int64_t pels);

// Lowers (or, with 0, lifts) the most bytes a bitmap may take, counted at four
// a pel whatever its bit count (the most any of its forms holds): a larger one
// fails as out of memory. A process that shares its memory with others under
// a budget refuses what the budget cannot hold through the platform's own
// "not enough memory" path.
void SetBitmapByteLimit(int64_t bytes);

}  // namespace platform::host

#endif
