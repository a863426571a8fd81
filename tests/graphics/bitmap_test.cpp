// Bitmaps through the API: size limits, lines set through a colour table,
// selection rules, handles after destruction, and the band-to-master copy.
#include <algorithm>
#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "fixture.h"

namespace kelvo::test {
namespace {

using BitmapTest = GraphicsTest;

// One width and height pair for the size test below. PrintTo shapes how a case reads in a failure
// message, as in "32768 x 1", while the test's own name comes from the suite's name function.
struct SizeCase {
    int cx;
    int cy;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.cx << " x " << c.cy; }

class AbsurdBitmapSizes : public GraphicsTest, public ::testing::WithParamInterface<SizeCase> {};

// The count of live bitmaps is checked as well as the error, so a refused creation must not leave
// a half-made object behind.
TEST_P(AbsurdBitmapSizes, AreRefusedWithBitmapTooLarge) {
    const MemorySpace space = OpenMemory();
    EXPECT_EQ(CreateBitmap(space.hps, GetParam().cx, GetParam().cy), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_BITMAP_TOO_LARGE);
    EXPECT_EQ(platform::host::QueryGraphicsCounts().bitmaps, 0u);
}

// The cases take each limit in turn: a side of 0, a side one past 32767, and 16385 x 16384, where
// both sides are within the limit but the product, 268451840 pels, is not. The last case
// multiplies to more than a signed 32-bit integer holds, so a size check done in int would
// overflow there.
INSTANTIATE_TEST_SUITE_P(Sizes, AbsurdBitmapSizes,
                         ::testing::Values(SizeCase{0, 10}, SizeCase{10, 0}, SizeCase{32768, 1}, SizeCase{1, 32768},
                                           SizeCase{16385, 16384}, SizeCase{65535, 65535}),
                         [](const auto& param) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, so the sides are joined by a bare "x" here and not by the
                             // spaced form that PrintTo writes.
                             return std::to_string(param.param.cx) + "x" + std::to_string(param.param.cy);
                         });

// The tools' line readers give a bitmap's pels as ReadBitmap does: every line
// as red, green and blue bytes, and, where the bitmap keeps every pel as an
// index of one table (`indexed`), as indices into that table.
void ExpectLineReadersShow(HBITMAP hbm, const std::vector<uint32_t>& pels, bool indexed, const std::string& name) {
    std::vector<uint32_t> rgb;
    EXPECT_TRUE(platform::host::ReadBitmapRgbLines(
        hbm, [&](int width, int height, const platform::host::RgbLineReader& read) {
            // One byte more than the line, which must stay as it is.
            std::vector<uint8_t> line(static_cast<size_t>(width) * 3 + 1, 0xEE);
            for (int y = 0; y < height; ++y) {
                read(y, line.data());
                for (size_t x = 0; x < static_cast<size_t>(width); ++x)
                    rgb.push_back(uint32_t{line[3 * x]} << 16 | uint32_t{line[3 * x + 1]} << 8 | line[3 * x + 2]);
                EXPECT_EQ(line.back(), 0xEE) << name << ": written past line " << y;
            }
        }));
    EXPECT_EQ(rgb, pels) << name << ": RGB lines";
    std::vector<uint32_t> throughTable;
    const bool read = platform::host::ReadBitmapIndexLines(hbm, [&](const platform::host::IndexedLines& lines) {
        std::vector<uint8_t> line(static_cast<size_t>(lines.width));
        for (int y = 0; y < lines.height; ++y) {
            lines.read(y, line.data());
            for (const uint8_t index : line) throughTable.push_back(lines.table[index]);
        }
    });
    EXPECT_EQ(read, indexed) << name;
    if (indexed) {
        EXPECT_EQ(throughTable, pels) << name << ": index lines";
    }
}

// The two long cases put 32767 on one side at a time, the largest value accepted;
// AbsurdBitmapSizes covers 32768. The host view returns cx * cy pels with no line padding, so 3 x
// 2 at 1 bit gives 6 values and not a padded count. No bitmap is selected here, which is why the
// deletion at the end of the loop can succeed.
TEST_F(BitmapTest, EveryBitCountStoresZeroedPelsUpToTheLongestSide) {
    const MemorySpace space = OpenMemory();
    for (const auto& [cx, cy, bits] : std::vector<std::tuple<int, int, int>>{
             {3, 2, 1}, {5, 4, 8}, {7, 1, 24}, {32767, 1, 24}, {1, 32767, 8}}) {
        const HBITMAP hbm = CreateBitmap(space.hps, cx, cy, bits);
        ASSERT_NE(hbm, 0u) << cx << "x" << cy << "x" << bits;
        const auto bitmap = platform::host::ReadBitmap(hbm);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, cx);
        EXPECT_EQ(bitmap->height, cy);
        EXPECT_EQ(bitmap->pels, std::vector<uint32_t>(static_cast<size_t>(cx * cy), 0u));
        EXPECT_TRUE(GpiDeleteBitmap(hbm));
    }
}

