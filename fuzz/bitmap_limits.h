// The bitmap limits every fuzz target decodes under. Bitmaps above 2^20 pels
// are refused by the platform's own "too large" path, as the default 2^28
// would be: a few bytes can ask for a picture of gigabytes, which proves
// nothing more and takes seconds under the sanitizers. Those above 2^19 pels
// (2 MiB at four bytes a pel) fail as out of memory, as under a memory
// budget, so that both refusals are met.
#pragma once

#include <cstdint>

#include "platform/host/graphics.h"

namespace kelvo::fuzz {

inline void SetBitmapLimits() {
    platform::host::SetBitmapPelLimit(int64_t{1} << 20);
    platform::host::SetBitmapByteLimit(int64_t{1} << 21);
}

}  // namespace kelvo::fuzz
