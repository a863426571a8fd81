// Message routing, in one place. A message for a window reaches its procedure
// on the window's own thread: a send from that thread is a direct call, a send
// from any other thread (with or without a queue) is carried across and
// waited for, and a post is queued on the window's queue. A send carried
// across is delivered on the target's thread, inside its WinGetMsg or any
// loop nested in it, while the sender waits. A sender that has a queue keeps
// delivering the sends addressed to it while it waits, so two threads that
// send to each other do not deadlock; a sender without one (the decoder
// thread) simply waits.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "kernel/suspension.h"
#include "platform/window.h"
#include "window/event_source.h"

namespace platform::window {

class MessageQueue;

// Calls the procedure of `hwnd` on the calling thread; 0 for a stale handle.
MRESULT CallProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Delivers on the window's thread and returns the procedure's answer; 0 for a
// stale handle or a window whose queue is gone.
MRESULT SendMessage(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Queues on the window's queue (hwnd 0: on the calling thread's own queue).
// False for a stale handle, a queue that is gone or full.
bool PostMessage(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

struct SendRecord {
    SendRecord(HWND window, USHORT message, MPARAM param1, MPARAM param2, std::shared_ptr<EventSource> wake)
        : hwnd(window), msg(message), mp1(param1), mp2(param2), replyWake(std::move(wake)) {}

    const HWND hwnd;
    const USHORT msg;
    const MPARAM mp1;
    const MPARAM mp2;
    const std::shared_ptr<EventSource> replyWake;
    // Set before the record is queued: run on the target's thread in place
    // of a window procedure (how a message box reaches its owner's thread).
    std::function<MRESULT()> task;
    MRESULT result = 0;  // written once, before `done`
    std::atomic<bool> done{false};
    kernel::WaitRelease release;  // armed by the sender before the record is queued

    void Complete(MRESULT answer);
};

// Delivers `msg` on the thread of `target` and waits for the answer; 0 when
// the queue is closed before it is delivered.
MRESULT SendAcross(MessageQueue& target, HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Runs `task` on the thread of `target`, inside its message loop as a send
// would be, and waits for its answer; 0 when the queue is closed first.
MRESULT RunOnQueueThread(MessageQueue& target, std::function<MRESULT()> task);

// Delivers every send waiting on `queue`; the calling thread is its owner.
void DeliverSends(MessageQueue& queue);

}  // namespace platform::window