// Each header in the list has one wrong field and is otherwise good: a header size of 16 in place
// of 12, 2 planes in place of 1, and 7 bits per pel. When adding a case, keep to a single fault,
// or the test no longer shows which field was refused.
TEST_F(BitmapTest, MalformedHeadersAreInvalidParameters) {
    const MemorySpace space = OpenMemory();
    for (BITMAPINFOHEADER header : {BITMAPINFOHEADER{16, 4, 4, 1, 8}, BITMAPINFOHEADER{12, 4, 4, 2, 8},
                                    BITMAPINFOHEADER{12, 4, 4, 1, 7}}) {
        EXPECT_EQ(GpiCreateBitmap(space.hps, &header, 0, nullptr, nullptr), 0u);
        EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_PARAMETER);
    }
    EXPECT_EQ(GpiCreateBitmap(space.hps, nullptr, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_PARAMETER);
    // This header is good, so the unknown option 0x100 is the sole fault, and it has an error code
    // of its own, apart from the one for bad headers.
    BITMAPINFOHEADER header{12, 4, 4, 1, 8};
    EXPECT_EQ(GpiCreateBitmap(space.hps, &header, 0x100, nullptr, nullptr), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_FLAG);
}

// Each line handed over is the info header's cx pels, padded to 4 bytes; a
// line wider than the bitmap is cut at its edge, a narrower one sets only its
// own pels.
TEST_F(BitmapTest, EightBitLinesAreConvertedThroughTheColourTable) {
    const MemorySpace space = OpenMemory();
    PaletteBlock palette;
    palette.colours[1] = {0x10, 0x20, 0x30};
    palette.colours[2] = {0xA0, 0xB0, 0xC0};

    // The bitmap is 13 pels wide, so 18 tests the cut at its edge and 5 tests a line that ends
    // before it.
    for (const USHORT infoWidth : {USHORT{18}, USHORT{5}}) {
        const HBITMAP hbm = CreateBitmap(space.hps, 13, 3, 8);
        ASSERT_EQ(GpiSetBitmap(space.hps, hbm), 0u);
        palette.header.cx = infoWidth;
        // Rounds the line up to a multiple of 4 bytes: 18 becomes 20 and 5 becomes 8.
        const size_t stride = (infoWidth + 3u) & ~3u;
        // The buffer starts as all 2 and just the pels of the first line are then set to 1, so the
        // padding of that line keeps the value 2. If padding were taken for pels, or the second
        // line read from the wrong offset, the wrong colour would show up in the checks below.
        std::vector<BYTE> lines(stride * 2, 2);
        std::fill_n(lines.begin(), infoWidth, BYTE{1});  // scan line 1 in index 1, line 2 in index 2

        EXPECT_EQ(GpiSetBitmapBits(space.hps, 1, 2, lines.data(), palette.Info()), 2);
        const int converted = std::min<int>(infoWidth, 13);
        for (int x = 0; x < 13; ++x) {
            EXPECT_EQ(PelAt(hbm, x, 0), 0u);
            // Table entries are in the order blue, green, red, while a pel reads as red, green,
            // blue from the high byte down. Entry {0x10, 0x20, 0x30} is therefore expected as
            // 0x302010. For the width 5, pels 5 to 12 must stay 0.
            EXPECT_EQ(PelAt(hbm, x, 1), x < converted ? 0x302010u : 0u) << infoWidth << " at " << x;
            EXPECT_EQ(PelAt(hbm, x, 2), x < converted ? 0xC0B0A0u : 0u) << infoWidth << " at " << x;
        }
        // The bitmap has to be deselected first, since a selected one is refused by
        // GpiDeleteBitmap.
        GpiSetBitmap(space.hps, 0);
        GpiDeleteBitmap(hbm);
    }
}

TEST_F(BitmapTest, LinesOutsideTheBitmapAreRejectedAndCountsClippedAtTheTop) {
    const MemorySpace space = OpenMemory();
    GpiSetBitmap(space.hps, CreateBitmap(space.hps, 8, 3, 8));
    PaletteBlock palette;
    palette.header.cx = 8;
    palette.colours[0] = {1, 2, 3};
    // Five lines of data, enough for the largest ordinary count below. The count INT32_MAX reaches
    // far past this buffer, so it must be clipped to the bitmap's 3 lines before any data is read.
    std::vector<BYTE> lines(8 * 5, 0);

    struct Case {
        LONG first;
        LONG count;
        LONG result;
        ERRORID error;
    };
    for (const Case c : {Case{-1, 1, GPI_ALTERROR, PMERR_INVALID_SCANLINE},
                         Case{3, 1, GPI_ALTERROR, PMERR_INVALID_SCANLINE},
                         Case{INT32_MIN, 1, GPI_ALTERROR, PMERR_INVALID_SCANLINE},
                         Case{0, -1, GPI_ALTERROR, PMERR_INVALID_PARAMETER}, Case{1, 0, 0, PMERR_OK},
                         Case{2, 5, 1, PMERR_OK}, Case{0, INT32_MAX, 3, PMERR_OK}}) {
        EXPECT_EQ(GpiSetBitmapBits(space.hps, c.first, c.count, lines.data(), palette.Info()), c.result)
            << c.first << "+" << c.count;
        EXPECT_EQ(WinGetLastError(hab), c.error) << c.first << "+" << c.count;
    }
}

