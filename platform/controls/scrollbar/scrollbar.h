// The scroll bar class WC_SCROLLBAR (SBS_VERT or SBS_HORZ): a range and a
// slider position set by its owner, mouse and forwarded-key notifications
// sent back to the owner as WM_VSCROLL / WM_HSCROLL.
#pragma once

namespace platform::controls::scrollbar {

// Start-up: registers WC_SCROLLBAR.
void RegisterScrollBarClass();

}  // namespace platform::controls::scrollbar
