// A bitmap's pels at its own bit count. A 32-bit (or 24-bit) bitmap holds
// 32-bit pels. An 8-bit bitmap holds one colour index a pel and the colour
// table given with its lines, for as long as only 8-bit lines with that one
// table come in: the conversion to 32-bit pels then happens once, when the
// bitmap is read or blitted onto a 32-bit target. Anything else (drawing into
// it, 24-bit lines, lines with another table) first turns it into 32-bit pels,
// the indices converted through the table they came with, so every read sees
// what a conversion at store time would have given. A fill of the whole
// bitmap may wait until its pels are first needed, and so may the first copy
// of an 8-bit bitmap's pels onto it after such a fill: it then shares the
// source's indices (the source copies them before it changes them) and reads
// them through the source's table when its lines are read, so that a picture
// that is only written out is converted once, on its way out, and one that is
// only shown converts just the pels each paint shows: its 32-bit pels are
// never stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "graphics/convert.h"
#include "graphics/pel_buffer.h"
#include "graphics/rect.h"
#include "graphics/surface.h"
#include "platform/types.h"

namespace platform::graphics {

// A colour table as given (blue, green, red entries) and as 32-bit pels, the
// latter built once for each table that differs from the one before.
struct ColourTable {
    bool given = false;
    std::array<RGB, 256> entries{};
    PelTable pels{};

    // False when `colours` differ from a table already given.
    bool Matches(std::span<const RGB, 256> colours) const;
    // Takes `colours` and builds their pels; callers ask Matches first.
    void Set(std::span<const RGB, 256> colours);
};

class BitmapStore {
public:
    // The caller has bounded the size. Throws std::bad_alloc.
    BitmapStore(USHORT bitCount, int32_t width, int32_t height);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    Rect Bounds() const { return {0, 0, width_, height_}; }

    // `count` lines from `first` upwards, `stride` bytes apart, their first
    // `width` pels each (the caller has clipped lines and width to the bitmap).
    void StoreIndexedLines(int32_t first, int32_t count, size_t width, const BYTE* data, size_t stride,
                           std::span<const RGB, 256> colours);
    void StoreBgrLines(int32_t first, int32_t count, size_t width, const BYTE* data, size_t stride);

    // An 8-bit bitmap that holds nothing yet takes `colours` as its table, so
    // that its pels, all index 0, show entry 0 before any line comes in.
    void GiveTable(std::span<const RGB, 256> colours);

    // `count` pels of line y from column x on, as 32-bit pels, into `out`,
    // which may lie in this bitmap's own surface.
    void ReadPels(int32_t x, int32_t y, size_t count, uint32_t* out) const;

    // Reads whole lines (y counted from the bottom) as three bytes a pel, red,
    // green, blue, in one pass from the pels' own form: indices through their
    // table, a fill, or 32-bit pels. The reader holds the tables it needs and
    // reads this store's pels, which must not change while it is used.
    using LineReader = std::function<void(int32_t y, uint8_t* out)>;
    LineReader RgbLineReader() const;

    // Whole lines as indices into `table`, where every pel is one of its 256
    // entries (an 8-bit bitmap, or a fill with at most one copy of an 8-bit
    // bitmap's indices whose table holds the fill's pel); nullopt otherwise.
    struct IndexedLines {
        PelTable table{};
        LineReader read;
    };
    std::optional<IndexedLines> IndexLineReader() const;

    // Every pel as 32 bits, in place, to be drawn into or read directly. The
    // pels inside `overwritten` may be left as they are when the caller is
    // about to replace every one of them.
    Surface& Pels(const Rect& overwritten = {});

    // Every pel becomes `pel`; nothing is stored until the pels are needed.
    void DeferFill(uint32_t pel);

    // Copies the pels of `source`, an 8-bit bitmap keeping its indices, onto
    // `area` (clipped to both bitmaps), `origin` being the source pel that
    // lands on area's lower-left corner. Waits when this bitmap holds nothing
    // but a deferred fill; false, and nothing done, otherwise.
    bool DeferCopy(const BitmapStore& source, const Rect& area, Point origin);
    // Makes a copy that waits now: before this bitmap is itself copied onto
    // another bitmap, so that its pels are converted once however often that
    // happens. A blit onto a window reads through the copy instead.
    void MakePendingCopy() {
        if (pendingCopy_) Pels();
    }

private:
    struct PendingCopy {
        std::shared_ptr<const PelBuffer<uint8_t>> indices;
        int32_t sourceWidth = 0;
        PelTable table{};
        Rect area;
        Point origin;
    };

    void ConvertIndices();
    void CopyPendingInto(uint32_t* out, int32_t x, int32_t y, size_t count) const;

    int32_t width_;
    int32_t height_;
    Surface surface_;  // empty while the indices are kept, or until a deferred fill is made
    std::shared_ptr<PelBuffer<uint8_t>> indexed_;  // shared with a copy that waits
    ColourTable table_;  // the indices' table, or the last one converted through
    std::optional<uint32_t> pendingFill_;
    std::optional<PendingCopy> pendingCopy_;  // only over a pending fill
};

}  // namespace platform::graphics
