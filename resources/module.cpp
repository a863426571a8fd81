// The program's own module: its resources by type and id, and the window and
// dialog procedures it exports by name.
#include "kelvo.h"
#include "resources/resources.h"

static const RESOURCEDEF aResources[] = {
    {RT_POINTER, 1, IconResource.data(), ICON_RESOURCE_SIZE},
    {RT_MENU, 1, &MainMenu, sizeof MainMenu},
    {RT_ACCELTABLE, 1, &MainAccelerators, sizeof MainAccelerators},
    {RT_DIALOG, 100, &OpenDialog, sizeof OpenDialog},
    {RT_DIALOG, 200, &InfoDialog, sizeof InfoDialog},
    {RT_DIALOG, 300, &AboutDialog, sizeof AboutDialog},
};

static const EXPORTDEF aExports[] = {
    {"BASEWNDPROC", 0, BaseWndProc},
    {"FILEOPENDLG", 0, FileOpenDlg},
    {"FILEINFODLG", 1, FileInfoDlg},
    {"ABOUTBOXDLG", 4, AboutBoxDlg},
};

extern "C" const MODULEDEF ProgramModule = {
    "KELVO", sizeof aResources / sizeof aResources[0], aResources, sizeof aExports / sizeof aExports[0], aExports,
};
