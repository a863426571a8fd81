// Window system: anchor blocks, message queues, windows and classes, the
// message loop, painting, frame windows and their controls, dialogs and
// message boxes.
#ifndef KELVO_PLATFORM_WINDOW_H
#define KELVO_PLATFORM_WINDOW_H

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef LHANDLE HRGN;

typedef MRESULT (*PFNWP)(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

typedef struct _QMSG {
    HWND hwnd;
    USHORT msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
} QMSG;
typedef QMSG* PQMSG;

// Position and size of a window, handed with WM_MINMAXFRAME.
typedef struct _SWP {
    USHORT fs;
    SHORT cy;
    SHORT cx;
    SHORT y;
    SHORT x;
    HWND hwndInsertBehind;
    HWND hwnd;
} SWP;
typedef SWP* PSWP;

// Handed to the new window's procedure with WM_CREATE (mp1 the control
// data, mp2 this record): the arguments of WinCreateWindow, valid for the
// length of the message.
typedef struct _CREATESTRUCT {
    HWND hwndParent;
    PCSZ pszClass;
    PCSZ pszText;
    ULONG flStyle;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    HWND hwndOwner;
    HWND hwndInsertBehind;
    USHORT id;
    PVOID pCtlData;
    PVOID pPresParams;
} CREATESTRUCT;
typedef CREATESTRUCT* PCREATESTRUCT;

// Well-known windows.
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0003
#define WM_SHOW 0x0004
#define WM_MOVE 0x0005
#define WM_SIZE 0x0007
#define WM_ACTIVATE 0x0008
#define WM_SETFOCUS 0x0009
#define WM_CLOSE 0x000A
#define WM_QUIT 0x000B
#define WM_TIMER 0x000C
#define WM_COMMAND 0x0020
#define WM_CONTROL 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_INITDLG 0x0024
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MINMAXFRAME 0x0046
#define WM_MOUSEMOVE 0x0050
#define WM_BUTTON1DOWN 0x0051
#define WM_BUTTON1UP 0x0052
#define WM_BUTTON1DBLCLK 0x0053
#define WM_BUTTON2DOWN 0x0054
#define WM_BUTTON2UP 0x0055
#define WM_CHAR 0x007A
#define WM_USER 0x1000

// WM_COMMAND sources, in the low word of mp2.
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

// WM_CHAR: flags in the low word of mp1, repeat count in its third byte and
// scan code in its fourth; character in the low word of mp2, virtual key in
// its high word (0 unless KC_VIRTUALKEY is set).
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080

#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_ENTER 0x1E
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

// Window styles (high word) and class styles.
#define WS_VISIBLE 0x80000000uL
#define WS_DISABLED 0x40000000uL
#define WS_CLIPCHILDREN 0x20000000uL
#define WS_CLIPSIBLINGS 0x10000000uL
#define WS_SAVEBITS 0x04000000uL
#define WS_TABSTOP 0x00020000uL
#define WS_GROUP 0x00010000uL

#define CS_SIZEREDRAW 0x0004uL

// Frame creation flags and frame styles.
#define FCF_TITLEBAR 0x0001uL
#define FCF_SYSMENU 0x0002uL
#define FCF_MENU 0x0004uL
#define FCF_SIZEBORDER 0x0008uL
#define FCF_MINBUTTON 0x0010uL
#define FCF_MAXBUTTON 0x0020uL
#define FCF_VERTSCROLL 0x0040uL
#define FCF_HORZSCROLL 0x0080uL
#define FCF_SHELLPOSITION 0x0400uL
#define FCF_TASKLIST 0x0800uL
#define FCF_ICON 0x4000uL
#define FCF_ACCELTABLE 0x8000uL

#define FS_DLGBORDER 0x0001uL
#define FS_BORDER 0x0002uL
#define FS_NOBYTEALIGN 0x0004uL
#define FS_SIZEBORDER 0x0008uL

// Frame control ids.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// Built-in window classes.
#define WC_FRAME ((PCSZ) "#FRAME")
#define WC_STATIC ((PCSZ) "#STATIC")
#define WC_BUTTON ((PCSZ) "#BUTTON")
#define WC_LISTBOX ((PCSZ) "#LISTBOX")
#define WC_SCROLLBAR ((PCSZ) "#SCROLLBAR")
#define WC_MENU ((PCSZ) "#MENU")
#define WC_TITLEBAR ((PCSZ) "#TITLEBAR")

// WinQueryWindow.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5

// Window positions (SWP.fs).
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_ACTIVATE 0x0080
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

// WinScrollWindow flags.
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATERGN 0x0002

// Region kinds, as WinScrollWindow answers them.
#define RGN_ERROR 0
#define RGN_NULL 1
#define RGN_RECT 2

// Menus.
#define MIS_TEXT 0x0001
#define MIS_SEPARATOR 0x0004
#define MIS_SUBMENU 0x0010
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MM_SETITEMATTR 0x0190
#define MM_QUERYITEMATTR 0x0191

// Accelerators.
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020

// Scroll bars: messages and the commands of WM_VSCROLL / WM_HSCROLL.
#define SBM_SETSCROLLBAR 0x01A0
#define SBM_SETPOS 0x01A1
#define SBM_QUERYPOS 0x01A2
#define SBM_QUERYRANGE 0x01A3
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// Static, button and list box styles.
#define SS_TEXT 0x0001uL
#define SS_ICON 0x0002uL
#define SS_FGNDRECT 0x0003uL
#define DT_LEFT 0x0000uL
#define DT_CENTER 0x0100uL
#define DT_RIGHT 0x0200uL
#define DT_TOP 0x0000uL
#define DT_VCENTER 0x0400uL
#define DT_BOTTOM 0x0800uL

#define BS_PUSHBUTTON 0x0000uL
#define BS_HELP 0x0100uL
#define BS_DEFAULT 0x0400uL
// Presses a push button as a click would.
#define BM_CLICK 0x0120

#define LS_MULTIPLESEL 0x0001uL

// List boxes.
#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_QUERYITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_DELETEALL 0x0168
#define LM_QUERYTOPINDEX 0x0169
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_MEMERROR (-2)
#define LIT_ERROR (-3)
#define LN_SELECT 1
#define LN_ENTER 5

// Dialog results and message boxes.
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF
#define MB_OK 0x0000
#define MBID_OK 1
#define MBID_ERROR 0xFFFF

// Resource types.
#define RT_POINTER 1
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_ACCELTABLE 8

// Anchor blocks and message queues. A second WinInitialize on a thread
// returns the same anchor block, which one WinTerminate ends. A thread has at
// most one queue (cmsg its capacity, 0 for the default), which only that
// thread may destroy; its windows go with it. WinPostMsg and WinSendMsg work
// from any thread, one without a queue included; a post to hwnd 0 goes to the
// calling thread's own queue. A send to a window of another thread is
// delivered on that thread while the sender waits, and a waiting sender keeps
// answering the sends addressed to it.
HAB WinInitialize(USHORT fsOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, SHORT cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, USHORT msgFilterFirst, USHORT msgFilterLast);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Windows and classes. Registering a class name again replaces the class for
// windows created afterwards (built-in names cannot be taken). A window
// belongs to the thread that created it, which needs a queue; a child to its
// parent's thread. WM_CREATE (mp1 the control data, mp2 a CREATESTRUCT) is
// sent inside WinCreateWindow, and a nonzero answer aborts the creation.
// WinDestroyWindow, on the window's own thread only, sends WM_DESTROY to the
// window first and then down its tree, topmost child first, before any
// handle of the tree goes; calling it again meanwhile does nothing more.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, USHORT cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, SHORT x, SHORT y, SHORT cx,
                     SHORT cy, HWND hwndOwner, HWND hwndInsertBehind, USHORT id, PVOID pCtlData,
                     PVOID pPresParams);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, USHORT idResources, PHWND phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
