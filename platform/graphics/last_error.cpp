// WinGetLastError: the last error recorded on an anchor block, from any
// thread, handed out once.
#include "common/anchor.h"
#include "platform/graphics.h"

ERRORID WinGetLastError(HAB hab) { return platform::TakeLastError(hab); }
