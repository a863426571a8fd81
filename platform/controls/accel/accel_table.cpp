// Matching a key against the entries of an accelerator table.
#include "controls/accel/accel_table.h"

#include "common/ascii.h"

namespace platform::controls::accel {
namespace {

// Translate unpacks a WM_CHAR's flags, character and virtual key once, then tries the entries in
// table order through Matches; the first match gives the command, so a later entry for the same
// key is never reached.
bool Held(USHORT flags, USHORT kc) { return (flags & kc) != 0; }

bool Matches(const ACCEL& entry, USHORT flags, USHORT character, USHORT vk) {
    // Both ways must agree: Ctrl+Alt+X fails an entry that has only AF_CONTROL.
    if (Held(flags, KC_CTRL) != ((entry.fs & AF_CONTROL) != 0)) return false;
    if (Held(flags, KC_ALT) != ((entry.fs & AF_ALT) != 0)) return false;
    const bool wantsShift = (entry.fs & AF_SHIFT) != 0;
    if ((entry.fs & AF_VIRTUALKEY) != 0) {
        return Held(flags, KC_VIRTUALKEY) && vk == entry.key && Held(flags, KC_SHIFT) == wantsShift;
    }
    if (wantsShift && !Held(flags, KC_SHIFT)) return false;
    // The zero test keeps a key without a character from matching an entry whose key is 0.
    return character != 0 && ascii::EqualIgnoringCase(character, entry.key);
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

}  // namespace platform::controls::accel
