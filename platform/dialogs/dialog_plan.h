// A dialog ready to be created: its frame and items in pels, texts in UTF-8.
// Templates become one (template_layout.h); message boxes build theirs
// directly.
#pragma once

#include <string>
#include <vector>

#include "graphics/rect.h"
#include "platform/types.h"

namespace platform::dialogs {

struct ItemPlan {
    std::string className;  // WC_STATIC, WC_BUTTON, WC_LISTBOX ... or a program class
    USHORT id = 0;
    std::string text;
    graphics::Rect rect;  // from the dialog's lower-left corner
    ULONG style = 0;
};

struct DialogPlan {
    std::string className;  // WC_FRAME
    USHORT id = 0;
    graphics::Rect frame;  // on the desktop
    ULONG style = 0;
    ULONG createFlags = 0;
    std::string text;
    std::vector<ItemPlan> items;  // in template order: tab order and z-order, first on top
};

}  // namespace platform::dialogs
