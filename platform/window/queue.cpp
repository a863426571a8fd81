// Message queues and their handle table, and the C entry points for queues
// and the message loop. The table lock is held only to find, add or remove a
// queue; each queue has its own lock for its messages, and no window
// procedure ever runs under either. A thread has at most one queue, which
// only that thread may destroy.
#include "window/queue.h"

#include <algorithm>
#include <chrono>

#include "common/anchor.h"
#include "common/no_destructor.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "window/dispatch.h"
#include "window/lifecycle.h"
#include "window/message_box.h"
#include "window/message_loop.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

// Threads hand each other work here by handle: the table gives out shared pointers, so a queue
// taken out of it lives on until its last holder lets go. Post and PushSend add work under the
// queue's lock and wake its event source afterwards; TakePosted and TakeSend take it out again.
// Close sets the flag that both adders test under that same lock, so nothing can arrive behind it.
// The entry points manage the calling thread's queue and leave delivery to GetMessage, SendMessage
// and PostMessage.
struct QueueTable {
    std::mutex mutex;
    SharedObjectTable<MessageQueue, HandleKind::queue> queues;
};

QueueTable& queueTable() {
    static NoDestructor<QueueTable> instance;
    return *instance;
}

}  // namespace

bool MessageFilter::Matches(const QMSG& qmsg) const {
    if (hwnd != 0 && qmsg.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    // Both ends count: 15 to 15 takes only message 15, and a reversed range such as 20 to 10 takes
    // nothing.
    return qmsg.msg >= first && qmsg.msg <= last;
}

MessageQueue::MessageQueue(HAB hab, size_t capacity, std::shared_ptr<EventSource> source)
    : hab_(hab), capacity_(capacity), source_(std::move(source)) {}

bool MessageQueue::Post(const QMSG& qmsg) {
    {
        std::lock_guard lock(mutex_);
        // Only posted messages count against the capacity: with room for 2, a third post fails
        // until one is taken or purged.
        if (closed_ || posted_.size() >= capacity_) return false;
        posted_.push_back(qmsg);
    }
    source_->Wake();
    return true;
}

bool MessageQueue::TakePosted(const MessageFilter& filter, QMSG& qmsg) {
    std::lock_guard lock(mutex_);
    // Messages the filter skips keep their places, so a later, wider filter still gets them in
    // posting order.
    const auto it = std::find_if(posted_.begin(), posted_.end(), [&](const QMSG& m) { return filter.Matches(m); });
    if (it == posted_.end()) return false;
    qmsg = *it;
    posted_.erase(it);
    return true;
}

void MessageQueue::Purge(HWND hwnd) {
    std::lock_guard lock(mutex_);
    std::erase_if(posted_, [hwnd](const QMSG& m) { return m.hwnd == hwnd; });
}

size_t MessageQueue::PostedCount() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

bool MessageQueue::PushSend(std::shared_ptr<SendRecord> send) {
    {
        std::lock_guard lock(mutex_);
        // There is no capacity test here: a send is accepted even while posts are refused because
        // the queue is full.
        if (closed_) return false;
        sends_.push_back(std::move(send));
    }
    source_->Wake();
    return true;
}

// The record leaves the queue before it is run, so a procedure it calls can use this queue without
// meeting its lock.
std::shared_ptr<SendRecord> MessageQueue::TakeSend() {
    std::lock_guard lock(mutex_);
    if (sends_.empty()) return nullptr;
    auto send = std::move(sends_.front());
    sends_.pop_front();
    return send;
}

size_t MessageQueue::SendCount() const {
    std::lock_guard lock(mutex_);
    return sends_.size();
}

void MessageQueue::Close() {
    std::deque<std::shared_ptr<SendRecord>> unanswered;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        posted_.clear();
        unanswered.swap(sends_);
    }
    // Answered outside the lock, since Complete wakes other event sources. A record already taken
    // by TakeSend is not among these; whoever took it answers it.
    for (auto& send : unanswered) send->Complete(0);
}

