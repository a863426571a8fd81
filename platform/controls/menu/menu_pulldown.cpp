// The pull-down window: a native popup owned by the action bar (it never takes
// the focus), placed below the open bar item and kept on the desktop. It only
// paints: the bar holds the pointer while it is open, and a mouse message
// that reaches it anyway goes on to the bar in the bar's coordinates.
#include <algorithm>

#include "controls/menu/menu_window.h"
#include "window/control.h"

namespace platform::controls::menu {
namespace {

MRESULT PullDownProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    const HWND bar = WinQueryWindow(hwnd, QW_OWNER, FALSE);
    switch (msg) {
        case WM_PAINT: {
            const std::shared_ptr<MenuWindow> menu = window::ControlState<MenuWindow>(bar);
            if (menu == nullptr || menu->pullDown != hwnd) break;
            window::Paint(hwnd, [&](window::Canvas& canvas) { PaintPullDown(canvas, *menu); });
            return 0;
        }
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_BUTTON1DBLCLK:
        case WM_BUTTON2DOWN:
        case WM_MOUSEMOVE: {
            if (bar == 0) break;
            POINTL point{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
            WinMapWindowPoints(hwnd, bar, &point, 1);
            return WinSendMsg(bar, msg, MPFROM2SHORT(point.x, point.y), mp2);
        }
        default:
            break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

bool RegisterPullDownClass() { return window::RegisterBuiltInClass(kPullDownClass, PullDownProcedure); }

void OpenPullDown(HWND menuWindow, MenuWindow& menu) {
    const size_t index = menu.navigator.State().bar;
    const Item& barItem = menu.model.Bar()[index];
    RECTL bar{};
    WinQueryWindowRect(menuWindow, &bar);
    const TextMeasure measure = UiMeasure();
    const graphics::Rect itemRect = LayoutBar(menu.model.Bar(), measure, bar.yTop)[index];
    const PullDownLayout layout = LayoutPullDown(barItem.pullDown, measure);

    // Below the bar item, its left edges in line, moved as little as needed
    // to stay on the desktop.
    const graphics::Rect onDesktop = window::WindowRectOnDesktop(menuWindow);
    RECTL desktop{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    const LONG x = std::max<LONG>(0, std::min<LONG>(onDesktop.left + itemRect.left, desktop.xRight - layout.width));
    const LONG y = std::max<LONG>(0, onDesktop.bottom - layout.height);

    CREATESTRUCT create{};
    create.hwndParent = HWND_DESKTOP;
    create.pszClass = kPullDownClass;
    create.pszText = "";
    create.x = static_cast<SHORT>(x);
    create.y = static_cast<SHORT>(y);
    create.cx = static_cast<SHORT>(layout.width);
    create.cy = static_cast<SHORT>(layout.height);
    create.hwndOwner = menuWindow;
    create.hwndInsertBehind = HWND_TOP;
    create.id = barItem.id;
    menu.pullDown = window::CreateTopLevel(display::WindowKind::PopupMenu, create);
    if (menu.pullDown != 0) WinShowWindow(menu.pullDown, TRUE);
}

void ClosePullDown(MenuWindow& menu) {
    const HWND pullDown = menu.pullDown;
    menu.pullDown = 0;
    if (pullDown != 0) WinDestroyWindow(pullDown);
}

}  // namespace platform::controls::menu
