// Memory segments: zero-filled allocations behind selectors that fail
// cleanly once freed.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace kelvo::test {
namespace {

// Exercises segment allocation, lookup and freeing through the kernel calls, using the host's
// segment count to show that nothing is left behind. The tests share one process-wide table, and
// the exact counts hold only if it starts empty, so each test frees what it allocates. An ASSERT
// that stops a test early can leave segments allocated and upset later counts in the same process.
TEST(Segments, AllocationIsZeroFilledAndReachableThroughItsSelector) {
    // A freed segment full of garbage must not show through in the next one.
    for (int round = 0; round < 2; ++round) {
        SEL sel = 0;
        ASSERT_EQ(DosAllocSeg(780, &sel, 0), NO_ERROR);
        EXPECT_NE(sel, 0);
        auto* bytes = static_cast<unsigned char*>(DosSelToPointer(sel));
        ASSERT_NE(bytes, nullptr);
        EXPECT_TRUE(std::all_of(bytes, bytes + 780, [](unsigned char b) { return b == 0; }));
        EXPECT_EQ(MAKEP(sel, 12), bytes + 12);
        // Dirties all 780 bytes so that the zero check in the second round would catch recycled
        // memory that was not cleared.
        std::memset(bytes, 0xA5, 780);
        EXPECT_EQ(platform::host::SegmentCount(), 1u);
        ASSERT_EQ(DosFreeSeg(sel), NO_ERROR);
    }
    SEL big = 0;
    ASSERT_EQ(DosAllocSeg(0xFFFF, &big, 0), NO_ERROR);
    // A segment of 0xFFFF bytes has offsets 0 to 0xFFFE, so this writes its last byte.
    static_cast<unsigned char*>(DosSelToPointer(big))[0xFFFE] = 1;
    EXPECT_EQ(DosFreeSeg(big), NO_ERROR);
    EXPECT_EQ(platform::host::SegmentCount(), 0u);
}

TEST(Segments, BadRequestsAndStaleSelectorsFailCleanly) {
    SEL sel = 0x1234;
    EXPECT_EQ(DosAllocSeg(0, &sel, 0), ERROR_INVALID_PARAMETER);
    // A refused allocation leaves the caller's selector as it was.
    EXPECT_EQ(sel, 0x1234);
    EXPECT_EQ(DosAllocSeg(16, &sel, 1), ERROR_INVALID_PARAMETER);  // shared segments are not offered
    EXPECT_EQ(DosAllocSeg(16, nullptr, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosFreeSeg(0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosSelToPointer(0), nullptr);

    ASSERT_EQ(DosAllocSeg(16, &sel, 0), NO_ERROR);
    ASSERT_EQ(DosFreeSeg(sel), NO_ERROR);
    EXPECT_EQ(DosFreeSeg(sel), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosSelToPointer(sel), nullptr);

    // The next allocation gets another selector, so the stale one stays stale.
    SEL next = 0;
    ASSERT_EQ(DosAllocSeg(16, &next, 0), NO_ERROR);
    EXPECT_NE(next, sel);
    EXPECT_EQ(DosSelToPointer(sel), nullptr);
    EXPECT_EQ(DosFreeSeg(sel), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFreeSeg(next), NO_ERROR);
    EXPECT_EQ(platform::host::SegmentCount(), 0u);
}

TEST(Segments, FullTableRefusesWithoutDisturbingLiveSegments) {
    std::vector<SEL> live;
    USHORT rc = NO_ERROR;
    // The cap ends the loop if allocation never refuses; rc is then still NO_ERROR and the next
    // check fails.
    while (live.size() < 100000) {
        SEL sel = 0;
        rc = DosAllocSeg(1, &sel, 0);
        if (rc != NO_ERROR) break;
        live.push_back(sel);
    }
    EXPECT_EQ(rc, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(platform::host::SegmentCount(), live.size());
    std::vector<SEL> sorted = live;
    // Sorting brings equal selectors together, so comparing neighbours finds every duplicate.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a selector was handed out twice";

    ASSERT_EQ(DosFreeSeg(live.front()), NO_ERROR);
    SEL again = 0;
    EXPECT_EQ(DosAllocSeg(1, &again, 0), NO_ERROR);
    // Replaces the freed selector, which the clean-up loop would otherwise free a second time and
    // fail on.
    live.front() = again;
    for (SEL sel : live) ASSERT_EQ(DosFreeSeg(sel), NO_ERROR);
    EXPECT_EQ(platform::host::SegmentCount(), 0u);
}

}  // namespace
}  // namespace kelvo::test
