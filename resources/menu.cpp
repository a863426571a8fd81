// The action-bar menu and the accelerator table, both resource id 1. A tilde
// marks an item's mnemonic; the tab before "F3" puts the accelerator text at
// the right of the pull-down.
#include "resources/resources.h"

static const MENUITEMDEF aMenuItems[] = {
    {0, MIS_TEXT | MIS_SUBMENU, 0, 400, "~File"},
    {1, MIS_TEXT, 0, 401, "~Open..."},
    {1, MIS_TEXT, 0, 402, "~New"},
    {1, MIS_TEXT, 0, 403, "~Save..."},
    {1, MIS_TEXT, 0, 404, "Save ~As..."},
    {1, MIS_SEPARATOR, 0, 405, NULL},
    {1, MIS_TEXT, 0, 406, "A~bout..."},
    {0, MIS_TEXT | MIS_SUBMENU, 0, 500, "~Image"},
    {1, MIS_TEXT, 0, 501, "~Info..."},
    {0, MIS_TEXT | MIS_SUBMENU, 0, 200, "E~xit"},
    {1, MIS_TEXT, 0, 201, "E~xit\tF3"},
    {1, MIS_TEXT, 0, 202, "~Resume"},
};

const MENUDEF MainMenu = {CODEPAGE_850, sizeof aMenuItems / sizeof aMenuItems[0], aMenuItems};

static const ACCEL aAccelerators[] = {
    {AF_VIRTUALKEY, VK_F3, 201},
};

const ACCELTABLEDEF MainAccelerators = {CODEPAGE_850, sizeof aAccelerators / sizeof aAccelerators[0], aAccelerators};
