// Anchor blocks: one per thread that connected with WinInitialize. Each one
// keeps the last error of the calls made on its behalf, from any thread: the
// window system, the graphics calls and the dialogs all record there. Beside
// them, the calling thread's connection: the anchor block it connected with
// and the message queue it created (0 for none: the decoder thread has
// neither).
#pragma once

#include "platform/graphics.h"  // the PMERR_ codes its callers record
#include "platform/types.h"

namespace platform {

HAB CreateAnchor();
bool DestroyAnchor(HAB hab);
bool IsValidAnchor(HAB hab);
void SetLastError(HAB hab, ERRORID error);
ERRORID TakeLastError(HAB hab);

HAB CurrentAnchor();
void SetCurrentAnchor(HAB hab);
HMQ CurrentQueue();
void SetCurrentQueue(HMQ hmq);

// Records `error` on the calling thread's anchor block, if it has one: where
// a call takes no anchor block, its error goes there.
void RecordError(ERRORID error);

}  // namespace platform