SHORT WinQueryWindowText(HWND hwnd, SHORT cchBufferMax, PCH pchBuffer);
HWND WinWindowFromID(HWND hwndParent, USHORT id);
HWND WinQueryWindow(HWND hwnd, SHORT cmd, BOOL fLock);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, SHORT x, SHORT y, SHORT cx, SHORT cy, USHORT fs);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinIsWindowVisible(HWND hwnd);
// Maps points from one window's coordinates to another's (either may be
// HWND_DESKTOP).
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL aptl, LONG cptl);
// Puts another procedure in the window's place and returns the previous one.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
MRESULT WinDefWindowProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Focus, activation and mouse capture. WM_SETFOCUS goes to the window losing
// the focus (mp1 the new focus, mp2 FALSE) and then to the one gaining it (mp1
// the old focus, mp2 TRUE); WM_ACTIVATE (mp1 TRUE or FALSE, mp2 the other
// window) to the top-level windows whose activation changes. While a window
// has the capture it gets every mouse message, in its own coordinates.
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop, BOOL fLock);
HWND WinQueryActiveWindow(HWND hwndDesktop, BOOL fLock);
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop, BOOL fLock);

// Painting.
BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
SHORT WinScrollWindow(HWND hwnd, SHORT dx, SHORT dy, PRECTL prclScroll, PRECTL prclClip, HRGN hrgnUpdate,
                      PRECTL prclUpdate, USHORT fsScroll);
HDC WinOpenWindowDC(HWND hwnd);

// Dialogs and message boxes.
USHORT WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, USHORT idDlg,
                 PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, USHORT usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, USHORT idItem, USHORT msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemShort(HWND hwndDlg, USHORT idItem, USHORT usValue, BOOL fSigned);
USHORT WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, USHORT idWindow,
                     USHORT flStyle);

#ifdef __cplusplus
}
#endif

#endif
