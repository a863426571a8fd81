// Device contexts and presentation spaces: what DevOpenDC accepts, the
// capabilities, the one-PS-per-DC rule, colour lookup, and last errors kept
// per anchor block.
#include <thread>

#include "fixture.h"
#include "graphics/device_caps.h"

namespace kelvo::test {
namespace {

using DeviceTest = GraphicsTest;

TEST_F(DeviceTest, MemoryContextsNeedNoDeviceDataButOnlyTheMemoryType) {
    const MemorySpace screen = OpenMemory();
    // The device type string and the device data may both be missing. This call passes a count of
    // 0 and the next a null type with a count of 8, and both open.
    EXPECT_NE(DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0), 0u);
    EXPECT_NE(DevOpenDC(hab, OD_MEMORY, nullptr, 8, nullptr, screen.hdc), 0u);

    EXPECT_EQ(DevOpenDC(hab, OD_DIRECT, "*", 0, nullptr, 0), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_PARAMETER);
    // A presentation space handle is not a device context handle, so the compatible argument is
    // refused, although 0 and a real memory context are accepted above.
    EXPECT_EQ(DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, screen.hps), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_HANDLE);
    EXPECT_EQ(DevOpenDC(hab + 1, OD_MEMORY, "*", 0, nullptr, 0), 0u);
    // The three are the fixture's own context and the two opened above, so a refused open leaves
    // no entry behind.
    EXPECT_EQ(platform::host::QueryGraphicsCounts().deviceContexts, 3u);
}

TEST_F(DeviceTest, CapabilitiesDescribeATrueColourDisplay) {
    platform::graphics::SetDisplaySize(800, 600);
    const MemorySpace space = OpenMemory();
    // The -1 entries show up in the comparison if a query reports success without writing them.
    LONG caps[6] = {-1, -1, -1, -1, -1, -1};
    ASSERT_TRUE(DevQueryCaps(space.hdc, CAPS_COLORS, 4, &caps[0]));
    ASSERT_TRUE(DevQueryCaps(space.hdc, CAPS_PHYS_COLORS, 2, &caps[4]));
    EXPECT_EQ(std::vector<LONG>(caps, caps + 6), (std::vector<LONG>{16777216, 1, 24, 0, 16777216, 16777215}));

    LONG more[5] = {-1, -1, -1, -1, -1};
    // The range starts one before CAPS_WIDTH, so 800 and 600 land in entries 1 and 2. Unknown
    // capabilities are written as 0 and do not make the call fail.
    ASSERT_TRUE(DevQueryCaps(space.hdc, CAPS_WIDTH - 1, 5, more));  // 34 to 38: the last two are unknown
    EXPECT_EQ(std::vector<LONG>(more, more + 5), (std::vector<LONG>{16777215, 800, 600, 0, 0}));
    // With a count of 0 nothing is written, so a null array is accepted; with a count of 1 it is
    // refused below.
    EXPECT_TRUE(DevQueryCaps(space.hdc, CAPS_COLORS, 0, nullptr));
    EXPECT_FALSE(DevQueryCaps(space.hdc, -1, 1, more));
    EXPECT_FALSE(DevQueryCaps(space.hdc, CAPS_COLORS, 1, nullptr));
}

