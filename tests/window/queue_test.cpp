// Message queues and the loop: one queue per thread, posted messages in
// order, WM_QUIT ending the loop, posts from other threads waking a blocked
// WinGetMsg, default WM_CLOSE processing, posts to windows that are gone, and
// the hooks a display and the painting code plug into the loop.
#include <atomic>
#include <thread>

#include "platform/host/window.h"
#include "window/event_source.h"
#include "window/message_loop.h"
#include "window_fixture.h"

namespace kelvo::test {
namespace {

// Most cases run a window thread inside a Connection and judge the queue by what WinGetMsg returns
// and fills in, what the logging procedure recorded, and the counters of platform::host. A post
// goes into the queue of the thread that made the window, so that thread has to call WinGetMsg to
// see it, while the poster may be another thread. Loop hooks and the event source factory outlive
// a case, so the cases that install them take them out again at the end.
TEST(Queue, OneQueuePerThreadOnlyItsOwnThreadDestroys) {
    const HAB hab = WinInitialize(0);
    ASSERT_NE(hab, 0u);
    EXPECT_EQ(WinInitialize(0), hab);
    EXPECT_EQ(WinCreateMsgQueue(0, 0), 0u);

    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, 0u);
    EXPECT_EQ(WinCreateMsgQueue(hab, 0), 0u);
    // Joining at once keeps the order fixed: the foreign attempt has failed before the owner
    // destroys the queue on the next line.
    std::thread([hmq] { EXPECT_FALSE(WinDestroyMsgQueue(hmq)); }).join();
    EXPECT_TRUE(WinDestroyMsgQueue(hmq));
    EXPECT_FALSE(WinDestroyMsgQueue(hmq));

    // A thread may have a new queue once the old one is destroyed, but under a different handle,
    // so a stale HMQ cannot name the new queue.
    const HMQ again = WinCreateMsgQueue(hab, 0);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, hmq);
    EXPECT_TRUE(WinDestroyMsgQueue(again));
    EXPECT_TRUE(WinTerminate(hab));
    EXPECT_FALSE(WinTerminate(hab));
    EXPECT_EQ(platform::host::QueryWindowCounts().queues, 0u);
}

