// Message queues: one per thread that asked for one. A queue holds the
// messages posted to its windows (first in, first out, up to its capacity)
// and the sends from other threads waiting to be delivered on its thread,
// and wakes its event source whenever either grows. Queues live in a handle
// table; a queue that is closed refuses new posts and sends and answers
// the sends still waiting with 0. A thread must destroy its queue before it
// ends: nothing else closes it, and sends to its windows would wait forever.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/window.h"
#include "window/event_source.h"

namespace platform::window {

struct SendRecord;

// Which messages WinGetMsg may take: a window (0 for all) and an inclusive
// range of message numbers (0 to 0 for all).
struct MessageFilter {
    HWND hwnd = 0;
    USHORT first = 0;
    USHORT last = 0;

    bool Matches(const QMSG& qmsg) const;
};

class MessageQueue {
public:
    static constexpr size_t kDefaultCapacity = 1024;

    MessageQueue(HAB hab, size_t capacity, std::shared_ptr<EventSource> source);

    HAB Anchor() const { return hab_; }
    EventSource& Source() { return *source_; }
    const std::shared_ptr<EventSource>& SharedSource() const { return source_; }

    // False when the queue is full or closed.
    bool Post(const QMSG& qmsg);
    // The oldest posted message that `filter` lets through.
    bool TakePosted(const MessageFilter& filter, QMSG& qmsg);
    // Drops the posted messages of a window that is gone.
    void Purge(HWND hwnd);
    size_t PostedCount() const;

    // False when the queue is closed; the sender then has no answer to wait for.
    bool PushSend(std::shared_ptr<SendRecord> send);
    std::shared_ptr<SendRecord> TakeSend();
    size_t SendCount() const;

    void Close();

    // Set by the queue's thread while it waits for work in a message loop.
    void SetWaiting(bool waiting) { waiting_.store(waiting); }
    bool IsWaiting() const { return waiting_.load(); }

private:
    const HAB hab_;
    const size_t capacity_;
    const std::shared_ptr<EventSource> source_;
    mutable std::mutex mutex_;
    std::deque<QMSG> posted_;
    std::deque<std::shared_ptr<SendRecord>> sends_;
    bool closed_ = false;
    std::atomic<bool> waiting_{false};
};

HMQ AddQueue(std::shared_ptr<MessageQueue> queue);
std::shared_ptr<MessageQueue> FindQueue(HMQ hmq);
std::shared_ptr<MessageQueue> RemoveQueue(HMQ hmq);
size_t QueueCount();

// The calling thread's queue, or null.
std::shared_ptr<MessageQueue> CurrentMessageQueue();

// The time stamp of a queued message: milliseconds since the first one.
ULONG MessageTime();

}  // namespace platform::window
