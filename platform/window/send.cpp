// Sends across threads: the sender queues a record on the target's queue and
// waits on its own event source (or a private one when it has no queue); the
// target's thread answers the record and wakes that source. Both sides share
// the record, so neither outlives the other's last use of it.
#include "window/send.h"

#include "kernel/suspension.h"
#include "window/dispatch.h"
#include "window/queue.h"

namespace platform::window {

void SendRecord::Complete(MRESULT answer) {
    result = answer;
    release.Release();
    done.store(true, std::memory_order_release);
    replyWake->Wake();
}

namespace {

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
