// The frame's accelerator table at work: a key hook of the window system that
// turns a key of the active frame into the WM_COMMAND its table names, posted
// to the frame (which passes it to its client) in place of the WM_CHAR.
#pragma once

#include "platform/window.h"

namespace platform::controls::accel {

// The hook itself: true when the key gave a command.
bool TranslateFrameKey(HWND frame, const QMSG& wmChar);

// Start-up: installs the hook.
void InstallAccelerators();

}  // namespace platform::controls::accel
