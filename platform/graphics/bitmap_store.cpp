/*
 * Holds a bitmap's pels as 8-bit indices with one colour table, as 32-bit pels, or as a fill that
 * waits, with at most one waiting copy of another bitmap's indices on top. A waiting fill
 * overrides whatever surface_ still holds. ReadPels and the line readers read these forms without
 * changing them, while Pels settles them into surface_ for callers that write. Index buffers may
 * be shared between bitmaps through waiting copies, so they are cloned before a write.
 */
#include "graphics/bitmap_store.h"

#include <algorithm>
#include <cstring>

#include "graphics/fill.h"

namespace platform::graphics {
namespace {

// A pel 0x00RRGGBB as the bytes R, G, B (and a 0) of a little-endian word.
inline uint32_t RgbBytes(uint32_t pel) { return __builtin_bswap32(pel) >> 8; }

using RgbTable = std::array<uint32_t, 256>;

// Converting the 256 colours once leaves a single lookup for each pel of the lines that follow.
RgbTable MakeRgbTable(const PelTable& pels) {
    RgbTable table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = RgbBytes(pels[i]);
    return table;
}

// Four pels into twelve bytes with two stores, the rest one by one; the last
// pel's three bytes alone, so nothing is written past `out` + 3 * count.
template <typename Word, typename Lookup>
inline void PutRgb(const Word* in, size_t count, Lookup lookup, uint8_t* out) {
    size_t x = 0;
    for (; x + 4 <= count; x += 4, out += 12) {
        const uint32_t a = lookup(in[x]), b = lookup(in[x + 1]), c = lookup(in[x + 2]), d = lookup(in[x + 3]);
        // Each lookup must give a zero top byte, or it would run into the next pel. a fills bytes
        // 0 to 2, b 3 to 5 and c 6 and 7; c's third byte, shifted out here, starts the second word
        // as byte 8, and d fills 9 to 11.
        const uint64_t first = uint64_t{a} | uint64_t{b} << 24 | uint64_t{c} << 48;
        const uint32_t last = c >> 16 | d << 8;
        std::memcpy(out, &first, 8);
        std::memcpy(out + 8, &last, 4);
    }
    for (; x < count; ++x, out += 3) {
        const uint32_t rgb = lookup(in[x]);
        std::memcpy(out, &rgb, 3);
    }
}

void IndicesToRgb(const uint8_t* in, size_t count, const RgbTable& table, uint8_t* out) {
    const uint32_t* rgb = table.data();
    PutRgb(in, count, [rgb](uint8_t index) { return rgb[index]; }, out);
}

void PelsToRgb(const uint32_t* in, size_t count, uint8_t* out) {
    PutRgb(in, count, [](uint32_t pel) { return RgbBytes(pel); }, out);
}

// `count` pels of one colour: a block of 16 of them copied as often as it fits.
void FillRgb(uint32_t rgb, size_t count, uint8_t* out) {
    uint8_t block[48];
    for (size_t i = 0; i < 16; ++i) std::memcpy(block + 3 * i, &rgb, 3);
    for (; count >= 16; count -= 16, out += 48) std::memcpy(out, block, 48);
    // Fewer than 16 pels remain here: of 100, six blocks take 96 and this copies the last 4 as 12
    // bytes.
    std::memcpy(out, block, 3 * count);
}

}  // namespace

// Until Set has run there is no table to match, even if the bytes happen to agree.
bool ColourTable::Matches(std::span<const RGB, 256> colours) const {
    return given && std::memcmp(entries.data(), colours.data(), sizeof entries) == 0;
}

// The entries serve Matches and the pels serve reading, so both have to change together.
void ColourTable::Set(std::span<const RGB, 256> colours) {
    std::copy(colours.begin(), colours.end(), entries.begin());
    pels = MakePelTable(colours);
    given = true;
}

// Only 8-bit bitmaps keep indices; those of every other bit count hold 32-bit pels from the start.
BitmapStore::BitmapStore(USHORT bitCount, int32_t width, int32_t height) : width_(width), height_(height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bitCount == 8)
        indexed_ = std::make_shared<PelBuffer<uint8_t>>(count);
    else
        surface_ = Surface(width, height);
}

