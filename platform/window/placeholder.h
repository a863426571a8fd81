// Placeholder classes for WC_MENU and WC_SCROLLBAR, registered only where no
// built-in part registered the real one.
#pragma once

namespace platform::window {

void RegisterMissingPlaceholders();

}  // namespace platform::window
