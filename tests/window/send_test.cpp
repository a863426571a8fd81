// WinSendMsg: a direct call on the window's own thread; from any other
// thread, with or without a queue, a delivery on the window's thread while the
// sender waits; two threads sending to each other; and a send whose target
// queue goes away before it is delivered.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/host/window.h"
#include "window_fixture.h"

namespace kelvo::test {
namespace {

std::thread::id ThreadOf(HWND hwnd, USHORT msg) {
    for (const Seen& seen : TheLog().All()) {
        if (seen.hwnd == hwnd && seen.msg == msg) return seen.thread;
    }
    return {};
}

TEST(Send, OnTheWindowsThreadItIsADirectCall) {
    Connection c;
    TheHandler() = [](HWND, USHORT msg, MPARAM mp1, MPARAM) -> MRESULT { return msg == WM_USER ? mp1 * 2 : 0; };
    const HWND w = MakeWindow();
    EXPECT_EQ(WinSendMsg(w, WM_USER, 21, 0), 42u);
    EXPECT_EQ(ThreadOf(w, WM_USER), std::this_thread::get_id());
    EXPECT_EQ(platform::host::QueuedMessageCount(c.hmq), 0u);
}

// The answer can only come from the procedure, which runs on the window's
// thread, so a sender that gets it has waited for it.
TEST(Send, FromAnotherThreadItRunsOnTheWindowsThreadWhileTheSenderWaits) {
    TheHandler() = [](HWND, USHORT msg, MPARAM mp1, MPARAM) -> MRESULT {
        if (msg != WM_USER) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return mp1 + 1;
    };
    LoopThread target;
    for (const bool senderHasQueue : {true, false}) {
        SCOPED_TRACE(senderHasQueue ? "sender with a queue" : "sender without a queue (the decoder)");
        std::thread sender([&] {
            std::optional<Connection> connection;
            if (senderHasQueue) connection.emplace();
            EXPECT_EQ(WinSendMsg(target.window, WM_USER, 41, 0), 42u);
        });
        sender.join();
        EXPECT_EQ(ThreadOf(target.window, WM_USER), target.id);
    }
}

TEST(Send, ThreadsSendingToEachOtherDoNotDeadlock) {
    static std::atomic<HWND> mainWindow{0};
    TheHandler() = [](HWND, USHORT msg, MPARAM, MPARAM) -> MRESULT {
        if (msg == WM_USER) return WinSendMsg(mainWindow.load(), WM_USER + 1, 0, 0) + 1;
        if (msg == WM_USER + 1) return 10;
        return 0;
    };
    Connection c;
    mainWindow = MakeWindow();
    LoopThread other;
    EXPECT_EQ(WinSendMsg(other.window, WM_USER, 0, 0), 11u);
    EXPECT_EQ(ThreadOf(mainWindow.load(), WM_USER + 1), std::this_thread::get_id());
    EXPECT_EQ(ThreadOf(other.window, WM_USER), other.id);
}

// The target thread never runs a loop: it destroys its queue instead, and
// the waiting sender gets 0 rather than waiting forever.
TEST(Send, ASendThatIsNeverDeliveredIsAnsweredWithZero) {
    std::promise<HWND> made;
    std::promise<void> sending;
    std::thread target([&] {
        Connection connection;
        made.set_value(MakeWindow());
        sending.get_future().wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    const HWND w = made.get_future().get();
    std::thread sender([&] {
        sending.set_value();
        EXPECT_EQ(WinSendMsg(w, WM_USER, 0, 0), 0u);
    });
    sender.join();
    target.join();
    EXPECT_EQ(ThreadOf(w, WM_USER), std::thread::id{});
}

}  // namespace
}  // namespace kelvo::test
