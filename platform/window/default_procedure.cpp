// Default window processing, as one table indexed by message: a message with
// no entry (WM_COMMAND, WM_CREATE, WM_CHAR and every unknown one) does
// nothing and answers 0. The window system adds entries here as it grows.
#include <array>
#include <utility>

#include "window/dispatch.h"
#include "window/update.h"

namespace platform::window {
namespace {

using Handler = MRESULT (*)(HWND hwnd, MPARAM mp1, MPARAM mp2);

// Closing a window ends its thread's message loop.
MRESULT Close(HWND hwnd, MPARAM, MPARAM) {
    PostMessage(hwnd, WM_QUIT, 0, 0);
    return 0;
}

// A window that does not paint has nothing left to paint, or WM_PAINT would
// come back for ever.
MRESULT Paint(HWND hwnd, MPARAM, MPARAM) {
    TakeUpdate(hwnd);
    return 0;
}

constexpr std::array<std::pair<USHORT, Handler>, 2> kDefaults{{
    {WM_CLOSE, Close},
    {WM_PAINT, Paint},
}};

}  // namespace

MRESULT DefaultProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    for (const auto& [message, handler] : kDefaults) {
        if (message == msg) return handler(hwnd, mp1, mp2);
    }
    return 0;
}

}  // namespace platform::window
