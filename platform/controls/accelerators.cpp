// Matching a key against the entries of an accelerator table, and the hook
// that applies the table of the frame (FCF_ACCELTABLE) to its keys, giving
// the frame WM_COMMAND(cmd, CMDSRC_ACCELERATOR).
#include "controls/accelerators.h"

#include "common/ascii.h"
#include "controls/builtin.h"
#include "window/control.h"

namespace platform::controls::accel {
namespace {

bool Held(USHORT flags, USHORT kc) { return (flags & kc) != 0; }

bool Matches(const ACCEL& entry, USHORT flags, USHORT character, USHORT vk) {
    if (Held(flags, KC_CTRL) != ((entry.fs & AF_CONTROL) != 0)) return false;
    if (Held(flags, KC_ALT) != ((entry.fs & AF_ALT) != 0)) return false;
    const bool wantsShift = (entry.fs & AF_SHIFT) != 0;
    if ((entry.fs & AF_VIRTUALKEY) != 0) {
        return Held(flags, KC_VIRTUALKEY) && vk == entry.key && Held(flags, KC_SHIFT) == wantsShift;
    }
    if (wantsShift && !Held(flags, KC_SHIFT)) return false;
    return character != 0 && ascii::EqualIgnoringCase(character, entry.key);
}

// The hook: true when the key gave a command.
bool TranslateFrameKey(HWND frame, const QMSG& wmChar) {
    const ACCELTABLEDEF* table = window::FrameAccelTable(frame);
    if (table == nullptr) return false;
    const std::optional<USHORT> command = Translate(*table, wmChar.mp1, wmChar.mp2);
    if (!command) return false;
    WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(*command), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    return true;
}

}  // namespace

std::optional<USHORT> Translate(const ACCELTABLEDEF& table, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if (Held(flags, KC_KEYUP) || table.pAccel == nullptr) return std::nullopt;
    const USHORT character = SHORT1FROMMP(mp2);
    const USHORT vk = Held(flags, KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : USHORT{0};
    for (USHORT i = 0; i < table.cAccel; ++i) {
        if (Matches(table.pAccel[i], flags, character, vk)) return table.pAccel[i].cmd;
    }
    return std::nullopt;
}

void InstallAccelerators() { window::InstallAcceleratorHook(TranslateFrameKey); }

}  // namespace platform::controls::accel
