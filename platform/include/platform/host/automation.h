// Test-only automation of the window system (library kelvo_automation): runs a
// program entry on its own window thread with the headless display, waits
// until everything is idle, finds windows and reads their state, sends real
// keyboard and mouse input through the display (so focus, capture, key hooks
// and modality apply as for a person) and takes snapshots. Every wait has a
// timeout; running out of it ends the process with a description of what was
// still busy, so a test fails loudly instead of hanging.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/graphics.h"
#include "platform/host/window.h"
#include "platform/window.h"

namespace platform::automation {

inline constexpr std::chrono::milliseconds kDefaultTimeout{20000};

using Entry = int (*)(int argc, char** argv);

// Selects the headless display and runs `entry` (argv: "kelvo") on a new
// thread, which becomes the window thread. Returns once the first top-level
// window exists or the entry has returned; false while a program started
// before has not returned (one at a time), or when the thread cannot start.
// A program whose module state lives for the whole process (the viewer's)
// starts once a process; a test program that keeps none may start again
// once the one before it has returned.
bool StartProgram(Entry entry);

// Returns when the window thread is waiting for a message (in WinGetMsg or a
// modal loop) with nothing posted, sent, painted or left in the display's
// input, and every other platform thread is parked or waiting.
void WaitIdle(std::chrono::milliseconds timeout = kDefaultTimeout);

// The entry's return value, once it has returned.
int WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);
// True once the entry has returned.
bool HasExited();

// For tests of the window system and its controls without a program: selects
// the headless display (before anything opened one); then windows are made on
// the test thread itself, and RunUntilIdle dispatches what is queued (posted
// messages, display input, paints) on the calling thread until nothing is
// left, or until it takes a WM_QUIT (which it does not put back).
bool UseHeadlessDisplay();
void RunUntilIdle(std::chrono::milliseconds timeout = kDefaultTimeout);

// Finding windows. Unset fields match anything; `parent` 0 searches the whole
// tree under the desktop, any other value only that window's children.
struct WindowQuery {
    std::optional<std::string> className{};  // "KELVO", or a built-in one such as "#MENU" (WC_MENU)
    std::optional<USHORT> id{};
    std::optional<std::string> text{};
    HWND parent = 0;
    bool showingOnly = false;  // it and its ancestors visible
};

// Every match, parents before children, siblings topmost first.
std::vector<HWND> FindWindows(const WindowQuery& query);
// The first match, 0 for none.
HWND FindWindow(const WindowQuery& query);
// The topmost visible frame window made by WinCreateStdWindow, 0 if none.
HWND MainFrame();

std::string WindowText(HWND hwnd);
std::string ClassName(HWND hwnd);
USHORT WindowId(HWND hwnd);
bool IsEnabled(HWND hwnd);  // the window's own WS_DISABLED bit
bool IsShowing(HWND hwnd);
// Desktop coordinates, lower-left corner included, upper-right excluded.
RECTL DesktopRect(HWND hwnd);
HWND FocusWindow();
HWND ActiveWindow();
// What the display shows in the native title bar of a top-level window.
std::string NativeTitle(HWND topLevel);
// Whether the display's window got an icon.
bool HasNativeIcon(HWND topLevel);
// The frame parts (FCF_TITLEBAR, FCF_SYSMENU, FCF_MINBUTTON, FCF_MAXBUTTON,
// FCF_SIZEBORDER) the native window manager is asked to draw for it.
ULONG NativeFrameParts(HWND topLevel);

// The attributes of the menu item `id` (MM_QUERYITEMATTR, pull-downs
// included), masked with `mask`.
USHORT MenuItemAttributes(HWND menu, USHORT id, USHORT mask = 0xFFFF);

struct ScrollBarState {
    SHORT position = 0;
    SHORT first = 0;
    SHORT last = 0;
};
// SBM_QUERYPOS and SBM_QUERYRANGE.
ScrollBarState ScrollBar(HWND scrollBar);

// Keyboard, to whatever the window system's focus is then. A virtual key
// (VK_*) brings the character it types (Enter '\r', Tab '\t', Esc 0x1B,
// Backspace 0x08, Space ' '); a character key has no virtual key.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
void KeyDown(USHORT virtualKey, char32_t character = 0, Modifiers modifiers = {});
void KeyUp(USHORT virtualKey, char32_t character = 0, Modifiers modifiers = {});
// Down and up.
void PressKey(USHORT virtualKey, Modifiers modifiers = {});
void PressChar(char32_t character, Modifiers modifiers = {});
// Each character of the UTF-8 text as a character key, down and up.
void TypeText(std::string_view utf8);

// Mouse, at a point in the window's own coordinates (y up) on the native
// window of its top-level window. Button 1 is the left one. False when the
// window is gone or its top-level window is not on the display.
bool MouseDown(HWND hwnd, POINTL at, int button = 1);
bool MouseUp(HWND hwnd, POINTL at, int button = 1);
bool MouseMove(HWND hwnd, POINTL at);
bool Click(HWND hwnd, POINTL at, int button = 1);
bool DoubleClick(HWND hwnd, POINTL at);
// The mouse wheel turned at a point: notches up (negative: down), notches
// right (negative: left), with Shift held or not.
bool Wheel(HWND hwnd, POINTL at, int notchesUp, int notchesRight = 0, Modifiers modifiers = {});
// Press at `from`, move in `steps` steps, release at `to` (both in hwnd's
// coordinates).
bool Drag(HWND hwnd, POINTL from, POINTL to, int steps = 4);
// The centre of the window.
POINTL Centre(HWND hwnd);

// What the native window manager would report for a top-level window.
bool ResizeNative(HWND topLevel, LONG cx, LONG cy);
// The maximise request, then the resize to the whole desktop.
bool MaximiseNative(HWND topLevel);
bool CloseNative(HWND topLevel);

// Pels as the display shows them: a window (cut from its top-level window's
// native pels) and the whole desktop.
std::optional<host::BitmapPels> SnapshotWindow(HWND hwnd);
host::BitmapPels SnapshotDesktop();
bool WritePng(const host::BitmapPels& pels, const std::string& path, std::string* error = nullptr);

// Every message box raised so far, in order (see platform/host/window.h).
std::vector<host::Report> MessageBoxes();

}  // namespace platform::automation
