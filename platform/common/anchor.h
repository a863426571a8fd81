// Anchor blocks: one per thread that connected with WinInitialize. Each one
// keeps the last error of the calls made on its behalf, from any thread: the
// window system, the graphics calls and the dialogs all record there.
#pragma once

#include "platform/types.h"

namespace platform {

HAB CreateAnchor();
bool DestroyAnchor(HAB hab);
bool IsValidAnchor(HAB hab);
void SetLastError(HAB hab, ERRORID error);
ERRORID TakeLastError(HAB hab);

}  // namespace platform