TEST(Queue, PostedMessagesArriveInOrderUntilQuit) {
    Connection c;
    const HWND w = MakeWindow();
    // mp1 carries the running number 0, 1, 2, which the reading loop compares with the count of
    // messages taken so far.
    for (USHORT i = 0; i < 3; ++i) ASSERT_TRUE(WinPostMsg(w, static_cast<USHORT>(WM_USER + i), i, 0));
    ASSERT_TRUE(WinPostMsg(w, WM_QUIT, 0, 0));
    ASSERT_TRUE(WinPostMsg(w, WM_USER + 9, 0, 0));

    std::vector<USHORT> got;
    QMSG qmsg;
    // WinGetMsg returns FALSE for WM_QUIT but still fills qmsg, which the checks after the loop
    // rely on.
    while (WinGetMsg(c.hab, &qmsg, 0, 0, 0)) {
        EXPECT_EQ(qmsg.hwnd, w);
        EXPECT_EQ(qmsg.mp1, MPARAM{got.size()});
        got.push_back(qmsg.msg);
        WinDispatchMsg(c.hab, &qmsg);
    }
    EXPECT_EQ(qmsg.msg, WM_QUIT);
    EXPECT_EQ(qmsg.hwnd, w);
    EXPECT_EQ(got, (std::vector<USHORT>{WM_USER, WM_USER + 1, WM_USER + 2}));
    // WM_CREATE was sent during creation and not queued. WM_QUIT is absent because the loop ends
    // before dispatching it.
    EXPECT_EQ(TheLog().Messages(w), (std::vector<USHORT>{WM_CREATE, WM_USER, WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(platform::host::QueuedMessageCount(c.hmq), 1u);  // the one after WM_QUIT
}

TEST(Queue, FiltersAndCapacity) {
    platform::host::SelectDisplay(platform::host::DisplayKind::Headless);
    const HAB hab = WinInitialize(0);
    // Connection would ask for size 0, so this case sets itself up by hand to get a queue that
    // holds three messages. The fourth post below is refused.
    const HMQ hmq = WinCreateMsgQueue(hab, 3);
    ASSERT_TRUE(WinRegisterClass(hab, kClass, LoggingProc, 0, 0));
    const HWND a = MakeWindow();
    const HWND b = MakeWindow();
    EXPECT_TRUE(WinPostMsg(a, WM_USER, 0, 0));
    EXPECT_TRUE(WinPostMsg(b, WM_CHAR, 0, 0));
    EXPECT_TRUE(WinPostMsg(a, WM_PAINT, 0, 0));
    EXPECT_FALSE(WinPostMsg(a, WM_USER + 1, 0, 0));

    QMSG qmsg;
    // The filter on b passes over the older WM_USER for a. The range WM_PAINT to WM_PAINT then
    // passes over it again, and the unfiltered call finds it still queued.
    ASSERT_TRUE(WinGetMsg(hab, &qmsg, b, 0, 0));
    EXPECT_EQ(qmsg.msg, WM_CHAR);
    ASSERT_TRUE(WinGetMsg(hab, &qmsg, 0, WM_PAINT, WM_PAINT));
    EXPECT_EQ(qmsg.msg, WM_PAINT);
    ASSERT_TRUE(WinGetMsg(hab, &qmsg, 0, 0, 0));
    EXPECT_EQ(qmsg.msg, WM_USER);
    WinDestroyMsgQueue(hmq);
}

// The poster has no queue, like the decoder thread; each post lands while
// the window thread is (or is about to be) blocked in WinGetMsg.
TEST(Queue, PostsFromAnotherThreadWakeABlockedGetMsg) {
    Connection c;
    const HWND w = MakeWindow();
    constexpr int kRounds = 500;
    std::atomic<int> taken{0};
    std::thread poster([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The poster sends message i once i messages have been taken, so at most one is
            // queued. If taken changes between the load and the wait, wait returns at once because
            // the value no longer equals seen.
            for (int seen = taken.load(); seen != i; seen = taken.load()) taken.wait(seen);
            EXPECT_TRUE(WinPostMsg(w, WM_USER + 11, static_cast<MPARAM>(i), 0));
        }
    });
    QMSG qmsg;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(WinGetMsg(c.hab, &qmsg, 0, 0, 0));
        EXPECT_EQ(qmsg.msg, WM_USER + 11);
        EXPECT_EQ(qmsg.mp1, static_cast<MPARAM>(i));
        // The store must precede the notify. Otherwise the poster could wake, see the old count
        // and go back to sleep with no further notify to come.
        taken.store(i + 1);
        taken.notify_one();
    }
    poster.join();
}

TEST(Queue, DefaultCloseProcessingPostsQuit) {
    Connection c;
    const HWND w = MakeWindow();
    EXPECT_EQ(WinDefWindowProc(w, WM_COMMAND, 401, 0), 0u);
    EXPECT_EQ(WinDefWindowProc(w, WM_USER + 77, 1, 2), 0u);
    EXPECT_EQ(platform::host::QueuedMessageCount(c.hmq), 0u);

    // With no handler set, LoggingProc passes WM_CLOSE to WinDefWindowProc, which posts WM_QUIT to
    // the same window.
    EXPECT_EQ(WinSendMsg(w, WM_CLOSE, 0, 0), 0u);
    QMSG qmsg;
    EXPECT_FALSE(WinGetMsg(c.hab, &qmsg, 0, 0, 0));
    EXPECT_EQ(qmsg.msg, WM_QUIT);
    EXPECT_EQ(qmsg.hwnd, w);
}

TEST(Queue, PostsToAWindowThatIsGoneFail) {
    Connection c;
    const HWND gone = MakeWindow();
    const HWND kept = MakeWindow();
    // This post comes first, so it would be the next one taken if destroying its window left it in
    // the queue.
    WinPostMsg(gone, WM_USER, 0, 0);
    WinPostMsg(kept, WM_USER + 1, 0, 0);
    ASSERT_TRUE(WinDestroyWindow(gone));
    EXPECT_FALSE(WinPostMsg(gone, WM_USER, 0, 0));
    EXPECT_EQ(WinGetLastError(c.hab), PMERR_INVALID_HWND);
    // Its messages went with it.
    QMSG qmsg;
    ASSERT_TRUE(WinGetMsg(c.hab, &qmsg, 0, 0, 0));
    EXPECT_EQ(qmsg.hwnd, kept);
    EXPECT_EQ(platform::host::QueuedMessageCount(c.hmq), 0u);

    // The windows of a queue go with the queue.
    LoopThread other;
    const HWND elsewhere = other.window;
    // Stop joins the thread, whose Connection destroys the queue on the way out, so the window is
    // gone when the checks run.
    other.Stop();
    EXPECT_FALSE(WinPostMsg(elsewhere, WM_USER, 0, 0));
    EXPECT_EQ(WinSendMsg(elsewhere, WM_USER, 0, 0), 0u);
    EXPECT_EQ(platform::host::QueryWindowCounts().windows, 1u);
}

TEST(Queue, GeneratedMessagesComeOnlyWhenNothingIsPosted) {
    Connection c;
    const HWND w = MakeWindow();
    int pumps = 0;
    bool needsPaint = true;
    platform::window::InstallLoopHooks({
        [&](HMQ hmq) {
            EXPECT_EQ(hmq, c.hmq);
            // The paint is ready from the start, yet WM_CHAR, posted during the second pump, must
            // still be taken before it.
            if (++pumps == 2) WinPostMsg(w, WM_CHAR, 0, 0);
        },
        [&](HMQ, const platform::window::MessageFilter&, QMSG& qmsg) {
            if (!needsPaint) return false;
            needsPaint = false;
            qmsg = QMSG{w, WM_PAINT, 0, 0, 0, {0, 0}};
            return true;
        },
    });
    WinPostMsg(w, WM_USER, 0, 0);
    std::vector<USHORT> got;
    QMSG qmsg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WinGetMsg(c.hab, &qmsg, 0, 0, 0));
        got.push_back(qmsg.msg);
    }
    EXPECT_EQ(got, (std::vector<USHORT>{WM_USER, WM_CHAR, WM_PAINT}));
    // The hooks refer to locals of this case, so they must be gone before it returns.
    platform::window::InstallLoopHooks({});
}

