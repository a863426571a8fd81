// The routing of sends and posts. Lookups copy what they need out of the
// window table (procedure, queue handle) and let go of it before any
// procedure runs, so procedures may call back into the window system freely.
#include "window/dispatch.h"

#include "window/queue.h"
#include "window/send.h"
#include "window/thread_context.h"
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

}  // namespace platform::window
