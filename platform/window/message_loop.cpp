// One pass of a loop looks for work in a fixed order (sends, display input,
// posted messages, generated messages) and waits on the queue's event source
// only when all of them came up empty. Every producer wakes that source after
// adding its work, so a wake that lands between the look and the wait ends
// the wait at once. The installed hooks are swapped whole, so that a loop
// always sees one consistent set.
#include "window/message_loop.h"

#include <mutex>

#include "common/no_destructor.h"
#include "kernel/suspension.h"
#include "window/dispatch.h"
#include "window/message_box.h"

namespace platform::window {
namespace {

struct HookSlot {
    std::mutex mutex;
    std::shared_ptr<const LoopHooks> hooks = std::make_shared<const LoopHooks>();
};

HookSlot& hookSlot() {
    static NoDestructor<HookSlot> instance;
    return *instance;
}

}  // namespace

void InstallLoopHooks(LoopHooks hooks) {
    auto installed = std::make_shared<const LoopHooks>(std::move(hooks));
    HookSlot& slot = hookSlot();
    std::lock_guard lock(slot.mutex);
    slot.hooks = std::move(installed);
}

std::shared_ptr<const LoopHooks> CurrentLoopHooks() {
    HookSlot& slot = hookSlot();
    std::lock_guard lock(slot.mutex);
    return slot.hooks;
}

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
