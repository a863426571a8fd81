// The record of every message box raised, in the order the calls were made
// from whatever threads, and the observer that sees each one as it is made
// (tools print them). The record keeps the most recent kMaxReports, or fewer
// where a host has set a lower limit.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/host/window.h"

namespace platform::window {

inline constexpr size_t kMaxReports = 65536;

// Records `report` and shows it to the observer before returning; reports
// reach the observer one at a time, in the order they are recorded. The
// observer must not raise a message box itself.
void RecordReport(const host::Report& report);

}  // namespace platform::window
