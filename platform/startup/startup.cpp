// How a thread connects to the window system, and the window system's start,
// once per process on the first WinInitialize. A thread connects once (a
// second WinInitialize on the same thread returns the same anchor block,
// which one WinTerminate then ends). The list of what the start registers
// sits here, above every layer that brings a part, so that the window system
// itself names none of them: it is a table, as SDL2's list of video
// backends, and the start calls each entry once.
#include <mutex>

#include "common/anchor.h"
#include "controls/builtin.h"
#include "dialogs/msgbox/screen_presenter.h"
#include "kernel/suspension.h"
#include "platform/window.h"
#include "window/control.h"
#include "window/frame.h"
#include "window/input.h"
#include "window/message_loop.h"
#include "window/paint.h"

namespace platform::startup {
namespace {

// What the start brings into being, in order: the frame class, the control
// classes and the hooks they install, the presenter that puts message boxes
// on screen, and last the loop hooks that pump the display's input and make
// WM_PAINT. A new built-in part is one line here.
constexpr void (*kBuiltInParts[])() = {
    [] { window::RegisterBuiltInClass(WC_FRAME, window::FrameProcedure); },
    controls::menu::RegisterMenuClass,
    controls::scrollbar::RegisterScrollBarClass,
    controls::accel::InstallAccelerators,
    controls::RegisterStaticClass,
    controls::RegisterButtonClass,
    controls::RegisterListBoxClass,
    dialogs::InstallScreenPresenter,
    [] { window::InstallLoopHooks(window::LoopHooks{window::PumpInput, window::GeneratePaint}); },
};

void StartWindowSystem() {
    for (const auto start : kBuiltInParts) start();
}

}  // namespace
}  // namespace platform::startup

using platform::CurrentAnchor;
using platform::SetCurrentAnchor;

extern "C" {

HAB WinInitialize(USHORT) {
    platform::kernel::SuspensionPoint();
    static std::once_flag started;
    std::call_once(started, platform::startup::StartWindowSystem);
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
