// The dialogs that exist, by frame handle: the items the dialog manager
// navigates (in template order) and the result WinDismissDlg leaves for the
// modal loop. A record lives from the dialog's creation until its modal loop
// has destroyed it.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/window.h"

namespace platform::dialogs {

struct DialogRecord {
    explicit DialogRecord(HWND dialog) : hwnd(dialog) {}

    const HWND hwnd;
    std::vector<HWND> items;  // the dialog's thread only
    std::atomic<bool> dismissed{false};
    std::atomic<USHORT> result{DID_ERROR};
};

void AddDialog(std::shared_ptr<DialogRecord> record);
std::shared_ptr<DialogRecord> FindDialog(HWND hwnd);
void RemoveDialog(HWND hwnd);

// The dialog that `hwnd` is or lies in (its nearest ancestor that is one), 0
// for none.
HWND DialogOf(HWND hwnd);

}  // namespace platform::dialogs
