// The device capabilities that DevQueryCaps reports. The display is true
// colour; its size is set by the display in use.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform::graphics {

// The size reported as CAPS_WIDTH and CAPS_HEIGHT; 1024 x 768 until a display
// sets its own.
void SetDisplaySize(int32_t width, int32_t height);

// The value of one capability; 0 for an index we do not know.
LONG QueryCapability(int64_t index);

}  // namespace platform::graphics
