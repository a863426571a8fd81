// Shared set-up of the graphics tests: an anchor block, memory presentation
// spaces, bitmaps, a palette block like the program's, and a fake window
// target that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "common/anchor.h"
#include "graphics/rect.h"
#include "graphics/surface.h"
#include "graphics/window_target.h"
#include "platform/graphics.h"
#include "platform/host/graphics.h"

namespace kelvo::test {

using platform::graphics::Rect;
using platform::graphics::Surface;

// A 12-byte bitmap header followed by 256 colours, as GpiSetBitmapBits reads it.
#pragma pack(push, 1)
struct PaletteBlock {
    BITMAPINFOHEADER header{12, 0, 0, 1, 8};
    RGB colours[256]{};

    PBITMAPINFO Info() { return reinterpret_cast<PBITMAPINFO>(this); }
};
#pragma pack(pop)
static_assert(sizeof(PaletteBlock) == 780);

struct MemorySpace {
    HDC hdc = 0;
    HPS hps = 0;
};

class FakeTarget : public platform::graphics::WindowTarget {
public:
    FakeTarget(int32_t width, int32_t height, Rect windowRect, uint32_t pel)
        : surface(width, height, pel), window(windowRect), visible{windowRect} {}

    bool Draw(const std::function<void(const platform::graphics::DrawingArea&)>& draw) override {
        std::lock_guard lock(mutex);
        if (gone) return false;
        draw({surface, window, visible});
        return true;
    }
    void Damaged(const Rect& rect) override {
        std::lock_guard lock(mutex);
        damaged.push_back(rect);
    }

    std::mutex mutex;
    Surface surface;
    Rect window;
    std::vector<Rect> visible;
    std::vector<Rect> damaged;
    bool gone = false;
};

class GraphicsTest : public ::testing::Test {
protected:
    // Each case gives back what it made, so that the next one's counts start
    // from empty tables.
    ~GraphicsTest() override { platform::host::ReleaseAllGraphics(); }

    MemorySpace OpenMemory(HDC hdcComp = 0) {
        static DEVOPENSTRUC dcdatablk = {nullptr, const_cast<PSZ>("DISPLAY"), nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr};
        SIZEL sizl = {0, 0};
        MemorySpace space;
        space.hdc = DevOpenDC(hab, OD_MEMORY, "*", 8, &dcdatablk, hdcComp);
        space.hps = GpiCreatePS(hab, space.hdc, &sizl, PU_PELS | GPIA_ASSOC);
        EXPECT_NE(space.hdc, 0u);
        EXPECT_NE(space.hps, 0u);
        return space;
    }

    HBITMAP CreateBitmap(HPS hps, int cx, int cy, int bits = 24) {
        BITMAPINFOHEADER header{12, static_cast<USHORT>(cx), static_cast<USHORT>(cy), 1, static_cast<USHORT>(bits)};
        return GpiCreateBitmap(hps, &header, 0, nullptr, nullptr);
    }

    // A bitmap of cx x cy selected into `space`, every pel `pel`.
    HBITMAP CreateFilled(const MemorySpace& space, int cx, int cy, uint32_t pel) {
        const HBITMAP hbm = CreateBitmap(space.hps, cx, cy);
        EXPECT_EQ(GpiSetBitmap(space.hps, hbm), 0u);
        RECTL all{0, 0, cx, cy};
        EXPECT_TRUE(WinFillRect(space.hps, &all, static_cast<LONG>(pel)));
        return hbm;
    }

    static uint32_t PelAt(HBITMAP hbm, int x, int y) {
        const auto bitmap = platform::host::ReadBitmap(hbm);
        return bitmap ? bitmap->pels[static_cast<size_t>(y * bitmap->width + x)] : 0xDEADBEEF;
    }

    HAB hab = platform::CreateAnchor();
};

}  // namespace kelvo::test
