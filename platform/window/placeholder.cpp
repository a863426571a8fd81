// Stand-ins for the frame controls until their own classes are registered:
// they paint the face colour and answer every message with 0, so a frame can
// be made and laid out with all its parts.
#include "window/placeholder.h"

#include "window/classes.h"
#include "window/control.h"
#include "window/dispatch.h"

namespace platform::window {
namespace {

MRESULT PlaceholderProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        Paint(hwnd, [](Canvas& canvas) { canvas.Fill(canvas.Bounds(), look::kFace); });
        return 0;
    }
    return DefaultProcedure(hwnd, msg, mp1, mp2);
}

}  // namespace

void RegisterMissingPlaceholders() {
    for (PCSZ name : {WC_MENU, WC_SCROLLBAR}) {
        if (FindClass(name) == nullptr) RegisterBuiltInClass(name, PlaceholderProcedure, CS_SIZEREDRAW);
    }
}

}  // namespace platform::window
