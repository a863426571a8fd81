// Handles of the graphics objects: device contexts, presentation spaces and
// bitmaps, each kind in a table of its own.
#pragma once

#include "common/handle_table.h"

namespace platform::graphics {

enum class HandleKind : uint32_t { deviceContext = 1, presentationSpace = 2, bitmap = 3 };

template <typename T, HandleKind kKind>
using HandleTable = platform::HandleTable<T, static_cast<uint32_t>(kKind)>;

}  // namespace platform::graphics