TEST_F(DeviceTest, AContextHoldsOnePresentationSpaceAndClosesOnlyWithoutIt) {
    const MemorySpace space = OpenMemory();
    SIZEL sizl{0, 0};
    EXPECT_EQ(GpiCreatePS(hab, space.hdc, &sizl, PU_PELS | GPIA_ASSOC), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_DC_IS_ASSOCIATED);
    EXPECT_FALSE(DevCloseDC(space.hdc));
    EXPECT_EQ(WinGetLastError(hab), PMERR_DC_IS_ASSOCIATED);

    // The order matters: destroying the space frees the context for a new one, and the context
    // closes only once that one is destroyed too.
    EXPECT_TRUE(GpiDestroyPS(space.hps));
    const HPS again = GpiCreatePS(hab, space.hdc, nullptr, PU_PELS | GPIA_ASSOC);
    EXPECT_NE(again, 0u);
    EXPECT_TRUE(GpiDestroyPS(again));
    EXPECT_TRUE(DevCloseDC(space.hdc));

    const HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
    // This context is free, so the refusal comes from the missing GPIA_ASSOC alone.
    EXPECT_EQ(GpiCreatePS(hab, hdc, &sizl, PU_PELS), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_FLAG);
    EXPECT_EQ(GpiCreatePS(0, hdc, &sizl, PU_PELS | GPIA_ASSOC), 0u);
}

TEST_F(DeviceTest, AColourIndexStandsForExactlyItsRgb) {
    const MemorySpace space = OpenMemory();
    for (const LONG rgb : {0x000000, 0xFFFFFF, 0x123456, 0x010203})
        EXPECT_EQ(GpiQueryColorIndex(space.hps, 0, rgb), rgb);
    // The top byte is dropped before the lookup, so 0xFF123456 gives 0x123456. WinFillRect is
    // stricter and refuses a colour above 0xFFFFFF, as the end of this test shows.
    EXPECT_EQ(GpiQueryColorIndex(space.hps, 0, static_cast<LONG>(0xFF123456u)), 0x123456);
    EXPECT_EQ(GpiQueryColorIndex(space.hps, 1, 0x123456), GPI_ALTERROR);
    EXPECT_EQ(GpiQueryColorIndex(0, 0, 0x123456), GPI_ALTERROR);

    // The index fills with its own colour.
    const HBITMAP hbm = CreateFilled(space, 2, 2, static_cast<uint32_t>(GpiQueryColorIndex(space.hps, 0, 0xABCDEF)));
    EXPECT_EQ(PelAt(hbm, 1, 1), 0xABCDEFu);
    RECTL rect{0, 0, 2, 2};
    EXPECT_FALSE(WinFillRect(space.hps, &rect, 0x1000000));
    EXPECT_EQ(WinGetLastError(hab), PMERR_INVALID_PARAMETER);
}

// An error lands on the anchor block of the object's creator, whichever
// thread failed, and is handed out once.
TEST_F(DeviceTest, LastErrorIsKeptPerAnchorBlock) {
    const HAB other = platform::CreateAnchor();
    const MemorySpace mine = OpenMemory();
    const HDC theirDc = DevOpenDC(other, OD_MEMORY, "*", 0, nullptr, 0);
    const HPS theirs = GpiCreatePS(other, theirDc, nullptr, PU_PELS | GPIA_ASSOC);

    // No bitmap is selected into this space, which is the error expected below. Joining at once
    // ensures the error is recorded before it is read.
    std::thread([&] { GpiSetBitmapBits(mine.hps, 0, 1, nullptr, nullptr); }).join();
    EXPECT_EQ(WinGetLastError(other), PMERR_OK);
    EXPECT_EQ(WinGetLastError(hab), PMERR_NO_BITMAP_SELECTED);
    EXPECT_EQ(WinGetLastError(hab), PMERR_OK);

    EXPECT_FALSE(GpiErase(theirs));
    EXPECT_EQ(WinGetLastError(hab), PMERR_OK);
    EXPECT_EQ(WinGetLastError(other), PMERR_NO_BITMAP_SELECTED);

    // Success leaves an earlier error in place until it is fetched.
    EXPECT_FALSE(GpiErase(mine.hps));
    // A successful call between the failure and the fetch must not reset the stored error.
    EXPECT_NE(GpiQueryColorIndex(mine.hps, 0, 0), GPI_ALTERROR);
    EXPECT_EQ(WinGetLastError(hab), PMERR_NO_BITMAP_SELECTED);
}

}  // namespace
}  // namespace kelvo::test
