// What the window system knows about the calling thread: the anchor block it
// connected with and the message queue it created (0 for none: the decoder
// thread has neither). Errors of calls that take no anchor block are recorded
// on the calling thread's.
#pragma once

#include "platform/graphics.h"  // the PMERR_ codes
#include "platform/types.h"

namespace platform::window {

HAB CurrentAnchor();
void SetCurrentAnchor(HAB hab);
HMQ CurrentQueue();
void SetCurrentQueue(HMQ hmq);

// Records `error` on the calling thread's anchor block, if it has one.
void RecordError(ERRORID error);

}  // namespace platform::window
