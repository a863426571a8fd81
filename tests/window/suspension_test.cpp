// The decoder thread and suspension: a thread started with _beginthread that
// keeps calling the window system stops at its next call, and one blocked in
// a send counts as stopped at once. Either way DosSuspendThread returns
// (without the window system's part it would wait forever).
#include <atomic>
#include <thread>

#include "platform/host/window.h"
#include "window_fixture.h"

namespace kelvo::test {
namespace {

std::atomic<HWND> gTarget{0};

void KeepPosting(void*) {
    for (;;) WinPostMsg(gTarget.load(), WM_USER, 0, 0);
}

void SendOnce(void*) { WinSendMsg(gTarget.load(), WM_USER, 0, 0); }

TEST(Suspension, ADecoderThreadStopsInsideTheWindowSystem) {
    Connection c;
    gTarget = MakeWindow();
    static unsigned char stack[10240];

    int tid = _beginthread(KeepPosting, stack, sizeof stack, nullptr);
    ASSERT_GT(tid, 0);
    while (platform::host::QueuedMessageCount(c.hmq) == 0) std::this_thread::yield();
    EXPECT_EQ(DosSuspendThread(static_cast<TID>(tid)), NO_ERROR);

    // This thread runs no loop, so the send is never answered.
    tid = _beginthread(SendOnce, stack, sizeof stack, nullptr);
    ASSERT_GT(tid, 0);
    while (platform::host::WaitingSendCount(c.hmq) == 0) std::this_thread::yield();
    EXPECT_EQ(DosSuspendThread(static_cast<TID>(tid)), NO_ERROR);
}

}  // namespace
}  // namespace kelvo::test
