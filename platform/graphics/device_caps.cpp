// Capabilities of the true-colour display. A colour index is the RGB value
// itself, so the largest index (CAPS_COLOR_INDEX) is 0xFFFFFF and there is no
// colour table to load. Window and memory device contexts answer alike.
#include "graphics/device_caps.h"

#include <atomic>

#include "platform/graphics.h"

namespace platform::graphics {
namespace {

std::atomic<int32_t> displayWidth{1024};
std::atomic<int32_t> displayHeight{768};

}  // namespace

void SetDisplaySize(int32_t width, int32_t height) {
    displayWidth.store(width, std::memory_order_relaxed);
    displayHeight.store(height, std::memory_order_relaxed);
}

LONG QueryCapability(int64_t index) {
    switch (index) {
        case CAPS_COLORS: return 16777216;
        case CAPS_COLOR_PLANES: return 1;
        case CAPS_COLOR_BITCOUNT: return 24;
        case CAPS_COLOR_TABLE_SUPPORT: return 0;
        case CAPS_PHYS_COLORS: return 16777216;
        case CAPS_COLOR_INDEX: return 0xFFFFFF;
        case CAPS_WIDTH: return displayWidth.load(std::memory_order_relaxed);
        case CAPS_HEIGHT: return displayHeight.load(std::memory_order_relaxed);
        default: return 0;
    }
}

}  // namespace platform::graphics
