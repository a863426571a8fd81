// The C entry point for message boxes. The parent is the desktop (or 0) or a
// window, the owner none or a window; anything else gets MBID_ERROR and no
// report. Any thread may call it, one without a queue included.
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "window/message_box.h"
#include "window/thread_context.h"
#include "window/window_table.h"

using namespace platform::window;

extern "C" {

USHORT WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, USHORT idWindow,
                     USHORT flStyle) {
    platform::kernel::SuspensionPoint();
    {
        auto windows = Windows().Lock();
        const bool parentUsable =
            hwndParent == 0 || hwndParent == HWND_DESKTOP || windows.Find(hwndParent) != nullptr;
        const bool ownerUsable = hwndOwner == 0 || windows.Find(hwndOwner) != nullptr;
        if (!parentUsable || !ownerUsable) {
            RecordError(PMERR_INVALID_HWND);
            return MBID_ERROR;
        }
    }
    return RunMessageBox(MessageBoxRequest{hwndParent, hwndOwner, pszText == nullptr ? "" : pszText,
                                           pszCaption == nullptr ? "" : pszCaption, idWindow, flStyle});
}

}  // extern "C"
