// Anchor blocks: one per thread that connected with WinInitialize. Each one
// keeps the last error of the calls made on its behalf, from any thread.
#pragma once

#include "platform/types.h"

namespace platform::window {

HAB CreateAnchor();
bool DestroyAnchor(HAB hab);
bool IsValidAnchor(HAB hab);
void SetLastError(HAB hab, ERRORID error);
ERRORID TakeLastError(HAB hab);

}  // namespace platform::window
