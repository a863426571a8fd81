// Resources and exports of a module, declared as plain tables. The program
// describes its own module (module handle 0) in one MODULEDEF named
// ProgramModule; the platform finds a resource there by type and id, and a
// window or dialog procedure by its exported name or ordinal.
#ifndef KELVO_PLATFORM_RESOURCE_H
#define KELVO_PLATFORM_RESOURCE_H

#include "platform/types.h"
#include "platform/window.h"

#ifdef __cplusplus
extern "C" {
#endif

// Menus (RT_MENU): items in order; an item of level 0 is on the action bar,
// the items of level 1 after it form its pull-down. A tilde marks the next
// letter as the item's mnemonic; a tab separates the accelerator text, which
// the pull-down shows aligned at the right.
typedef struct _MENUITEMDEF {
    USHORT usLevel;
    USHORT afStyle;      // MIS_TEXT, MIS_SUBMENU, MIS_SEPARATOR
    USHORT afAttribute;  // MIA_DISABLED, MIA_CHECKED
    USHORT id;
    PCSZ pszText;
} MENUITEMDEF;

typedef struct _MENUDEF {
    USHORT usCodepage;
    USHORT cItems;
    const MENUITEMDEF* pItems;
} MENUDEF;

// Accelerator tables (RT_ACCELTABLE).
typedef struct _ACCEL {
    USHORT fs;   // AF_VIRTUALKEY, AF_CHAR, AF_SHIFT, AF_CONTROL, AF_ALT
    USHORT key;  // a virtual key with AF_VIRTUALKEY, else a character
    USHORT cmd;
} ACCEL;

typedef struct _ACCELTABLEDEF {
    USHORT usCodepage;
    USHORT cAccel;
    const ACCEL* pAccel;
} ACCELTABLEDEF;

// Dialog templates (RT_DIALOG): the frame, then its items in order. Positions
// and sizes are in dialog units; the frame's position counts from the lower-
// left corner of its parent, an item's from the lower-left corner of the
// dialog.
typedef struct _DLGITEMDEF {
    PCSZ pszClass;  // WC_STATIC, WC_BUTTON, WC_LISTBOX ...
    USHORT id;
    PCSZ pszText;  // for SS_ICON: "#n", the pointer resource n
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    ULONG flStyle;
} DLGITEMDEF;

typedef struct _DLGTEMPLATEDEF {
    USHORT usCodepage;
    PCSZ pszClass;  // WC_FRAME
    USHORT id;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    ULONG flStyle;
    ULONG flCreateFlags;
    PCSZ pszText;
    USHORT cItems;
    const DLGITEMDEF* pItems;
} DLGTEMPLATEDEF;

// One resource: for RT_MENU a MENUDEF, for RT_ACCELTABLE an ACCELTABLEDEF, for
// RT_DIALOG a DLGTEMPLATEDEF, for RT_POINTER the bytes of the pointer format.
typedef struct _RESOURCEDEF {
    USHORT idType;
    USHORT idName;
    const void* pData;
    ULONG cbData;
} RESOURCEDEF;

typedef struct _EXPORTDEF {
    PCSZ pszName;
    USHORT usOrdinal;  // 0: by name only
    PFNWP pfn;
} EXPORTDEF;

typedef struct _MODULEDEF {
    PCSZ pszName;
    USHORT cResources;
    const RESOURCEDEF* pResources;
    USHORT cExports;
    const EXPORTDEF* pExports;
} MODULEDEF;

// Defined by the program (resources/module.cpp); an executable that runs the
// platform without the program (the platform's own tests, the tools) is
// linked with an empty one instead. Tests may install another with
// platform::host::SetProgramModule.
extern const MODULEDEF ProgramModule;

// Finding a resource or an export of a module (0: the program's own).
const void* DosGetResource(HMODULE hmod, USHORT idType, USHORT idName, PULONG pcbData);
PFNWP DosGetProcAddr(HMODULE hmod, PCSZ pszName, USHORT usOrdinal);

#ifdef __cplusplus
}
#endif

#endif
