// From a dialog template (resource.h: DLGTEMPLATEDEF) to a DialogPlan: every
// field checked, positions and sizes converted from dialog units, texts from
// the template's code page. The frame's position counts from the desktop's
// lower-left corner and is moved, if need be, so that the dialog stays on the
// desktop; an item's counts from the dialog's lower-left corner.
#pragma once

#include <cstddef>
#include <optional>

#include "dialogs/dialog_plan.h"
#include "dialogs/dialog_units.h"
#include "platform/resource.h"

namespace platform::dialogs {

inline constexpr size_t kMaxDialogItems = 255;
inline constexpr size_t kMaxTemplateText = 4096;  // bytes of one text; longer ones are refused

enum class TemplateError {
    none,
    wrongSize,      // cbData is not the size of a DLGTEMPLATEDEF
    notAFrame,      // the dialog's class is not WC_FRAME
    unknownCodePage,
    tooManyItems,
    missingItems,   // cItems > 0 with no item array
    missingClass,   // an item without a class name
    negativeSize,
    textTooLong,
};

struct TemplateLayout {
    std::optional<DialogPlan> plan;
    TemplateError error = TemplateError::none;
};

TemplateLayout LayoutTemplate(const DLGTEMPLATEDEF& dialog, ULONG cbData, DialogUnits units, SIZEL desktop);

// Moves `frame` onto a desktop of `desktop` size where it fits; a side that
// does not fit keeps the frame's left or top edge on the desktop.
graphics::Rect KeepOnDesktop(const graphics::Rect& frame, SIZEL desktop);

}  // namespace platform::dialogs