// A display's source replaces the condition variable; a post from another
// thread must reach it.
TEST(Queue, TheLoopWaitsOnTheInstalledEventSource) {
    struct CountingSource : platform::window::EventSource {
        void Wait(std::chrono::milliseconds timeout) override {
            // The count rises before the inner wait starts, so the poster's Wake may come slightly
            // ahead of it.
            ++waits;
            inner.Wait(timeout);
        }
        void Wake() override {
            ++wakes;
            inner.Wake();
        }
        platform::window::ConditionEventSource inner;
        std::atomic<int> waits{0};
        std::atomic<int> wakes{0};
    };
    auto source = std::make_shared<CountingSource>();
    // Installed before Connection creates the queue. The test keeps its own pointer to the shared
    // source to read the counts.
    platform::window::InstallEventSourceFactory([source] { return source; });
    Connection c;
    const HWND w = MakeWindow();
    std::thread poster([&] {
        while (source->waits.load() == 0) std::this_thread::yield();
        WinPostMsg(w, WM_USER, 0, 0);
    });
    QMSG qmsg;
    ASSERT_TRUE(WinGetMsg(c.hab, &qmsg, 0, 0, 0));
    poster.join();
    EXPECT_EQ(qmsg.msg, WM_USER);
    EXPECT_GE(source->wakes.load(), 1);
    platform::window::InstallEventSourceFactory(nullptr);
}

}  // namespace
}  // namespace kelvo::test
