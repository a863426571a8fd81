// One pass of a loop looks for work in a fixed order (sends, display input,
// posted messages, generated messages) and waits on the queue's event source
// only when all of them came up empty. Every producer wakes that source after
// adding its work, so a wake that lands between the look and the wait ends
// the wait at once.
#include "window/message_loop.h"

#include "kernel/suspension.h"
#include "window/loop_hooks.h"
#include "window/message_box.h"
#include "window/send.h"

namespace platform::window {

bool GetMessage(MessageQueue& queue, HMQ hmq, const MessageFilter& filter, QMSG& qmsg) {
    EndReportRun();
    for (;;) {
        DeliverSends(queue);
        const std::shared_ptr<const LoopHooks> hooks = CurrentLoopHooks();
        if (hooks->pumpInput) hooks->pumpInput(hmq);
        if (queue.TakePosted(filter, qmsg)) break;
        if (hooks->generate && hooks->generate(hmq, filter, qmsg)) break;
        kernel::SafeWait waiting;
        queue.SetWaiting(true);
        queue.Source().Wait(EventSource::kForever);
        queue.SetWaiting(false);
    }
    return qmsg.msg != WM_QUIT;
}

}  // namespace platform::window
