// The look of an on-screen message box, as pure functions: the text wrapped
// into lines no wider than a limit, and the box sized round the lines with
// its one OK button below them (and a caption band above them where it has
// one), centred over its owner and kept on the desktop.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/rect.h"
#include "platform/types.h"
#include "text/font.h"

namespace platform::dialogs {

using MeasureText = std::function<int(std::string_view)>;

// Breaks at line feeds (a CR before one is dropped), then between words,
// dropping the blanks at each break; a word wider than `maxWidth` is cut
// between characters (never inside one), at least one character a line.
std::vector<std::string> WrapText(std::string_view text, int maxWidth, const MeasureText& measure);

struct MessageBoxLayout {
    graphics::Rect box;                 // on the desktop
    std::vector<graphics::Rect> lines;  // one per text line, in the box; the text sits on each one's baseline
    int baselineOffset = 0;             // from a line's bottom to its baseline
    graphics::Rect button;              // in the box
    graphics::Rect caption;             // in the box: the band across its top, empty for none
};

struct MessageBoxMetrics {
    text::FontMetrics font;
    int buttonWidth = 0;
    int buttonHeight = 0;
    int margin = 0;  // round the text and between the text and the button
    // A caption band across the box's top, drawn by the box itself where no
    // window manager gives it a title bar: its height (0 for none) and the
    // width of the caption in it.
    int captionHeight = 0;
    int captionWidth = 0;
};

// `lineWidths` are the widths of the wrapped lines; `near` is the owner's
// rectangle on the desktop (empty: centre on the desktop).
MessageBoxLayout LayoutMessageBox(const std::vector<int>& lineWidths, const MessageBoxMetrics& metrics,
                                  const graphics::Rect& near, SIZEL desktop);

// The widest a line may be on a desktop of this size.
int MaxLineWidth(const text::FontMetrics& font, SIZEL desktop);

}  // namespace platform::dialogs
