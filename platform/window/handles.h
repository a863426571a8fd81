// Handles of the window-system objects: windows and message queues. Their
// kinds differ from the graphics ones, and 0 and the well-known windows 1 to
// 4 never find an object.
#pragma once

#include "common/handle_table.h"

namespace platform::window {

enum class HandleKind : uint32_t { window = 5, queue = 6 };

template <typename T, HandleKind kKind>
using HandleTable = platform::HandleTable<T, static_cast<uint32_t>(kKind)>;

}  // namespace platform::window
