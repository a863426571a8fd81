// How a thread connects to the window system, and the window system's start
// with its built-in parts. A thread connects once (a second WinInitialize on
// the same thread returns the same anchor block, which one WinTerminate then
// ends). The list of parts sits here, above every layer that brings one, so
// that the window system itself names none of them.
#include "common/anchor.h"
#include "controls/accel/accel.h"
#include "controls/button/button_control.h"
#include "controls/listbox/listbox_control.h"
#include "controls/menu/menu.h"
#include "controls/scrollbar/scrollbar.h"
#include "controls/static/static_control.h"
#include "dialogs/msgbox/screen_presenter.h"
#include "kernel/suspension.h"
#include "platform/window.h"
#include "window/startup.h"
#include "window/thread_context.h"

namespace platform::module {
namespace {

// The control classes and the hooks they install, and the presenter that
// puts message boxes on screen.
void RegisterBuiltInParts() {
    controls::menu::RegisterMenuClass();
    controls::scrollbar::RegisterScrollBarClass();
    controls::accel::InstallAccelerators();
    controls::RegisterStaticClass();
    controls::RegisterButtonClass();
    controls::RegisterListBoxClass();
    dialogs::InstallScreenPresenter();
}

}  // namespace
}  // namespace platform::module

using platform::window::CurrentAnchor;
using platform::window::SetCurrentAnchor;

extern "C" {

HAB WinInitialize(USHORT) {
    platform::kernel::SuspensionPoint();
    platform::window::EnsureWindowSystem(platform::module::RegisterBuiltInParts);
    if (platform::IsValidAnchor(CurrentAnchor())) return CurrentAnchor();
    const HAB hab = platform::CreateAnchor();
    SetCurrentAnchor(hab);
    return hab;
}

BOOL WinTerminate(HAB hab) {
    platform::kernel::SuspensionPoint();
    if (!platform::DestroyAnchor(hab)) return FALSE;
    if (CurrentAnchor() == hab) SetCurrentAnchor(0);
    return TRUE;
}

}  // extern "C"
