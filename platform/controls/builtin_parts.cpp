// The one list of the window system's built-in parts: the control classes and
// the hooks they install. The window system calls it once, on the first
// WinInitialize, after registering its own frame class.
#include "window/startup.h"

#include "controls/accel/accel.h"
#include "controls/button/button_control.h"
#include "controls/listbox/listbox_control.h"
#include "controls/menu/menu.h"
#include "controls/msgbox/screen_presenter.h"
#include "controls/scrollbar/scrollbar.h"
#include "controls/static/static_control.h"

namespace platform::window {

void RegisterBuiltInParts() {
    controls::menu::RegisterMenuClass();
    controls::scrollbar::RegisterScrollBarClass();
    controls::accel::InstallAccelerators();
    controls::RegisterStaticClass();
    controls::RegisterButtonClass();
    controls::RegisterListBoxClass();
    controls::InstallScreenPresenter();
}

}  // namespace platform::window
