// The decoder thread stores lines and copies bands on its own presentation
// spaces while the window thread paints from another; the tables and each
// bitmap's pels are shared between them and must show no race.
#include <atomic>
#include <thread>
#include <vector>

#include "fixture.h"

namespace kelvo::test {
namespace {

using GraphicsThreads = GraphicsTest;

TEST_F(GraphicsThreads, DecoderAndWindowThreadsDrawSideBySide) {
    auto target = std::make_shared<FakeTarget>(64, 64, Rect{0, 0, 64, 64}, 0);
    const HDC windowDc = platform::graphics::OpenWindowDC(hab, target);
    const HPS windowPs = GpiCreatePS(hab, windowDc, nullptr, PU_PELS | GPIA_ASSOC);
    const MemorySpace picture = OpenMemory(windowDc);
    CreateFilled(picture, 32, 32, 0x123456);
    const MemorySpace master = OpenMemory(windowDc);
    const MemorySpace band = OpenMemory(windowDc);
    const HBITMAP hMaster = CreateFilled(master, 48, 48, 0);

    constexpr int kImages = 200;
    std::atomic<bool> decoding{true};
    std::thread decoder([&] {
        PaletteBlock palette;
        // The band is 16 x 8 at 8 bits per pel, so a 16-byte line needs no padding.
        palette.header = {12, 16, 8, 1, 8};
        std::vector<BYTE> line(16);
        for (int image = 0; image < kImages; ++image) {
            BITMAPINFOHEADER header = palette.header;
            const HBITMAP hBand = GpiCreateBitmap(band.hps, &header, 0, nullptr, nullptr);
            GpiSetBitmap(band.hps, hBand);
            // Every index in the line is 1, so this entry colours the whole band. Its first byte
            // is blue, which makes the pel equal to the image number.
            palette.colours[1] = {static_cast<BYTE>(image), 0, 0};
            std::fill(line.begin(), line.end(), BYTE{1});
            for (LONG y = 7; y >= 0; --y) GpiSetBitmapBits(band.hps, y, 1, line.data(), palette.Info());
            // The largest corner is 31 + 16 = 47 by 39 + 8 = 47, so each band fits inside the 48 x
            // 48 master.
            POINTL points[3] = {{image % 32, image % 40}, {image % 32 + 16, image % 40 + 8}, {0, 0}};
            GpiBitBlt(master.hps, band.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE);
            // The bitmap is deselected before it is deleted; a band left behind would raise the
            // bitmap count checked at the end.
            GpiSetBitmap(band.hps, 0);
            GpiDeleteBitmap(hBand);
            WinGetLastError(hab);
        }
        decoding = false;
    });

    int paints = 0;
    // The second condition guarantees ten paints even if the decoder finishes first.
    while (decoding || paints < 10) {
        GpiErase(windowPs);
        POINTL points[3] = {{paints % 8, paints % 8}, {paints % 8 + 33, paints % 8 + 33}, {0, 0}};
        EXPECT_EQ(GpiBitBlt(windowPs, picture.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
        ++paints;
    }
    decoder.join();

    // The last image is 199, placed at (199 % 32, 199 % 40) = (7, 39) with colour 0xC7, and no
    // later band covers it.
    EXPECT_EQ(PelAt(hMaster, (kImages - 1) % 32, (kImages - 1) % 40), static_cast<uint32_t>(kImages - 1) & 0xFF);
    EXPECT_EQ(platform::host::QueryGraphicsCounts().bitmaps, 2u);
    POINTL points[3] = {{0, 0}, {48, 48}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(windowPs, master.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    // FakeTarget::Draw takes this same non-recursive mutex, so it is locked only after the last
    // blit.
    std::lock_guard lock(target->mutex);
    EXPECT_EQ(target->surface.At((kImages - 1) % 32, (kImages - 1) % 40), 0x0000C7u);
}

}  // namespace
}  // namespace kelvo::test
