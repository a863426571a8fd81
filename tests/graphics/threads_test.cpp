// The decoder thread stores lines and copies bands on its own presentation
// spaces while the window thread paints from another; the tables and each
// bitmap's pels are shared between them and must show no race. A decoder
// that only draws is suspended at its next graphics call.
#include <atomic>
#include <thread>
#include <vector>

#include "fixture.h"
#include "platform/host/kernel.h"
#include "platform/kernel.h"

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

// Sets one line of the bitmap selected in `hps` again and again, as the
// decoder sets the lines of an image, and counts the lines set.
struct LineSetter {
    HPS hps = 0;
    std::atomic<long> lines{0};
};

void KeepSettingALine(void* argument) {
    auto* setter = static_cast<LineSetter*>(argument);
    PaletteBlock palette;
    palette.header = {12, 16, 1, 1, 8};
    palette.colours[1] = {0x30, 0x20, 0x10};
    std::vector<BYTE> line(16, BYTE{1});
    for (;;) {
        GpiSetBitmapBits(setter->hps, 0, 1, line.data(), palette.Info());
        setter->lines.fetch_add(1);
    }
}

TEST_F(GraphicsThreads, ADecoderThatOnlyDrawsStopsAtItsNextGraphicsCall) {
    const MemorySpace band = OpenMemory();
    const HBITMAP hbm = CreateFilled(band, 16, 1, 0);
    LineSetter setter;
    setter.hps = band.hps;
    alignas(16) static unsigned char stack[10240];
    const int tid = _beginthread(KeepSettingALine, stack, sizeof stack, &setter);
    ASSERT_GT(tid, 0);
    while (setter.lines.load() == 0) std::this_thread::yield();

    ASSERT_EQ(DosSuspendThread(static_cast<TID>(tid)), NO_ERROR);
    EXPECT_EQ(platform::host::QueryThreadStatus(static_cast<TID>(tid)), platform::host::ThreadStatus::stopped);
    const long frozen = setter.lines.load();
    // It holds neither the tables nor the bitmap's pels, and sets no more.
    RECTL all{0, 0, 16, 1};
    EXPECT_TRUE(WinFillRect(band.hps, &all, 0x123456));
    EXPECT_EQ(PelAt(hbm, 5, 0), 0x123456u);
    EXPECT_EQ(setter.lines.load(), frozen);
}

}  // namespace
}  // namespace kelvo::test
