// WinGetLastError: the last error recorded on an anchor block, from any
// thread, handed out once.
#include "platform/graphics.h"
#include "window/anchor.h"

ERRORID WinGetLastError(HAB hab) { return platform::window::TakeLastError(hab); }
