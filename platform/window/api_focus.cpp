// C entry points for the focus, the active window and the mouse capture. The
// desktop argument must be HWND_DESKTOP (or 0).
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "window/focus.h"
#include "window/thread_context.h"

using namespace platform::window;

namespace {

// Each entry point passes its suspension point, checks the desktop argument with IsDesktop and
// hands over to the focus functions. The setters record PMERR_INVALID_HWND on failure, while the
// queries answer a wrong desktop with a plain 0 and record nothing.
bool IsDesktop(HWND hwnd) { return hwnd == 0 || hwnd == HWND_DESKTOP; }

}  // namespace

extern "C" {

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus) {
    platform::kernel::SuspensionPoint();
    // The desktop is passed on as 0. A wrong desktop argument stops the test before SetFocus runs,
    // so the focus stays as it was.
    if (!IsDesktop(hwndDesktop) || !SetFocus(hwndSetFocus == HWND_DESKTOP ? 0 : hwndSetFocus)) {
        RecordError(PMERR_INVALID_HWND);
        return FALSE;
    }
    return TRUE;
}

HWND WinQueryFocus(HWND hwndDesktop, BOOL) {
    platform::kernel::SuspensionPoint();
    return IsDesktop(hwndDesktop) ? FocusWindow() : 0;
}

HWND WinQueryActiveWindow(HWND hwndDesktop, BOOL) {
    platform::kernel::SuspensionPoint();
    return IsDesktop(hwndDesktop) ? ActiveWindow() : 0;
}

BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd) {
    platform::kernel::SuspensionPoint();
    // Unlike in WinSetFocus, the handle goes through unchanged, HWND_DESKTOP included.
    if (!IsDesktop(hwndDesktop) || !SetCapture(hwnd)) {
        RecordError(PMERR_INVALID_HWND);
        return FALSE;
    }
    return TRUE;
}

HWND WinQueryCapture(HWND hwndDesktop, BOOL) {
    platform::kernel::SuspensionPoint();
    return IsDesktop(hwndDesktop) ? CaptureWindow() : 0;
}

}  // extern "C"
