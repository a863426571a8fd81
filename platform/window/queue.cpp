// Message queues and their handle table. The table lock is held only to find,
// add or remove a queue; each queue has its own lock for its messages, and no
// window procedure ever runs under either.
#include "window/queue.h"

#include <algorithm>
#include <chrono>

#include "common/no_destructor.h"
#include "window/dispatch.h"
#include "window/thread_context.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

struct QueueTable {
    std::mutex mutex;
    HandleTable<MessageQueue, HandleKind::queue> queues;
};

QueueTable& queueTable() {
    static NoDestructor<QueueTable> instance;
    return *instance;
}

}  // namespace

bool MessageFilter::Matches(const QMSG& qmsg) const {
    if (hwnd != 0 && qmsg.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return qmsg.msg >= first && qmsg.msg <= last;
}

MessageQueue::MessageQueue(HAB hab, size_t capacity, std::shared_ptr<EventSource> source)
    : hab_(hab), capacity_(capacity), source_(std::move(source)) {}

bool MessageQueue::Post(const QMSG& qmsg) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || posted_.size() >= capacity_) return false;
        posted_.push_back(qmsg);
    }
    source_->Wake();
    return true;
}

bool MessageQueue::TakePosted(const MessageFilter& filter, QMSG& qmsg) {
    std::lock_guard lock(mutex_);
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
        if (closed_) return false;
        sends_.push_back(std::move(send));
    }
    source_->Wake();
    return true;
}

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
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<ULONG>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace platform::window
