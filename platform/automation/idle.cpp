// Waiting until nothing is left to happen. Idle means: the input queue's
// thread is waiting in a message loop, its queue holds no posted message and
// no send, no showing window of it has anything to paint, nothing drawn waits
// to be presented, the display holds no input, and no thread started through
// _beginthread is running. It is checked twice in a row, and polled rather
// than slept on: each check reads the window system's and kernel's own state.
#include <chrono>
#include <string>
#include <thread>

#include "automation/support.h"
#include "common/anchor.h"
#include "platform/host/automation.h"
#include "platform/host/kernel.h"
#include "window/dispatch.h"
#include "window/message_loop.h"
#include "window/paint.h"
#include "window/display_sync.h"
#include "window/queue.h"
#include "window/top_level.h"

namespace platform::automation {
namespace {

// Input injected into the headless display that the input queue has not
// taken yet; the window system itself never asks.
bool DisplayHoldsInput() {
    const display::HeadlessDisplay* d = Headless();
    return d != nullptr && d->PendingEventCount() != 0;
}

// Empty when idle, else what is still busy.
std::string Busy() {
    if (HasExited()) return {};
    const HMQ hmq = window::InputQueue();
    const auto queue = window::FindQueue(hmq);
    if (queue == nullptr) return "the program has no window on the display yet";
    if (!queue->IsWaiting()) return "the window thread is running";
    if (queue->PostedCount() != 0) return "messages are posted";
    if (queue->SendCount() != 0) return "a send is waiting";
    if (window::HasPendingPaint(hmq)) return "a window has something to paint";
    if (DisplayHoldsInput()) return "the display holds input";
    if (window::HasUnpresentedDamage()) return "drawing waits to be presented";
    // Thread ids are handed out from 2 upwards; the scan stops once it has
    // seen every live thread.
    size_t live = host::LiveThreadCount();
    for (TID tid = 2; live > 0 && tid < 0xFFFF; ++tid) {
        const host::ThreadStatus status = host::QueryThreadStatus(tid);
        if (status == host::ThreadStatus::running) return "thread " + std::to_string(tid) + " is running";
        if (status != host::ThreadStatus::unknown && status != host::ThreadStatus::finished) --live;
    }
    return {};
}

}  // namespace

void WaitIdle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int quiet = 0;
    std::string busy;
    while (quiet < 2) {
        busy = Busy();
        quiet = busy.empty() ? quiet + 1 : 0;
        if (quiet == 2) break;
        if (std::chrono::steady_clock::now() > deadline) Fail("WaitIdle timed out: " + busy);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void RunUntilIdle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const HMQ hmq = platform::CurrentQueue();
    const auto queue = window::FindQueue(hmq);
    if (queue == nullptr) Fail("RunUntilIdle: the calling thread has no message queue");
    const HAB hab = platform::CurrentAnchor();
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) Fail("RunUntilIdle: messages keep coming");
        window::DeliverSends(*queue);
        const auto hooks = window::CurrentLoopHooks();
        if (hooks->pumpInput) hooks->pumpInput(hmq);
        QMSG qmsg{};
        const window::MessageFilter all{};
        if (queue->TakePosted(all, qmsg) || (hooks->generate && hooks->generate(hmq, all, qmsg))) {
            if (qmsg.msg == WM_QUIT) return;
            WinDispatchMsg(hab, &qmsg);
            continue;
        }
        if (!DisplayHoldsInput()) return;
    }
}

}  // namespace platform::automation
