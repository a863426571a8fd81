// Test-only: run the platform with another module in place of the program's.
#pragma once

#include "platform/resource.h"

namespace platform::host {

// nullptr returns to the program's own ProgramModule.
void SetProgramModule(const MODULEDEF* module);

}  // namespace platform::host
