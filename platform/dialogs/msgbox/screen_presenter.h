// The message box presenter of the window system (window/message_box.h) that
// puts boxes on screen. It runs each box on its owner's thread: directly when
// that is the calling thread, else handed over as a task while the caller
// waits (inside a SafeWait, so a decoder thread waiting for its box counts as
// stopped). Whether boxes appear at all follows host::SetMessageBoxMode.
#pragma once

namespace platform::dialogs {

// Installs the presenter (once, at the window system's start).
void InstallScreenPresenter();

}  // namespace platform::dialogs
