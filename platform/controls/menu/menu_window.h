// What the menu's windows share: the state of one WC_MENU window (its items,
// its navigator and the pull-down window that is open), kept as the action
// bar's control state and read by the pull-down window when it paints.
#pragma once

#include "controls/menu/menu_layout.h"
#include "controls/menu/menu_model.h"
#include "controls/menu/menu_navigator.h"
#include "platform/window.h"
#include "window/canvas.h"

namespace platform::controls::menu {

inline constexpr const char* kPullDownClass = "#MENUPULLDOWN";

struct MenuWindow {
    explicit MenuWindow(MenuModel items) : model(std::move(items)), navigator(model) {}
    // The navigator refers to the model, so neither may move.
    MenuWindow(const MenuWindow&) = delete;
    MenuWindow& operator=(const MenuWindow&) = delete;

    MenuModel model;
    MenuNavigator navigator;
    HWND pullDown = 0;        // the open pull-down's window
    HWND savedFocus = 0;      // the focus when menu mode began
    bool inMenuMode = false;  // the bar holds the focus and the pointer
};

// The measure of the window system's UI font.
TextMeasure UiMeasure();

void PaintBar(window::Canvas& canvas, const MenuWindow& menu);
void PaintPullDown(window::Canvas& canvas, const MenuWindow& menu);

// The open pull-down: shown below its action bar item, hidden and gone.
void OpenPullDown(HWND menuWindow, MenuWindow& menu);
void ClosePullDown(MenuWindow& menu);

bool RegisterPullDownClass();

}  // namespace platform::controls::menu