void BitmapStore::StoreIndexedLines(int32_t first, int32_t count, size_t width, const BYTE* data, size_t stride,
                                    std::span<const RGB, 256> colours) {
    const auto lineLength = static_cast<size_t>(width_);
    // The first table given becomes the bitmap's; a line with another one
    // cannot keep its indices beside the earlier lines'.
    if (!table_.Matches(colours)) {
        // Must come before Set: the stored indices mean colours of the old table and would change
        // colour under the new one.
        if (indexed_ && table_.given) ConvertIndices();
        table_.Set(colours);
    }
    if (indexed_ && !pendingFill_) {
        // A copy of these indices that waits keeps them as they were.
        if (indexed_.use_count() > 1) indexed_ = std::make_shared<PelBuffer<uint8_t>>(*indexed_);
        for (int32_t i = 0; i < count; ++i, data += stride)
            std::memcpy(indexed_->data() + static_cast<size_t>(first + i) * lineLength, data, width);
        return;
    }
    // Settles a waiting fill or copy first, so lines and columns not stored here keep what they
    // showed.
    Surface& pels = Pels();
    for (int32_t i = 0; i < count; ++i, data += stride)
        ConvertIndexedLine({data, width}, table_.pels, {pels.Row(first + i), width});
}

// Indices already stored stay as they are and show through the new table. Once a table is set, or
// when the bitmap holds no indices, this does nothing.
void BitmapStore::GiveTable(std::span<const RGB, 256> colours) {
    if (indexed_ && !table_.given && !pendingFill_) table_.Set(colours);
}

// Turns an indexed bitmap into a 32-bit one for good, since 24-bit pels need not be in its table;
// nothing later brings the indices back.
void BitmapStore::StoreBgrLines(int32_t first, int32_t count, size_t width, const BYTE* data, size_t stride) {
    Surface& pels = Pels();
    for (int32_t i = 0; i < count; ++i, data += stride) ConvertBgrLine({data, width * 3}, {pels.Row(first + i), width});
}

// The caller keeps x, y and count within the bitmap; nothing is checked here.
void BitmapStore::ReadPels(int32_t x, int32_t y, size_t count, uint32_t* out) const {
    const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    if (pendingFill_) {
        // The fill shows around the copy that waits, if any.
        size_t from = count, to = count;
        if (pendingCopy_ && y >= pendingCopy_->area.bottom && y < pendingCopy_->area.top) {
            const auto n = static_cast<int64_t>(count);
            // Clamped while still signed, since an area starting left of x gives a negative
            // difference. For x 10, count 20 and a copy over columns 15 to 25, from is 5 and to is
            // 15, and the fill takes out[0..5) and out[15..20).
            from = static_cast<size_t>(std::clamp<int64_t>(int64_t{pendingCopy_->area.left} - x, 0, n));
            to = static_cast<size_t>(std::clamp<int64_t>(int64_t{pendingCopy_->area.right} - x, 0, n));
            if (from < to) CopyPendingInto(out, x, y, count);
        }
        // Without overlap the first fill takes the whole line and the second nothing.
        if (from >= to) from = to = count;
        std::fill_n(out, from, *pendingFill_);
        std::fill_n(out + to, count - to, *pendingFill_);
    } else if (indexed_) {
        const uint8_t* in = indexed_->data() + start;
        const uint32_t* lookup = table_.pels.data();
        for (size_t i = 0; i < count; ++i) out[i] = lookup[in[i]];
    } else {
        std::memmove(out, surface_.pels.data() + start, count * sizeof(uint32_t));
    }
}

