// Test and tool hooks of the dialogs and message boxes (C++ only, not part of
// the program's API): whether message boxes appear on screen, the boxes that
// are up, and what a list box holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform::host {

enum class MessageBoxMode {
    Automatic,  // on screen when the sdl display is open, else recorded only
    Recorded,   // recorded and answered MBID_OK at once, on the calling thread
    OnScreen,   // on screen on any display (the automation API's choice)
};

// Automatic until changed; applies to the boxes raised from then on.
void SetMessageBoxMode(MessageBoxMode mode);
MessageBoxMode QueryMessageBoxMode();

struct OpenMessageBox {
    HWND box;      // its top-level window; its OK button has the id MBID_OK
    HWND owner;
    std::string caption;
    std::string text;
};

// The message boxes on screen now, oldest first.
std::vector<OpenMessageBox> OpenMessageBoxes();

struct ListBoxContents {
    std::vector<std::string> items;
    int selection;  // LIT_NONE for none
    int top;        // the first entry shown
};

// Read through the list box's own messages (so from any thread); nullopt for
// a window that is not a list box.
std::optional<ListBoxContents> ReadListBox(HWND listBox);

}  // namespace platform::host
