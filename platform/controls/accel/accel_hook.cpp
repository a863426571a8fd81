// The accelerator hook: the table comes from the frame (FCF_ACCELTABLE), the
// match from accel_table, and the command goes to the frame as
// WM_COMMAND(cmd, CMDSRC_ACCELERATOR).
#include "controls/accel/accel.h"
#include "controls/accel/accel_table.h"
#include "window/control.h"

namespace platform::controls::accel {

bool TranslateFrameKey(HWND frame, const QMSG& wmChar) {
    const ACCELTABLEDEF* table = window::FrameAccelTable(frame);
    if (table == nullptr) return false;
    const std::optional<USHORT> command = Translate(*table, wmChar.mp1, wmChar.mp2);
    if (!command) return false;
    WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(*command), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    return true;
}

void InstallAccelerators() { window::InstallAcceleratorHook(TranslateFrameKey); }

}  // namespace platform::controls::accel
