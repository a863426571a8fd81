// The dialog templates: 100 the Open dialog, 200 the image information
// dialog, 300 the About dialog. Positions and sizes are in dialog units; an
// item's position counts from the dialog's lower-left corner.
#include "resources/resources.h"

// WS_SAVEBITS keeps the screen image under the dialog, so that closing it can restore the area
// without a repaint.
#define DLG_FRAME_STYLE (WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN)
// Shared by several items of one dialog, so it cannot be used to look one up; items the program
// must reach need an id of their own.
#define ID_NONE 0xFFFF

// Each row gives class, id, text, x, y, width, height and style. As y counts upwards, the heading
// at 157 is at the top and the buttons at 6 are at the bottom. Texts 101 and 102 and both lists
// start empty. BS_HELP makes the Help button send WM_HELP instead of WM_COMMAND.
static const DLGITEMDEF aOpenItems[] = {
    {WC_STATIC, ID_NONE, "Open File", 63, 157, 63, 9, SS_TEXT | DT_CENTER | DT_VCENTER | WS_GROUP | WS_VISIBLE},
    {WC_STATIC, ID_NONE, "Choose file with mouse or type file name", 6, 144, 184, 8, SS_TEXT | WS_GROUP | WS_VISIBLE},
    {WC_STATIC, ID_NONE, "Current directory..: ", 6, 128, 87, 8, SS_TEXT | WS_GROUP | WS_VISIBLE},
    {WC_STATIC, 101, "", 101, 129, 84, 8, SS_TEXT | WS_VISIBLE},
    {WC_STATIC, ID_NONE, "File name.............: ", 6, 113, 87, 8, SS_TEXT | WS_VISIBLE},
    {WC_STATIC, 102, "", 101, 114, 84, 8, SS_TEXT | WS_VISIBLE},
    {WC_STATIC, ID_NONE, "Directories", 20, 95, 51, 8, SS_TEXT | WS_GROUP | WS_VISIBLE},
    {WC_STATIC, ID_NONE, "Files", 131, 96, 24, 8, SS_TEXT | WS_GROUP | WS_VISIBLE},
    {WC_LISTBOX, 103, "", 5, 35, 87, 56, WS_TABSTOP | WS_VISIBLE},
    {WC_LISTBOX, 104, "", 101, 35, 87, 56, WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, DID_OK, "Open", 19, 6, 38, 12, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE},
    {WC_BUTTON, DID_CANCEL, "Cancel", 76, 6, 39, 12, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE},
    {WC_BUTTON, 107, "Help", 133, 6, 38, 12, BS_PUSHBUTTON | BS_HELP | WS_TABSTOP | WS_GROUP | WS_VISIBLE},
};

// With no DT_ flags the text starts at the left, so each value begins right at its x.
#define INFO_STATIC (WS_VISIBLE | WS_GROUP | SS_TEXT)

