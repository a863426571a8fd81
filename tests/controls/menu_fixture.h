// The menu the tests drive: the shape of KELVO's own (three pull-downs, a
// separator, an accelerator text), plus a bar item without a pull-down, and
// WM_CHAR parameters as the window system builds them.
#pragma once

#include "platform.h"
#include "platform/resource.h"

namespace kelvo::test {

inline constexpr MENUITEMDEF kItems[] = {
    {0, MIS_TEXT | MIS_SUBMENU, 0, 400, "~File"},
    {1, MIS_TEXT, 0, 401, "~Open..."},
    {1, MIS_TEXT, 0, 402, "~New"},
    {1, MIS_SEPARATOR, 0, 405, nullptr},
    {1, MIS_TEXT, 0, 406, "A~bout..."},
    {0, MIS_TEXT | MIS_SUBMENU, 0, 500, "~Image"},
    {1, MIS_TEXT, 0, 501, "~Info..."},
    {0, MIS_TEXT | MIS_SUBMENU, 0, 200, "E~xit"},
    {1, MIS_TEXT, 0, 201, "E~xit\tF3"},
    {1, MIS_TEXT, 0, 202, "~Resume"},
    {0, MIS_TEXT, 0, 300, "~Help"},
};
inline constexpr MENUDEF kMenu = {850, sizeof kItems / sizeof kItems[0], kItems};

inline constexpr ACCEL kAccels[] = {
    {AF_VIRTUALKEY, VK_F3, 201},
    {AF_CHAR | AF_CONTROL, 'o', 401},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F3, 202},
};
inline constexpr ACCELTABLEDEF kAccelTable = {850, sizeof kAccels / sizeof kAccels[0], kAccels};

struct Char {
    MPARAM mp1;
    MPARAM mp2;
};

inline Char VirtualKey(USHORT vk, USHORT extraFlags = 0, USHORT character = 0) {
    const USHORT flags = static_cast<USHORT>(KC_VIRTUALKEY | (character != 0 ? KC_CHAR : 0) | extraFlags);
    return {MPFROM2SHORT(flags, 1), MPFROM2SHORT(character, vk)};
}

inline Char Character(char32_t c, USHORT extraFlags = 0) {
    return {MPFROM2SHORT(KC_CHAR | extraFlags, 1), MPFROM2SHORT(static_cast<USHORT>(c), 0)};
}

}  // namespace kelvo::test
