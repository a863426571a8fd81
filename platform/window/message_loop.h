// The heart of every message loop: WinGetMsg, and later the nested loops of
// modal dialogs and message boxes, take their next message here.
#pragma once

#include "platform/window.h"
#include "window/queue.h"

namespace platform::window {

// Waits until `queue` (the calling thread's) has a message that `filter`
// lets through and moves it into `qmsg`, delivering incoming sends while it
// waits. Returns false when that message is WM_QUIT.
bool GetMessage(MessageQueue& queue, HMQ hmq, const MessageFilter& filter, QMSG& qmsg);

}  // namespace platform::window