// Apart from the reader for a plain fill, which holds only values, the readers refer to this store
// or its waiting copy. They must be used up before the store changes or goes away.
BitmapStore::LineReader BitmapStore::RgbLineReader() const {
    const auto width = static_cast<size_t>(width_);
    if (pendingFill_) {
        const uint32_t fill = RgbBytes(*pendingFill_);
        if (!pendingCopy_) return [fill, width](int32_t, uint8_t* out) { FillRgb(fill, width, out); };
        // The fill shows around the copy that waits, whose indices are read
        // through their own table.
        const PendingCopy& copy = *pendingCopy_;
        return [fill, width, &copy, table = MakeRgbTable(copy.table)](int32_t y, uint8_t* out) {
            if (y < copy.area.bottom || y >= copy.area.top) return FillRgb(fill, width, out);
            const auto left = static_cast<size_t>(copy.area.left);
            const auto right = static_cast<size_t>(copy.area.right);
            const size_t line = static_cast<size_t>(copy.origin.y + (y - copy.area.bottom));
            FillRgb(fill, left, out);
            IndicesToRgb(copy.indices->data() + line * static_cast<size_t>(copy.sourceWidth) +
                             static_cast<size_t>(copy.origin.x),
                         right - left, table, out + 3 * left);
            // The three runs add up to width without going negative because DeferCopy takes only
            // areas inside the bitmap.
            FillRgb(fill, width - right, out + 3 * right);
        };
    }
    if (indexed_) {
        return [this, width, table = MakeRgbTable(table_.pels)](int32_t y, uint8_t* out) {
            IndicesToRgb(indexed_->data() + static_cast<size_t>(y) * width, width, table, out);
        };
    }
    return [this, width](int32_t y, uint8_t* out) { PelsToRgb(surface_.Row(y), width, out); };
}

// Gives lines as indices when one table of 256 colours can show the whole bitmap, and nullopt
// otherwise, as for 32-bit pels. The readers depend on the store's state as those of RgbLineReader
// do, again except for the plain fill.
std::optional<BitmapStore::IndexedLines> BitmapStore::IndexLineReader() const {
    const auto width = static_cast<size_t>(width_);
    if (pendingFill_ && !pendingCopy_) {
        IndexedLines lines;
        // All entries get the fill colour, so index 0 on every line shows it.
        lines.table.fill(*pendingFill_);
        lines.read = [width](int32_t, uint8_t* out) { std::memset(out, 0, width); };
        return lines;
    }
    if (pendingFill_) {
        const PendingCopy& copy = *pendingCopy_;
        // The copy's table may have no entry to spare, so the fill has to be a colour it already
        // holds. If several entries are equal, the first serves as well as the others.
        const auto found = std::find(copy.table.begin(), copy.table.end(), *pendingFill_);
        if (found == copy.table.end()) return std::nullopt;
        const auto fill = static_cast<uint8_t>(found - copy.table.begin());
        IndexedLines lines{copy.table, {}};
        lines.read = [fill, width, &copy](int32_t y, uint8_t* out) {
            // memset returns a pointer; the cast makes this return void, like the lambda's other
            // path.
            if (y < copy.area.bottom || y >= copy.area.top) return static_cast<void>(std::memset(out, fill, width));
            const auto left = static_cast<size_t>(copy.area.left);
            const auto right = static_cast<size_t>(copy.area.right);
            const size_t line = static_cast<size_t>(copy.origin.y + (y - copy.area.bottom));
            std::memset(out, fill, left);
            std::memcpy(out + left,
                        copy.indices->data() + line * static_cast<size_t>(copy.sourceWidth) +
                            static_cast<size_t>(copy.origin.x),
                        right - left);
            std::memset(out + right, fill, width - right);
        };
        return lines;
    }
    if (!indexed_) return std::nullopt;
    IndexedLines lines{table_.pels, {}};
    lines.read = [this, width](int32_t y, uint8_t* out) {
        std::memcpy(out, indexed_->data() + static_cast<size_t>(y) * width, width);
    };
    return lines;
}

// The indices become 32-bit pels through their table (all black before any
// table was given, as a new 32-bit bitmap is).
void BitmapStore::ConvertIndices() {
    if (!indexed_) return;
    Surface pels(width_, height_);
    const auto width = static_cast<size_t>(width_);
    for (int32_t y = 0; y < height_; ++y)
        ConvertIndexedLine({indexed_->data() + static_cast<size_t>(y) * width, width}, table_.pels,
                           {pels.Row(y), width});
    surface_ = std::move(pels);
    // Gives up only this bitmap's share: a copy waiting in another bitmap keeps the buffer alive.
    indexed_.reset();
}

