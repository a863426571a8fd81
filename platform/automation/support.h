// What the automation's parts share: the headless display (or null when the
// open display is another), the loud failure, and window lookups.
#pragma once

#include <string>

#include "display/headless.h"
#include "platform/window.h"

namespace platform::automation {

// The open display when it is the headless one.
display::HeadlessDisplay* Headless();

// Ends the process, saying why on stderr.
[[noreturn]] void Fail(const std::string& why);

// The native window of the window's top-level window (0 if it has none) and
// the window's offset from that top-level window's lower-left corner.
display::WindowId NativeOf(HWND hwnd, POINTL* offsetInTop = nullptr);

}  // namespace platform::automation
