// The message box presenter of the window system (window/message_box.h) that
// puts boxes on screen. It runs each box on its owner's thread: directly when
// that is the calling thread, else handed over as a task while the caller
// waits (inside a SafeWait, so a decoder thread waiting for its box counts as
// stopped). Whether boxes appear at all follows host::SetMessageBoxMode.
#pragma once

namespace platform::controls {

// Installs the presenter (the start-up function of this folder).
void InstallScreenPresenter();

}  // namespace platform::controls