// The pels of the copy that waits within line y, columns x to x + count - 1,
// over `out`, which holds those columns.
void BitmapStore::CopyPendingInto(uint32_t* out, int32_t x, int32_t y, size_t count) const {
    // pendingCopy_ must be set; callers check it.
    const PendingCopy& copy = *pendingCopy_;
    if (y < copy.area.bottom || y >= copy.area.top) return;
    const int64_t from = std::max<int64_t>(x, copy.area.left);
    const int64_t to = std::min<int64_t>(int64_t{x} + static_cast<int64_t>(count), copy.area.right);
    if (from >= to) return;
    const size_t line = static_cast<size_t>(copy.origin.y + (y - copy.area.bottom));
    // With x 10, area.left 15 and origin.x 3, reading starts at source column 3 and writing at out
    // + 5. With x 20 it starts at source column 8 and at out itself.
    const uint8_t* in = copy.indices->data() + line * static_cast<size_t>(copy.sourceWidth) +
                        static_cast<size_t>(copy.origin.x + (from - copy.area.left));
    uint32_t* at = out + (from - x);
    const uint32_t* lookup = copy.table.data();
    for (int64_t i = 0; i < to - from; ++i) at[i] = lookup[in[i]];
}

// Records a copy instead of making it. On false nothing has changed, and the caller still has the
// copy to do.
bool BitmapStore::DeferCopy(const BitmapStore& source, const Rect& area, Point origin) {
    // There is room for one copy, and only over a waiting fill. The source must hold real indices,
    // which it does not while its own fill waits.
    if (!pendingFill_ || pendingCopy_ || !source.indexed_ || source.pendingFill_ || &source == this) return false;
    const Rect inside = Intersect(area, Bounds());
    const Rect sourceArea{origin.x, origin.y, origin.x + (area.right - area.left), origin.y + (area.top - area.bottom)};
    // Nothing is clipped: an area reaching past either bitmap is refused whole.
    if (inside != area || Intersect(sourceArea, source.Bounds()) != sourceArea) return false;
    // The indices are shared and the table is copied, so the source may later change its table,
    // its lines or its form without altering what this copy shows.
    pendingCopy_ = PendingCopy{source.indexed_, source.width_, source.table_.pels, area, origin};
    return true;
}

// Brings the bitmap into 32-bit form and returns it for writing. `overwritten` is the caller's
// promise to write that whole area: it may be left unfilled, with stale pels in it.
Surface& BitmapStore::Pels(const Rect& overwritten) {
    if (pendingFill_) {
        indexed_.reset();
        // A surface from before the fill is used again with its old contents, which is why
        // everything outside `keep` has to be filled.
        if (surface_.pels.empty()) surface_ = Surface(width_, height_);
        const uint32_t pel = *pendingFill_;
        pendingFill_.reset();
        // The copy that waits is made now; only the pels around it, or around
        // `overwritten` when there is none, need the fill.
        const Rect bounds = Bounds();
        Rect keep = Intersect(overwritten, bounds);
        if (pendingCopy_) {
            // Replaces `overwritten`: the area of the copy is now what needs no fill, and all
            // around it does.
            keep = pendingCopy_->area;
            for (int32_t y = keep.bottom; y < keep.top; ++y)
                CopyPendingInto(surface_.Row(y) + keep.left, keep.left, y, static_cast<size_t>(keep.right - keep.left));
            pendingCopy_.reset();
        }
        if (keep.IsEmpty()) {
            Fill(surface_, bounds, bounds, pel);
        } else {
            // Four strips surround `keep`: below and above at full width, then left and right
            // between them. For 100 x 80 pels and columns 10 to 30 of rows 20 to 40, they are rows
            // 0 to 19, rows 40 to 79, and columns 0 to 9 and 30 to 99 of the rows between.
            Fill(surface_, {0, 0, width_, keep.bottom}, bounds, pel);
            Fill(surface_, {0, keep.top, width_, height_}, bounds, pel);
            Fill(surface_, {0, keep.bottom, keep.left, keep.top}, bounds, pel);
            Fill(surface_, {keep.right, keep.bottom, width_, keep.top}, bounds, pel);
        }
    }
    // Has work only when no fill waited, since the branch above has already dropped the indices.
    ConvertIndices();
    return surface_;
}

// Costs the same at any size, as no pel is touched. The fill covers the whole bitmap, so older
// indices and a waiting copy are dropped, which also ends their share in a source's buffer;
// surface_ keeps its memory for Pels to use again.
void BitmapStore::DeferFill(uint32_t pel) {
    indexed_.reset();
    pendingCopy_.reset();
    pendingFill_ = pel;
}

}  // namespace platform::graphics