TEST_F(BitmapTest, LineTransfersNeedASelectedBitmapAndAKnownFormat) {
    const MemorySpace space = OpenMemory();
    PaletteBlock palette;
    palette.header.cx = 8;
    std::vector<BYTE> line(8 * 3, 0);
    // Nothing has been selected into the space yet; the info and the line are otherwise usable, so
    // the missing bitmap is what gets reported.
    EXPECT_EQ(GpiSetBitmapBits(space.hps, 0, 1, line.data(), palette.Info()), GPI_ALTERROR);
    EXPECT_EQ(WinGetLastError(hab), PMERR_NO_BITMAP_SELECTED);

    GpiSetBitmap(space.hps, CreateBitmap(space.hps, 8, 2));
    palette.header.cBitCount = 4;
    EXPECT_EQ(GpiSetBitmapBits(space.hps, 0, 1, line.data(), palette.Info()), GPI_ALTERROR);
    EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_PARAMETER);
    // The bit count goes back to 8 so that the null pointers in the next two calls are the only
    // fault in each.
    palette.header.cBitCount = 8;
    EXPECT_EQ(GpiSetBitmapBits(space.hps, 0, 1, nullptr, palette.Info()), GPI_ALTERROR);
    EXPECT_EQ(GpiSetBitmapBits(space.hps, 0, 1, line.data(), nullptr), GPI_ALTERROR);
    // 8-bit lines cannot be read back: no bitmap has a colour table.
    EXPECT_EQ(GpiQueryBitmapBits(space.hps, 0, 1, line.data(), palette.Info()), GPI_ALTERROR);
}

