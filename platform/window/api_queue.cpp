// C entry points for message queues and the message loop. A thread has at
// most one queue, which only that thread may destroy.
#include "common/anchor.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "window/dispatch.h"
#include "window/lifecycle.h"
#include "window/message_box.h"
#include "window/message_loop.h"
#include "window/queue.h"
#include "window/thread_context.h"

using namespace platform::window;
using platform::IsValidAnchor;
using platform::SetLastError;

extern "C" {

// cmsg is the capacity of the queue; 0 asks for the default.
HMQ WinCreateMsgQueue(HAB hab, SHORT cmsg) {
    platform::kernel::SuspensionPoint();
    if (!IsValidAnchor(hab)) return 0;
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
    DestroyQueueWindows(hmq);
    if (const auto queue = RemoveQueue(hmq)) queue->Close();
    SetCurrentQueue(0);
    return TRUE;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, USHORT msgFilterFirst, USHORT msgFilterLast) {
    platform::kernel::SuspensionPoint();
    if (pqmsg == nullptr || !IsValidAnchor(hab)) return FALSE;
    *pqmsg = QMSG{};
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
