// The heart of every message loop: WinGetMsg and the nested loops of modal
// dialogs and message boxes take their next message here, and the rest of
// the window system plugs into each pass. Each time a loop looks for work it
// first delivers the sends waiting for its thread, then lets `pumpInput` turn
// a display's pending input into queued messages, then takes the oldest
// posted message; only when none is left may `generate` make one (WM_PAINT
// for a window with an update area, which is why a paint never overtakes a
// posted message). Both hooks run on the queue's own thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/window.h"
#include "window/queue.h"

namespace platform::window {

struct LoopHooks {
    std::function<void(HMQ hmq)> pumpInput;
    std::function<bool(HMQ hmq, const MessageFilter& filter, QMSG& qmsg)> generate;
};

void InstallLoopHooks(LoopHooks hooks);
std::shared_ptr<const LoopHooks> CurrentLoopHooks();

// Waits until `queue` (the calling thread's) has a message that `filter`
// lets through and moves it into `qmsg`, delivering incoming sends while it
// waits. Returns false when that message is WM_QUIT.
bool GetMessage(MessageQueue& queue, HMQ hmq, const MessageFilter& filter, QMSG& qmsg);

}  // namespace platform::window
