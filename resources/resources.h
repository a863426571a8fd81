// The program's resources, declared in this folder and found by the platform
// by type and id in the program's own module.
#ifndef KELVO_RESOURCES_H
#define KELVO_RESOURCES_H

#include <array>
#include <cstddef>

#include "platform.h"

#define ICON_SIZE 64
#define ICON_BITS_OFFSET 32
#define ICON_RESOURCE_SIZE (ICON_BITS_OFFSET + 2 * ICON_SIZE * ICON_SIZE / 8)

#define CODEPAGE_850 850

extern const std::array<BYTE, ICON_RESOURCE_SIZE> IconResource;
extern const MENUDEF MainMenu;
extern const ACCELTABLEDEF MainAccelerators;
extern const DLGTEMPLATEDEF OpenDialog;
extern const DLGTEMPLATEDEF InfoDialog;
extern const DLGTEMPLATEDEF AboutDialog;

#endif
