// Dialog units, the coordinates of dialog templates: one horizontal unit is a
// quarter of the dialog font's average character width, one vertical unit an
// eighth of its height. The dialog font is the controls' own
// (controls/control_support.h).
#pragma once

#include <cstdint>

#include "graphics/rect.h"
#include "platform/types.h"
#include "text/font.h"

namespace platform::dialogs {

struct DialogUnits {
    int charWidth = 8;    // pels of 4 horizontal units
    int charHeight = 15;  // pels of 8 vertical units

    friend constexpr bool operator==(const DialogUnits&, const DialogUnits&) = default;
};

DialogUnits UnitsOf(const text::FontMetrics& metrics);

// Pels of a coordinate in units, rounded to the nearest pel (halves up).
int32_t HorizontalPels(DialogUnits units, int64_t x);
int32_t VerticalPels(DialogUnits units, int64_t y);

// A template rectangle in pels. Its edges are converted one by one, so items
// that meet in units meet in pels.
graphics::Rect ToPels(DialogUnits units, int64_t x, int64_t y, int64_t cx, int64_t cy);

// The units of the dialog font (the defaults above when it is missing).
DialogUnits DialogFontUnits();

}  // namespace platform::dialogs
