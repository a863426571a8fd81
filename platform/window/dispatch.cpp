// The routing of sends and posts. Lookups copy what they need out of the
// window table (procedure, queue handle) and let go of it before any
// procedure runs, so procedures may call back into the window system freely.
// A send across threads queues a record on the target's queue and waits on
// the sender's own event source (or a private one when it has no queue); the
// target's thread answers the record and wakes that source. Both sides share
// the record, so neither outlives the other's last use of it.
#include "window/dispatch.h"

#include "common/anchor.h"
#include "kernel/suspension.h"
#include "window/queue.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

struct Route {
    PFNWP procedure = nullptr;
    HMQ queue = 0;
};

bool FindRoute(HWND hwnd, Route& route) {
    auto windows = Windows().Lock();
    const Window* window = windows.Find(hwnd);
    if (window == nullptr) return false;
    route.procedure = window->procedure;
    route.queue = window->queue;
    return true;
}

MRESULT Await(MessageQueue& target, const std::shared_ptr<MessageQueue>& own, std::shared_ptr<SendRecord> record) {
    EventSource& wake = *record->replyWake;
    record->release = kernel::WaitRelease::Arm();
    if (!target.PushSend(record)) return 0;
    while (!record->done.load(std::memory_order_acquire)) {
        if (own) {
            DeliverSends(*own);
            if (record->done.load(std::memory_order_acquire)) break;
        }
        kernel::SafeWait waiting;
        wake.Wait(EventSource::kForever);
    }
    return record->result;
}

std::shared_ptr<EventSource> ReplyWake(const std::shared_ptr<MessageQueue>& own) {
    return own ? own->SharedSource() : std::make_shared<ConditionEventSource>();
}

}  // namespace

MRESULT CallProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Route route;
    if (!FindRoute(hwnd, route)) return 0;
    return route.procedure(hwnd, msg, mp1, mp2);
}

MRESULT SendMessage(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Route route;
    if (!FindRoute(hwnd, route)) {
        RecordError(PMERR_INVALID_HWND);
        return 0;
    }
    if (route.queue == CurrentQueue()) return route.procedure(hwnd, msg, mp1, mp2);
    const std::shared_ptr<MessageQueue> target = FindQueue(route.queue);
    if (target == nullptr) return 0;
    return SendAcross(*target, hwnd, msg, mp1, mp2);
}

bool PostMessage(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    HMQ hmq = CurrentQueue();
    if (hwnd != 0) {
        Route route;
        if (!FindRoute(hwnd, route)) {
            RecordError(PMERR_INVALID_HWND);
            return false;
        }
        hmq = route.queue;
    }
    const std::shared_ptr<MessageQueue> queue = FindQueue(hmq);
    if (queue == nullptr) {
        RecordError(PMERR_NO_MSG_QUEUE);
        return false;
    }
    return queue->Post(QMSG{hwnd, msg, mp1, mp2, MessageTime(), POINTL{0, 0}});
}

void SendRecord::Complete(MRESULT answer) {
    result = answer;
    release.Release();
    done.store(true, std::memory_order_release);
    replyWake->Wake();
}

MRESULT SendAcross(MessageQueue& target, HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    const std::shared_ptr<MessageQueue> own = CurrentMessageQueue();
    return Await(target, own, std::make_shared<SendRecord>(hwnd, msg, mp1, mp2, ReplyWake(own)));
}

MRESULT RunOnQueueThread(MessageQueue& target, std::function<MRESULT()> task) {
    const std::shared_ptr<MessageQueue> own = CurrentMessageQueue();
    auto record = std::make_shared<SendRecord>(0, WM_NULL, 0, 0, ReplyWake(own));
    record->task = std::move(task);
    return Await(target, own, std::move(record));
}

void DeliverSends(MessageQueue& queue) {
    while (std::shared_ptr<SendRecord> send = queue.TakeSend()) {
        send->Complete(send->task ? send->task() : CallProcedure(send->hwnd, send->msg, send->mp1, send->mp2));
    }
}

}  // namespace platform::window