TEST_F(BitmapTest, TwentyFourBitLinesRoundTrip) {
    const MemorySpace space = OpenMemory();
    const HBITMAP hbm = CreateBitmap(space.hps, 3, 2);
    GpiSetBitmap(space.hps, hbm);
    BITMAPINFO info{12, 3, 2, 1, 24, {}};
    // Two lines of three pels, blue-green-red, each padded from 9 to 12 bytes.
    const std::vector<BYTE> lines{1,    2,    3,    4, 5, 6, 7,    8,    9,    0, 0, 0,
                                  0x10, 0x20, 0x30, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    // The API takes a non-const pointer although this call reads from the buffer, hence the cast.
    // The first pel's bytes 1, 2, 3 are blue, green, red and so show as 0x030201; the three
    // padding bytes after pel 9, 8, 7 order must not shift the second line.
    EXPECT_EQ(GpiSetBitmapBits(space.hps, 0, 2, const_cast<PBYTE>(lines.data()), &info), 2);
    EXPECT_EQ(platform::host::ReadBitmap(hbm)->pels,
              (std::vector<uint32_t>{0x030201, 0x060504, 0x090807, 0x302010, 0x000000, 0xFFFFFF}));

    // The buffer starts as zeros and the padding in the source lines is zero too, so the whole
    // buffers can be compared, padding included, whether the query writes the padding or leaves it
    // alone.
    std::vector<BYTE> back(lines.size(), 0);
    EXPECT_EQ(GpiQueryBitmapBits(space.hps, 0, 2, back.data(), &info), 2);
    EXPECT_EQ(back, lines);
}

TEST_F(BitmapTest, InitialDataIsStoredLikeSetLines) {
    const MemorySpace space = OpenMemory();
    PaletteBlock palette;
    palette.header.cx = 2;
    palette.colours[9] = {0x03, 0x02, 0x01};
    // Two lines of 2 pels, each padded to 4 bytes: index 9 is at (0, 0) and again at (1, 1). With
    // entry 9 as blue 3, green 2, red 1, these two pels show as 0x010203 and the other two as 0.
    const std::vector<BYTE> lines{9, 0, 0, 0, 0, 9, 0, 0};
    // The bitmap itself is 24-bit while the initial data is described by the 8-bit palette info,
    // so creation has to convert the indices through the table.
    BITMAPINFOHEADER header{12, 2, 2, 1, 24};
    const HBITMAP hbm =
        GpiCreateBitmap(space.hps, &header, CBM_INIT, const_cast<PBYTE>(lines.data()), palette.Info());
    ASSERT_NE(hbm, 0u);
    EXPECT_EQ(platform::host::ReadBitmap(hbm)->pels, (std::vector<uint32_t>{0x010203, 0, 0, 0x010203}));
    // CBM_INIT promises initial data, so a null data pointer with it is refused rather than
    // treated as an empty bitmap.
    EXPECT_EQ(GpiCreateBitmap(space.hps, &header, CBM_INIT, nullptr, palette.Info()), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_PARAMETER);
}

TEST_F(BitmapTest, SelectionFollowsTheOneSpaceAtATimeRule) {
    const MemorySpace first = OpenMemory();
    const MemorySpace second = OpenMemory();
    const HBITMAP a = CreateBitmap(first.hps, 4, 4);
    const HBITMAP b = CreateBitmap(first.hps, 4, 4);

    // GpiSetBitmap returns the bitmap that was selected before. A result of 0 is therefore a
    // success with nothing replaced, and failure is told apart by HBM_ERROR.
    EXPECT_EQ(GpiSetBitmap(first.hps, a), 0u);
    EXPECT_EQ(GpiSetBitmap(first.hps, a), a);  // already there
    EXPECT_EQ(GpiSetBitmap(second.hps, a), HBM_ERROR);
    EXPECT_EQ(WinGetLastError(hab), PMERR_BITMAP_IN_USE);
    // The refused call must change neither space: the first keeps its bitmap and the second still
    // has none.
    EXPECT_EQ(platform::host::SelectedBitmap(first.hps), a);
    EXPECT_EQ(platform::host::SelectedBitmap(second.hps), 0u);

    EXPECT_EQ(GpiSetBitmap(first.hps, b), a);  // replacing frees a
    // This works because the line before put b in place of a, which left a free for another space.
    EXPECT_EQ(GpiSetBitmap(second.hps, a), 0u);
    EXPECT_EQ(GpiSetBitmap(first.hps, 0), b);
    EXPECT_EQ(GpiSetBitmap(first.hps, 0), 0u);
    EXPECT_EQ(platform::host::SelectedBitmap(first.hps), 0u);
}

TEST_F(BitmapTest, ASelectedBitmapIsDeletedOnlyOnceDeselected) {
    const MemorySpace space = OpenMemory();
    const HBITMAP hbm = CreateBitmap(space.hps, 4, 4);
    GpiSetBitmap(space.hps, hbm);

    EXPECT_FALSE(GpiDeleteBitmap(hbm));
    EXPECT_EQ(WinGetLastError(hab), PMERR_BITMAP_IN_USE);
    // The refused deletion must leave the bitmap both alive and selected, so deselecting it still
    // returns its handle.
    EXPECT_EQ(GpiSetBitmap(space.hps, 0), hbm);
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
    // A second deletion of the same handle fails, and the count below confirms that the object
    // went away with the first.
    EXPECT_FALSE(GpiDeleteBitmap(hbm));
    EXPECT_EQ(platform::host::QueryGraphicsCounts().bitmaps, 0u);
}

TEST_F(BitmapTest, DestroyingASpaceDeselectsItsBitmap) {
    const MemorySpace space = OpenMemory();
    const HBITMAP hbm = CreateBitmap(space.hps, 4, 4);
    GpiSetBitmap(space.hps, hbm);
    EXPECT_TRUE(GpiDestroyPS(space.hps));

    const MemorySpace other = OpenMemory();
    // The result 0 is the proof that the destroyed space let go of the bitmap; were it still held,
    // this would be HBM_ERROR as in the one-space rule test.
    EXPECT_EQ(GpiSetBitmap(other.hps, hbm), 0u);
    EXPECT_EQ(GpiSetBitmap(other.hps, 0), hbm);
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
    // Destroying the presentation space leaves its device context open, so it is closed
    // separately.
    EXPECT_TRUE(DevCloseDC(space.hdc));
}

// Handles of destroyed objects, of another kind of object, and 0 all fail
// cleanly, even once a new object has taken the destroyed one's slot.
TEST_F(BitmapTest, StaleForeignAndZeroHandlesFailCleanly) {
    MemorySpace old = OpenMemory();
    const HBITMAP oldBitmap = CreateBitmap(old.hps, 4, 4);
    // The old objects are destroyed before the live ones are made, so that the live ones can take
    // over freed slots. The order matters: made earlier, they could not reuse them.
    ASSERT_TRUE(GpiDeleteBitmap(oldBitmap));
    ASSERT_TRUE(GpiDestroyPS(old.hps));
    ASSERT_TRUE(DevCloseDC(old.hdc));
    const MemorySpace live = OpenMemory();
    const HBITMAP liveBitmap = CreateFilled(live, 4, 4, 0x445566);
    WinGetLastError(hab);

    PaletteBlock palette;
    palette.header.cx = 4;
    BYTE line[4] = {};
    RECTL rect{0, 0, 4, 4};
    POINTL points[3] = {{0, 0}, {4, 4}, {0, 0}};
    LONG caps[1];
    SIZEL sizl{0, 0};
    // The list feeds every call with handles of the wrong kind as well as dead ones: a former
    // space goes to DevCloseDC and a former bitmap to GpiErase, for example.
    for (const ULONG bad : {old.hps, old.hdc, oldBitmap, 0u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(GpiErase(bad));
        EXPECT_FALSE(WinFillRect(bad, &rect, 0));
        EXPECT_EQ(GpiSetBitmapBits(bad, 0, 1, line, palette.Info()), GPI_ALTERROR);
        EXPECT_EQ(GpiQueryColorIndex(bad, 0, 0x123456), GPI_ALTERROR);
        EXPECT_EQ(GpiSetBitmap(bad, liveBitmap), HBM_ERROR);
        EXPECT_EQ(GpiCreateBitmap(bad, nullptr, 0, nullptr, nullptr), 0u);
        EXPECT_FALSE(GpiDestroyPS(bad));
        EXPECT_FALSE(GpiDeleteBitmap(bad));
        EXPECT_FALSE(DevCloseDC(bad));
        EXPECT_FALSE(DevQueryCaps(bad, CAPS_COLORS, 1, caps));
        EXPECT_EQ(GpiCreatePS(hab, bad, &sizl, PU_PELS | GPIA_ASSOC), 0u);
        EXPECT_EQ(GpiBitBlt(bad, live.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
        EXPECT_EQ(GpiBitBlt(live.hps, bad, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
        // A bitmap handle of 0 is a valid request to deselect, which would succeed and break the
        // check below. In that turn the live space's handle is passed instead, a live object of
        // the wrong kind.
        EXPECT_EQ(GpiSetBitmap(live.hps, bad == 0 ? live.hps : bad), HBM_ERROR);
    }
    // The live objects are untouched.
    EXPECT_EQ(platform::host::SelectedBitmap(live.hps), liveBitmap);
    // A fill or erase that took a dead handle for the live object in the same slot would have
    // changed this pel, and a wrong deletion would lower one of the counts below.
    EXPECT_EQ(PelAt(liveBitmap, 3, 3), 0x445566u);
    const auto counts = platform::host::QueryGraphicsCounts();
    EXPECT_EQ(counts.deviceContexts, 1u);
    EXPECT_EQ(counts.presentationSpaces, 1u);
    EXPECT_EQ(counts.bitmaps, 1u);
}

// The program's own sequence for one file: drawing objects, master bitmap,
// one band stored line by line and copied onto the master at the image's
// place (screen 320 x 200, image at left 10, top 20, band 104 x 50), then the
// release in the program's order, leaving nothing behind.
TEST_F(BitmapTest, BandLandsOnTheMasterAtTheImagesPlaceAndEverythingIsReleased) {
    const MemorySpace window = OpenMemory();
    const MemorySpace master = OpenMemory(window.hdc);
    const MemorySpace band = OpenMemory(window.hdc);
    const HBITMAP hMaster = CreateFilled(master, 320, 200, 0x0000FF);
    BITMAPINFOHEADER bandHeader{12, 104, 50, 1, 8};
    const HBITMAP hBand = GpiCreateBitmap(band.hps, &bandHeader, 0, nullptr, nullptr);
    GpiSetBitmap(band.hps, hBand);

    PaletteBlock palette;
    palette.header = bandHeader;
    palette.colours[5] = {0x00, 0xFF, 0x00};
    std::vector<BYTE> line(104);
    for (LONG y = 49; y >= 0; --y) {
        for (size_t x = 0; x < line.size(); ++x) line[x] = static_cast<BYTE>(x == 0 && y == 49 ? 5 : 0);
        ASSERT_EQ(GpiSetBitmapBits(band.hps, y, 1, line.data(), palette.Info()), 1);
    }
    // The target rectangle counts from the bottom and excludes its upper corner. Left 10 and width
    // 104 give x from 10 to 114; top 20 and height 50 on a 200-line master give y from 200 - 20 -
    // 50 = 130 to 180. The marked pel (0, 49) thus lands at (10, 179).
    POINTL points[3] = {{10, 130}, {114, 180}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(master.hps, band.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);

    EXPECT_EQ(PelAt(hMaster, 10, 179), 0x00FF00u);  // the image's top-left pel
    EXPECT_EQ(PelAt(hMaster, 11, 179), 0u);
    EXPECT_EQ(PelAt(hMaster, 113, 130), 0u);
    // The next four checks look one pel outside the left, top, right and bottom edges, where the
    // master's own colour must survive.
    EXPECT_EQ(PelAt(hMaster, 9, 179), 0x0000FFu);
    EXPECT_EQ(PelAt(hMaster, 10, 180), 0x0000FFu);
    EXPECT_EQ(PelAt(hMaster, 114, 130), 0x0000FFu);
    EXPECT_EQ(PelAt(hMaster, 10, 129), 0x0000FFu);

    // A band reaching past the master's right and bottom edges is cut there.
    POINTL past[3] = {{300, -10}, {404, 40}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(master.hps, band.hps, 3, past, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(PelAt(hMaster, 300, 39), 0x00FF00u);
    EXPECT_EQ(PelAt(hMaster, 319, 0), 0u);
    EXPECT_EQ(PelAt(hMaster, 319, 40), 0x0000FFu);

    // The order of release is part of the test: a bitmap is deselected before it is deleted, and a
    // space is destroyed before its device context is closed. The window's pair goes last, as the
    // other two were opened from its context.
    GpiSetBitmap(band.hps, 0);
    EXPECT_TRUE(GpiDeleteBitmap(hBand));
    GpiSetBitmap(master.hps, 0);
    EXPECT_TRUE(GpiDeleteBitmap(hMaster));
    EXPECT_TRUE(GpiDestroyPS(master.hps));
    EXPECT_TRUE(DevCloseDC(master.hdc));
    EXPECT_TRUE(GpiDestroyPS(band.hps));
    EXPECT_TRUE(DevCloseDC(band.hdc));
    EXPECT_TRUE(GpiDestroyPS(window.hps));
    EXPECT_TRUE(DevCloseDC(window.hdc));
    const auto counts = platform::host::QueryGraphicsCounts();
    EXPECT_EQ(counts.deviceContexts + counts.presentationSpaces + counts.bitmaps, 0u);
}

// An 8-bit bitmap keeps its indices and the colour table they came with;
// every way of reading it (the host view, 24-bit lines, a blit onto a 32-bit
// bitmap, drawing into it) shows them through that table. A pel that no line
// reached is index 0, in that entry's colour.
TEST_F(BitmapTest, EightBitBitmapsShowTheirIndicesThroughTheirTable) {
    const MemorySpace band = OpenMemory();
    const MemorySpace master = OpenMemory();
    PaletteBlock palette;
    palette.header = {12, 8, 3, 1, 8};
    for (int i = 0; i < 8; ++i) palette.colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(16 * i), 0x80};
    const HBITMAP hBand = CreateBitmap(band.hps, 8, 3, 8);
    ASSERT_EQ(GpiSetBitmap(band.hps, hBand), 0u);
    EXPECT_EQ(PelAt(hBand, 0, 0), 0u) << "before any table, index 0 is black";
    const std::vector<BYTE> lines = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
    ASSERT_EQ(GpiSetBitmapBits(band.hps, 1, 2, const_cast<BYTE*>(lines.data()), palette.Info()), 2);
    auto colour = [&](int i) { return 0x800000u | uint32_t(16 * i) << 8 | uint32_t(i); };

    std::vector<uint32_t> expected;
    for (int x = 0; x < 8; ++x) expected.push_back(colour(0));  // line 0: never stored
    for (BYTE index : lines) expected.push_back(colour(index));
    EXPECT_EQ(platform::host::ReadBitmap(hBand)->pels, expected);
    ExpectLineReadersShow(hBand, expected, true, "band");

    const HBITMAP hMaster = CreateFilled(master, 10, 4, 0xFFFFFF);
    POINTL points[3] = {{1, 1}, {9, 4}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(master.hps, band.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(PelAt(hMaster, x + 1, y + 1), expected[size_t(y * 8 + x)]) << x << "," << y;
    EXPECT_EQ(PelAt(hMaster, 0, 1), 0xFFFFFFu);
    EXPECT_EQ(PelAt(hMaster, 9, 3), 0xFFFFFFu);

    PaletteBlock query;
    query.header = {12, 8, 3, 1, 24};
    std::vector<BYTE> bgr(8 * 3 * 3);
    ASSERT_EQ(GpiQueryBitmapBits(band.hps, 0, 3, bgr.data(), query.Info()), 3);
    EXPECT_EQ((std::vector<BYTE>(bgr.begin() + 24 + 9, bgr.begin() + 24 + 12)), (std::vector<BYTE>{3, 48, 0x80}));

    // Drawing into it keeps what it showed around the drawn part.
    RECTL part{2, 0, 4, 3};
    EXPECT_TRUE(WinFillRect(band.hps, &part, 0x123456));
    expected[2] = expected[3] = expected[10] = expected[11] = expected[18] = expected[19] = 0x123456;
    EXPECT_EQ(platform::host::ReadBitmap(hBand)->pels, expected);
}

// Lines that come with another colour table than the earlier ones keep their
// own colours, and the earlier lines theirs.
TEST_F(BitmapTest, EightBitLinesKeepTheColoursOfTheTableTheyCameWith) {
    const MemorySpace band = OpenMemory();
    const HBITMAP hBand = CreateBitmap(band.hps, 4, 2, 8);
    ASSERT_EQ(GpiSetBitmap(band.hps, hBand), 0u);
    PaletteBlock first, second;
    first.header = second.header = {12, 4, 1, 1, 8};
    first.colours[1] = {0x11, 0x11, 0x11};
    second.colours[1] = {0x22, 0x22, 0x22};
    std::vector<BYTE> line = {1, 1, 0, 1};
    ASSERT_EQ(GpiSetBitmapBits(band.hps, 0, 1, line.data(), first.Info()), 1);
    ASSERT_EQ(GpiSetBitmapBits(band.hps, 1, 1, line.data(), second.Info()), 1);
    EXPECT_EQ(platform::host::ReadBitmap(hBand)->pels,
              (std::vector<uint32_t>{0x111111, 0x111111, 0, 0x111111, 0x222222, 0x222222, 0, 0x222222}));
}

// A fill of a whole bitmap may wait for the bitmap's first use; whatever
// comes next (a read, a copy onto part of it, a copy within it, a copy of it
// onto another bitmap, a partial fill) sees the filled pels.
TEST_F(BitmapTest, AFillOfTheWholeBitmapIsSeenByEveryLaterUse) {
    const MemorySpace master = OpenMemory();
    const MemorySpace other = OpenMemory();
    const MemorySpace band = OpenMemory();
    const HBITMAP hBand = CreateFilled(band, 2, 2, 0x00FF00);
    // A case pairs an action with the picture expected after it. The actions capture the spaces by
    // reference and reach the master through its space, so each relies on that turn's master being
    // selected there.
    struct Case {
        const char* name;
        std::function<void(HBITMAP)> use;
        std::function<uint32_t(int, int)> pel;  // what (x, y) of the 6 x 5 master shows after it
    };
    const Case cases[] = {
        {"read", [](HBITMAP) {}, [](int, int) { return 0xFF0000u; }},
        {"band copied onto part",
         [&](HBITMAP) {
             POINTL points[3] = {{3, 2}, {5, 4}, {0, 0}};
             EXPECT_EQ(GpiBitBlt(master.hps, band.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
         },
         [](int x, int y) { return x >= 3 && x < 5 && y >= 2 && y < 4 ? 0x00FF00u : 0xFF0000u; }},
        {"copied within itself",
         [&](HBITMAP) {
             // Source and target are the same bitmap and overlap, while its fill may still be
             // waiting. All pels are red, so the result does not depend on the order in which they
             // are copied.
             POINTL points[3] = {{2, 2}, {6, 5}, {0, 0}};
             EXPECT_EQ(GpiBitBlt(master.hps, master.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
         },
         [](int, int) { return 0xFF0000u; }},
        {"partly filled again",
         [&](HBITMAP) {
             RECTL part{0, 0, 1, 5};
             EXPECT_TRUE(WinFillRect(master.hps, &part, 0x0000FF));
         },
         [](int x, int) { return x == 0 ? 0x0000FFu : 0xFF0000u; }},
    };
    // Each turn makes a new master, so that the action is the first use after a whole fill.
    // Reading it before c.use would defeat the test.
    for (const Case& c : cases) {
        const HBITMAP hMaster = CreateFilled(master, 6, 5, 0xFF0000);
        c.use(hMaster);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(PelAt(hMaster, x, y), c.pel(x, y)) << c.name << " " << x << "," << y;
        // Copied onto another bitmap, it shows the same.
        const HBITMAP hOther = CreateFilled(other, 6, 5, 0);
        POINTL points[3] = {{0, 0}, {6, 5}, {0, 0}};
        EXPECT_EQ(GpiBitBlt(other.hps, master.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
        EXPECT_EQ(platform::host::ReadBitmap(hOther)->pels, platform::host::ReadBitmap(hMaster)->pels) << c.name;
        // Both bitmaps are deselected before deletion, which would be refused otherwise. The band
        // stays selected for all cases and is released after the loop.
        GpiSetBitmap(master.hps, 0);
        GpiSetBitmap(other.hps, 0);
        GpiDeleteBitmap(hMaster);
        GpiDeleteBitmap(hOther);
    }
    GpiSetBitmap(band.hps, 0);
    GpiDeleteBitmap(hBand);
}

// The first copy of an 8-bit band onto a bitmap that holds only a fill may
// wait too, sharing the band's indices: whatever comes next (a read, a read
// line by line, a change to the band or its deletion, a second copy, a fill
// of part of it, a copy of it onto another bitmap) sees the copied pels.
TEST_F(BitmapTest, ACopyOfAnEightBitBandOntoAFillIsSeenByEveryLaterUse) {
    const MemorySpace master = OpenMemory();
    const MemorySpace band = OpenMemory();
    const MemorySpace other = OpenMemory();
    PaletteBlock palette;
    palette.header = {12, 4, 2, 1, 8};
    palette.colours[1] = {0x10, 0x20, 0x30};
    palette.colours[2] = {0x40, 0x50, 0x60};
    const uint32_t red = 0xFF0000, one = 0x302010, two = 0x605040;
    struct Case {
        const char* name;
        std::function<void(HBITMAP hBand)> after;
        std::vector<uint32_t> expected;  // the 6 x 3 master, line 0 first
    };
    // The band's 4 x 2 pels land at (3, 1) and past the right edge, so its
    // last column is cut: line 1 of the band is 1 2 1 2, line 0 is 2 1 2 1.
    const std::vector<uint32_t> copied = {red, red, red, red, red, red,    //
                                          red, red, red, two, one, two,    //
                                          red, red, red, one, two, one};
    std::vector<uint32_t> partlyFilled = copied;
    for (size_t y = 0; y < 3; ++y) partlyFilled[y * 6 + 4] = 0x0000FF;
    std::vector<uint32_t> twice = copied;
    twice[0] = two, twice[1] = one, twice[2] = two, twice[6] = one, twice[7] = two, twice[8] = one;
    const Case cases[] = {
        {"read", [](HBITMAP) {}, copied},
        {"band changed and deleted",
         [&](HBITMAP hBand) {
             std::vector<BYTE> zeros(4, 0);
             ASSERT_EQ(GpiSetBitmapBits(band.hps, 0, 1, zeros.data(), palette.Info()), 1);
             GpiSetBitmap(band.hps, 0);
             GpiDeleteBitmap(hBand);
         },
         copied},
        {"copied again onto its lower-left",
         [&](HBITMAP) {
             POINTL points[3] = {{0, 0}, {3, 2}, {0, 0}};
             EXPECT_EQ(GpiBitBlt(master.hps, band.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
         },
         twice},
        {"partly filled",
         [&](HBITMAP) {
             RECTL column{4, 0, 5, 3};
             EXPECT_TRUE(WinFillRect(master.hps, &column, 0x0000FF));
         },
         partlyFilled},
    };
    for (const Case& c : cases) {
        const HBITMAP hMaster = CreateFilled(master, 6, 3, red);
        const HBITMAP hBand = CreateBitmap(band.hps, 4, 2, 8);
        ASSERT_EQ(GpiSetBitmap(band.hps, hBand), 0u);
        std::vector<BYTE> lines = {2, 1, 2, 1, 1, 2, 1, 2};
        ASSERT_EQ(GpiSetBitmapBits(band.hps, 0, 2, lines.data(), palette.Info()), 2);
        POINTL points[3] = {{3, 1}, {7, 3}, {0, 0}};
        EXPECT_EQ(GpiBitBlt(master.hps, band.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
        c.after(hBand);

        EXPECT_EQ(platform::host::ReadBitmap(hMaster)->pels, c.expected) << c.name;
        std::vector<uint32_t> byLines;
        EXPECT_TRUE(platform::host::ReadBitmapLines(
            hMaster, [&](int width, int height, const platform::host::LineReader& read) {
                std::vector<uint32_t> line(static_cast<size_t>(width));
                for (int y = 0; y < height; ++y) {
                    read(y, line.data());
                    byLines.insert(byLines.end(), line.begin(), line.end());
                }
            }));
        EXPECT_EQ(byLines, c.expected) << c.name;
        // Only the copy onto the fill alone keeps indices, and red is none of them.
        ExpectLineReadersShow(hMaster, c.expected, false, c.name);
        const HBITMAP hOther = CreateFilled(other, 6, 3, 0);
        POINTL whole[3] = {{0, 0}, {6, 3}, {0, 0}};
        EXPECT_EQ(GpiBitBlt(other.hps, master.hps, 3, whole, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
        EXPECT_EQ(platform::host::ReadBitmap(hOther)->pels, c.expected) << c.name;
        EXPECT_EQ(platform::host::ReadBitmap(hMaster)->pels, c.expected) << c.name << ", once made";

        GpiSetBitmap(band.hps, 0);
        GpiDeleteBitmap(hBand);
        GpiSetBitmap(master.hps, 0);
        GpiDeleteBitmap(hMaster);
        GpiSetBitmap(other.hps, 0);
        GpiDeleteBitmap(hOther);
    }
}

// An 8-bit bitmap made with a colour table shows its pels, all index 0,
// through that table before any line comes; copied onto a fill of one of the
// table's colours, the picture is still read as indices of that table.
TEST_F(BitmapTest, ABandMadeWithATableShowsEntryZeroAndStaysIndicesOnAFillOfItsColours) {
    const MemorySpace master = OpenMemory();
    const MemorySpace band = OpenMemory();
    PaletteBlock palette;
    palette.header = {12, 4, 2, 1, 8};
    palette.colours[0] = {0x01, 0x02, 0x03};
    palette.colours[1] = {0x10, 0x20, 0x30};
    palette.colours[2] = {0x40, 0x50, 0x60};
    const uint32_t zero = 0x030201, one = 0x302010, two = 0x605040;
    BITMAPINFOHEADER header{12, 4, 2, 1, 8};
    const HBITMAP hBand = GpiCreateBitmap(band.hps, &header, 0, nullptr, palette.Info());
    ASSERT_NE(hBand, 0u);
    ASSERT_EQ(GpiSetBitmap(band.hps, hBand), 0u);
    ExpectLineReadersShow(hBand, std::vector<uint32_t>(8, zero), true, "no line yet");

    std::vector<BYTE> line = {1, 2, 1, 2};
    ASSERT_EQ(GpiSetBitmapBits(band.hps, 1, 1, line.data(), palette.Info()), 1);
    ExpectLineReadersShow(hBand, {zero, zero, zero, zero, one, two, one, two}, true, "one line");

    const HBITMAP hMaster = CreateFilled(master, 6, 3, two);
    ExpectLineReadersShow(hMaster, std::vector<uint32_t>(18, two), true, "the fill alone");
    POINTL points[3] = {{1, 1}, {5, 3}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(master.hps, band.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    const std::vector<uint32_t> copied = {two, two, two, two, two, two,    //
                                          two, zero, zero, zero, zero, two, //
                                          two, one, two, one, two, two};
    ExpectLineReadersShow(hMaster, copied, true, "the band on the fill");
    EXPECT_EQ(platform::host::ReadBitmap(hMaster)->pels, copied);

    GpiSetBitmap(band.hps, 0);
    GpiDeleteBitmap(hBand);
    GpiSetBitmap(master.hps, 0);
    GpiDeleteBitmap(hMaster);
}

TEST_F(BitmapTest, BlitRefusesWhatItCannotDo) {
    const MemorySpace target = OpenMemory();
    const MemorySpace source = OpenMemory();
    CreateFilled(target, 4, 4, 0);
    // Four points are given although a plain copy uses three, so that the count of 4 below never
    // points past the array.
    POINTL points[4] = {{0, 0}, {4, 4}, {0, 0}, {4, 4}};

    struct Case {
        LONG count;
        LONG rop;
        ULONG options;
        ERRORID error;
    };
    // The source has no bitmap selected during the whole loop, yet only the first case reports
    // that. The others expect the error for their bad count, raster operation or option, so the
    // arguments have to be checked before the bitmaps.
    for (const Case c : {Case{3, ROP_SRCCOPY, BBO_IGNORE, PMERR_NO_BITMAP_SELECTED},
                         Case{4, ROP_SRCCOPY, BBO_IGNORE, PMERR_INVALID_PARAMETER},
                         Case{2, ROP_SRCCOPY, BBO_IGNORE, PMERR_INVALID_PARAMETER},
                         Case{3, 0x0066, BBO_IGNORE, PMERR_INVALID_PARAMETER},
                         Case{3, ROP_SRCCOPY, 7, PMERR_INVALID_FLAG}}) {
        EXPECT_EQ(GpiBitBlt(target.hps, source.hps, c.count, points, c.rop, c.options), GPI_ERROR);
        EXPECT_EQ(WinGetLastError(hab), c.error);
    }
    // With a bitmap now selected in the source, the null point array is the one remaining reason
    // for the next call to fail.
    CreateFilled(source, 2, 2, 0x777777);
    EXPECT_EQ(GpiBitBlt(target.hps, source.hps, 3, nullptr, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
    // Nothing to copy is still a valid call.
    POINTL empty[3] = {{2, 2}, {2, 2}, {0, 0}};
    // The target rectangle from (2, 2) to (2, 2) holds no pels. The call also passes BBO_OR, which
    // shows that it is an accepted option, unlike the 7 refused above.
    EXPECT_EQ(GpiBitBlt(target.hps, source.hps, 3, empty, ROP_SRCCOPY, BBO_OR), GPI_OK);
}

}  // namespace
}  // namespace kelvo::test
