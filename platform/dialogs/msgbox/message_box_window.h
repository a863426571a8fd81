// An on-screen message box: a top-level window of kind MessageBox titled with
// the caption, the text wrapped into static lines, and one OK button. It is a
// dialog (dialogs/dialog_window.h), so it disables its owner while it is up;
// Enter, Space, Esc and a click on OK all answer it.
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"
#include "window/message_box.h"

namespace platform::dialogs {

// Runs the box on the calling thread, which has a queue and owns the owner
// (if any); returns MBID_OK, or MBID_ERROR when the box could not be made or
// went without an answer.
USHORT RunMessageBoxHere(const window::MessageBoxRequest& request);

struct OpenBox {
    HWND box = 0;
    HWND owner = 0;
    std::string caption;
    std::string text;
};

// The boxes on screen, oldest first.
std::vector<OpenBox> OpenBoxes();

}  // namespace platform::dialogs