HMQ AddQueue(std::shared_ptr<MessageQueue> queue) {
    QueueTable& t = queueTable();
    std::lock_guard lock(t.mutex);
    return t.queues.Insert(std::move(queue));
}

std::shared_ptr<MessageQueue> FindQueue(HMQ hmq) {
    QueueTable& t = queueTable();
    std::lock_guard lock(t.mutex);
    return t.queues.Share(hmq);
}

std::shared_ptr<MessageQueue> RemoveQueue(HMQ hmq) {
    QueueTable& t = queueTable();
    std::lock_guard lock(t.mutex);
    return t.queues.Remove(hmq);
}

size_t QueueCount() {
    QueueTable& t = queueTable();
    std::lock_guard lock(t.mutex);
    return t.queues.Count();
}

std::shared_ptr<MessageQueue> CurrentMessageQueue() {
    const HMQ hmq = CurrentQueue();
    return hmq == 0 ? nullptr : FindQueue(hmq);
}

ULONG MessageTime() {
    // Set by the first call. If ULONG has 32 bits, the count wraps to 0 after about 49.7 days.
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<ULONG>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace platform::window

using namespace platform::window;
using platform::CurrentQueue;
using platform::IsValidAnchor;
using platform::RecordError;
using platform::SetCurrentQueue;
using platform::SetLastError;

extern "C" {

// cmsg is the capacity of the queue; 0 asks for the default.
HMQ WinCreateMsgQueue(HAB hab, SHORT cmsg) {
    platform::kernel::SuspensionPoint();
    if (!IsValidAnchor(hab)) return 0;
    // A negative count must stop here, since the cast to size_t below would turn -1 into a huge
    // capacity.
    if (cmsg < 0 || CurrentMessageQueue() != nullptr) {
        SetLastError(hab, PMERR_INVALID_PARAMETER);
        return 0;
    }
    const size_t capacity = cmsg == 0 ? MessageQueue::kDefaultCapacity : static_cast<size_t>(cmsg);
    const HMQ hmq = AddQueue(std::make_shared<MessageQueue>(hab, capacity, MakeEventSource()));
    if (hmq == 0) {
        SetLastError(hab, PMERR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    SetCurrentQueue(hmq);
    return hmq;
}

// The queue's windows are destroyed with it; sends still waiting for it are
// answered with 0.
BOOL WinDestroyMsgQueue(HMQ hmq) {
    platform::kernel::SuspensionPoint();
    if (hmq == 0 || hmq != CurrentQueue()) {
        RecordError(PMERR_INVALID_HANDLE);
        return FALSE;
    }
    // Windows go first, while code that their destruction runs can still find the queue. Removal
    // then stops new lookups, and Close turns away threads that still hold a pointer.
    DestroyQueueWindows(hmq);
    if (const auto queue = RemoveQueue(hmq)) queue->Close();
    SetCurrentQueue(0);
    return TRUE;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, USHORT msgFilterFirst, USHORT msgFilterLast) {
    platform::kernel::SuspensionPoint();
    if (pqmsg == nullptr || !IsValidAnchor(hab)) return FALSE;
    *pqmsg = QMSG{};
    // The shared pointer keeps the queue alive through the wait, even if it leaves the table
    // meanwhile.
    const auto queue = CurrentMessageQueue();
    if (queue == nullptr) {
        SetLastError(hab, PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    const MessageFilter filter{hwndFilter, msgFilterFirst, msgFilterLast};
    return GetMessage(*queue, CurrentQueue(), filter, *pqmsg) ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg) {
    platform::kernel::SuspensionPoint();
    // A message posted with no window has no procedure to go to, so it is answered with 0.
    if (pqmsg == nullptr || pqmsg->hwnd == 0 || !IsValidAnchor(hab)) return 0;
    return SendMessage(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

// hwnd 0 posts to the calling thread's own queue.
BOOL WinPostMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    platform::kernel::SuspensionPoint();
    EndReportRun();
    return PostMessage(hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

MRESULT WinSendMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    platform::kernel::SuspensionPoint();
    return SendMessage(hwnd, msg, mp1, mp2);
}

}  // extern "C"
