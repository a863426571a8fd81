// The state a list box window keeps beside its model, shared with the host
// hook that reads it.
#pragma once

#include <memory>

#include "controls/listbox/listbox_model.h"
#include "platform/window.h"

namespace platform::controls {

struct ListBoxState {
    ListBoxModel model;
    HWND scrollBar = 0;
    bool focused = false;
    bool tracking = false;
};

// Null for a window that is not a list box; only on the list box's thread.
std::shared_ptr<ListBoxState> ListBoxStateOf(HWND hwnd);

}  // namespace platform::controls