// Labels are followed by their value fields, 201 to 206, which start empty. A label must end
// before its value begins: "Width: " runs from 9 to 39 and its value starts at 43. The SS_FGNDRECT
// item, 2 units high, draws the line between the values and the buttons.
static const DLGITEMDEF aInfoItems[] = {
    {WC_STATIC, ID_NONE, "Filename: ", 9, 77, 46, 8, INFO_STATIC},
    {WC_STATIC, 201, "", 9, 65, 196, 8, INFO_STATIC},
    {WC_STATIC, ID_NONE, "Width: ", 9, 50, 30, 8, INFO_STATIC},
    {WC_STATIC, 202, "", 43, 50, 26, 8, INFO_STATIC},
    {WC_STATIC, ID_NONE, "Height: ", 75, 50, 34, 8, INFO_STATIC},
    {WC_STATIC, 203, "", 111, 50, 28, 8, INFO_STATIC},
    {WC_STATIC, ID_NONE, "GCM: ", 145, 50, 26, 8, INFO_STATIC},
    {WC_STATIC, 204, "", 177, 50, 20, 8, INFO_STATIC},
    {WC_STATIC, ID_NONE, "Bits of Color: ", 9, 35, 59, 8, INFO_STATIC},
    {WC_STATIC, 205, "", 69, 35, 20, 8, INFO_STATIC},
    {WC_STATIC, ID_NONE, "Number of Colors: ", 102, 35, 79, 8, INFO_STATIC},
    {WC_STATIC, 206, "", 185, 35, 20, 8, INFO_STATIC},
    {WC_STATIC, ID_NONE, "", 5, 29, 196, 2, WS_VISIBLE | WS_GROUP | SS_FGNDRECT},
    {WC_BUTTON, DID_OK, "Ok", 15, 10, 38, 12, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
    {WC_BUTTON, 209, "Help", 151, 10, 38, 12, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP},
};

#define ABOUT_STATIC (WS_VISIBLE | WS_GROUP | SS_TEXT)

// The y values place the rows, not their order here: "by" comes second but stands below the icon.
// "#1" with SS_ICON names the icon by its resource id, 1. The trademark sentence is split over
// rows 10 units apart, so a change of wording may mean moving the breaks.
static const DLGITEMDEF aAboutItems[] = {
    {WC_STATIC, ID_NONE, "KELVO Viewer", 36, 133, 65, 8, ABOUT_STATIC},
    {WC_STATIC, ID_NONE, "by", 59, 83, 14, 8, ABOUT_STATIC},
    {WC_STATIC, 1, "#1", 55, 107, 22, 22, WS_VISIBLE | WS_GROUP | SS_ICON},
    {WC_STATIC, ID_NONE, "KELVO team", 41, 73, 52, 8, ABOUT_STATIC},
    {WC_STATIC, ID_NONE, "v. 0.10 - 04/14/89", 33, 95, 74, 8, ABOUT_STATIC},
    {WC_STATIC, ID_NONE, "see KELVO's README.md", 15, 65, 112, 8, ABOUT_STATIC},
    {WC_STATIC, 301, "'GIF' and 'Graphics", 29, 49, 84, 8, ABOUT_STATIC},
    {WC_STATIC, ID_NONE, "Interchange Format' are", 19, 39, 104, 8, ABOUT_STATIC},
    {WC_STATIC, ID_NONE, "trademarks of CompuServe, Inc.", 1, 29, 136, 8, ABOUT_STATIC},
    {WC_STATIC, ID_NONE, "an H&R Block Company", 17, 19, 103, 8, ABOUT_STATIC},
    {WC_BUTTON, 301, "Ok", 48, 3, 38, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
};

// Gives two initialisers, the item count and the array, so added rows are counted by themselves;
// aOpenItems gives 13. It needs a real array: for a pointer, sizeof would give a wrong count.
#define ITEMS(a) (USHORT)(sizeof a / sizeof a[0]), a

// A const object is local to its source file in C++ unless declared extern first; resources.h does
// that, which lets the module's resource table refer to these templates.
const DLGTEMPLATEDEF OpenDialog = {CODEPAGE_850, WC_FRAME, 100, 8, 43, 194, 168, DLG_FRAME_STYLE, 0, "", ITEMS(aOpenItems)};
// Items must fit in the 208 by 86 units: the file name field ends at 9 + 196 = 205 and the top
// label at 77 + 8 = 85.
const DLGTEMPLATEDEF InfoDialog = {CODEPAGE_850, WC_FRAME, 200, 8, 40, 208, 86, DLG_FRAME_STYLE, 0, "", ITEMS(aInfoItems)};
// The widest text ends at 1 + 136 = 137 of 140 units, so there is little room to lengthen it.
const DLGTEMPLATEDEF AboutDialog = {CODEPAGE_850, WC_FRAME, 300, 19, 29, 140, 146, DLG_FRAME_STYLE, 0, "", ITEMS(aAboutItems)};
