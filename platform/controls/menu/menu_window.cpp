// The WC_MENU procedure. Keys (from the frame's key hook, or as WM_CHAR) and
// mouse messages go to the navigator; Apply carries out what changed: menu
// mode taken or left (focus, capture), WM_INITMENU sent before a pull-down
// opens, and the chosen item's WM_COMMAND posted once the menu has closed.
#include "controls/menu/menu.h"

#include <memory>

#include "controls/menu/menu_window.h"
#include "window/control.h"

namespace platform::controls::menu {
namespace {

// Keys, mouse messages and cancellations share one path: the handler copies the navigator's state,
// lets the navigator change it, and hands the copy to Apply, which compares the two and does the
// window work. That work sends messages which can come back into this procedure or destroy the
// window, so the handlers hold the MenuWindow by shared_ptr and flags are set before the calls
// that may re-enter. WM_CREATE stores the MenuWindow; without one, messages get the default
// handling. The attribute messages touch only the model and ask for a repaint.
HWND Owner(HWND menuWindow) { return WinQueryWindow(menuWindow, QW_OWNER, FALSE); }

// The flag is set and the old focus read before the focus moves, since WinSetFocus sends messages
// that can re-enter the menu. The capture is not taken here; Apply does that once any pull-down is
// open.
void EnterMenuMode(HWND menuWindow, MenuWindow& menu) {
    menu.inMenuMode = true;
    menu.savedFocus = WinQueryFocus(HWND_DESKTOP, FALSE);
    if (menu.savedFocus != menuWindow) WinSetFocus(HWND_DESKTOP, menuWindow);
}

// The flag is cleared first because moving the focus away brings this window a WM_SETFOCUS, which
// calls CancelMenu again; with the mode Inactive and the flag false that call returns at once.
void LeaveMenuMode(HWND menuWindow, MenuWindow& menu) {
    menu.inMenuMode = false;
    if (WinQueryCapture(HWND_DESKTOP, FALSE) == menuWindow) WinSetCapture(HWND_DESKTOP, 0);
    // Give the focus back only if nobody else has taken it meanwhile.
    const HWND saved = menu.savedFocus;
    menu.savedFocus = 0;
    if (WinQueryFocus(HWND_DESKTOP, FALSE) != menuWindow) return;
    // The parent gets the focus when none was saved, when the menu itself had it, or when the
    // saved window cannot take it, so that it does not stay on the bar.
    if (saved == 0 || saved == menuWindow || !WinSetFocus(HWND_DESKTOP, saved)) {
        WinSetFocus(HWND_DESKTOP, WinQueryWindow(menuWindow, QW_PARENT, FALSE));
    }
}

// Carries out the step from `before` to the navigator's current state.
void Apply(HWND menuWindow, const std::shared_ptr<MenuWindow>& menu, const MenuState& before,
           std::optional<USHORT> chosen) {
    const MenuState after = menu->navigator.State();
    if (before != after) WinInvalidateRect(menuWindow, nullptr, FALSE);

    const bool wasOpen = before.mode == Mode::PullDown;
    const bool isOpen = after.mode == Mode::PullDown;
    // Going from the open pull-down of bar item 1 to that of item 2 leaves the mode unchanged;
    // only the differing bar index shows that one window must close and another open.
    const bool switched = wasOpen && isOpen && before.bar != after.bar;
    // The old window goes before the new one is made, as menu->pullDown has room for one handle.
    if (wasOpen && (!isOpen || switched)) ClosePullDown(*menu);
    if (after.mode != Mode::Inactive && !menu->inMenuMode) EnterMenuMode(menuWindow, *menu);

    if (isOpen && (!wasOpen || switched)) {
        const USHORT id = menu->model.Bar()[after.bar].id;
        // Sent rather than posted, so the owner can still change item attributes before the
        // pull-down is measured and painted.
        WinSendMsg(Owner(menuWindow), WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(menuWindow));
        // The owner may have closed the menu, or destroyed it, meanwhile.
        if (window::ControlState<MenuWindow>(menuWindow) == menu && menu->navigator.State() == after) {
            OpenPullDown(menuWindow, *menu);
        }
    } else if (isOpen && before.item != after.item && menu->pullDown != 0) {
        WinInvalidateRect(menu->pullDown, nullptr, FALSE);
    }

    // Reads the state again instead of using `after`: the calls above may have run a nested Apply
    // or WM_DESTROY. inMenuMode then tells whether leaving is still to be done.
    if (menu->navigator.State().mode == Mode::Inactive) {
        if (menu->inMenuMode) LeaveMenuMode(menuWindow, *menu);
    } else if (menu->inMenuMode && WinQueryCapture(HWND_DESKTOP, FALSE) != menuWindow) {
        WinSetCapture(HWND_DESKTOP, menuWindow);
    }

    if (!chosen) return;
    // The attribute counts as it is now, not as it was when the pull-down opened.
    const Item* item = menu->model.Find(*chosen, true);
    if (item == nullptr || item->IsDisabled()) return;
    WinPostMsg(Owner(menuWindow), WM_COMMAND, MPFROMSHORT(*chosen), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// Both conditions are needed for the early return: with the mode already Inactive but the flag
// still set, Apply has yet to give back focus and capture.
void CancelMenu(HWND menuWindow, const std::shared_ptr<MenuWindow>& menu) {
    const MenuState before = menu->navigator.State();
    if (before.mode == Mode::Inactive && !menu->inMenuMode) return;
    menu->navigator.Cancel();
    Apply(menuWindow, menu, before, std::nullopt);
}

bool HandleKey(HWND menuWindow, const std::shared_ptr<MenuWindow>& menu, MPARAM mp1, MPARAM mp2) {
    const MenuState before = menu->navigator.State();
    const KeyResult result = menu->navigator.OnKey(Key::FromChar(mp1, mp2));
    Apply(menuWindow, menu, before, result.chosen);
    return result.used;
}

// Left and bottom belong to the rectangle, right and top do not: between left 0 and right 20, x =
// 19 is inside and x = 20 is not.
bool Inside(const graphics::Rect& r, POINTL p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.bottom && p.y < r.top;
}

// Where a point in the bar's coordinates lies: on a bar item, in the open
// pull-down (on an item, or on its border: an index past the items), or
// elsewhere.
MouseTarget TargetAt(HWND menuWindow, const MenuWindow& menu, POINTL point) {
    RECTL bar{};
    WinQueryWindowRect(menuWindow, &bar);
    const TextMeasure measure = UiMeasure();
    if (Inside(graphics::FromRectl(bar), point)) {
        const auto rects = LayoutBar(menu.model.Bar(), measure, bar.yTop);
        // A point on the bar but on no item counts as Elsewhere, and the pull-down is not tried.
        if (const auto index = HitTest(rects, {point.x, point.y})) return {MouseTarget::Where::Bar, *index};
        return {};
    }
    if (menu.pullDown == 0) return {};
    POINTL inPullDown = point;
    // The bar has the capture, so points over the pull-down arrive in the bar's coordinates and
    // must be mapped before they are compared with its layout.
    WinMapWindowPoints(menuWindow, menu.pullDown, &inPullDown, 1);
    RECTL pullDown{};
    WinQueryWindowRect(menu.pullDown, &pullDown);
    if (!Inside(graphics::FromRectl(pullDown), inPullDown)) return {};
    const auto& items = menu.model.Bar()[menu.navigator.State().bar].pullDown;
    const PullDownLayout layout = LayoutPullDown(items, measure);
    const auto index = HitTest(layout.items, {inPullDown.x, inPullDown.y});
    // With five items, 0 to 4 name an item and 5 means the border.
    return {MouseTarget::Where::PullDown, index.value_or(items.size())};
}

MRESULT HandleMouse(HWND menuWindow, const std::shared_ptr<MenuWindow>& menu, USHORT msg, MPARAM mp1) {
    // The casts to SHORT keep the sign: 0xFFFF becomes -1. Points over the pull-down, which lies
    // below the bar, normally have a negative y.
    const POINTL point{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    const MouseTarget target = TargetAt(menuWindow, *menu, point);
    const MenuState before = menu->navigator.State();
    std::optional<USHORT> chosen;
    // The second press of a quick pair comes as a double click in place of a button down, so it
    // must count as a press.
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        chosen = menu->navigator.OnButtonDown(target);
    } else if (msg == WM_BUTTON1UP) {
        chosen = menu->navigator.OnButtonUp(target);
    } else if (msg == WM_MOUSEMOVE) {
        menu->navigator.OnMouseMove(target);
    } else if (msg == WM_BUTTON2DOWN && target.where == MouseTarget::Where::Elsewhere) {
        menu->navigator.Cancel();
    }
    Apply(menuWindow, menu, before, chosen);
    return MRFROMSHORT(TRUE);
}

// mp1: the item id, and TRUE in the high word to search the pull-downs too.
MRESULT SetItemAttribute(HWND menuWindow, MenuWindow& menu, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    const bool searchPullDowns = SHORT2FROMMP(mp1) != 0;
    const Item* item = menu.model.Find(id, searchPullDowns);
    if (item == nullptr) return MRFROMSHORT(FALSE);
    // Copied because `item` points into the model: after SetAttribute it shows the new value, and
    // comparing the two avoids a needless repaint.
    const USHORT old = item->attribute;
    menu.model.SetAttribute(id, searchPullDowns, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    if (item->attribute != old) {
        WinInvalidateRect(menuWindow, nullptr, FALSE);
        if (menu.pullDown != 0) WinInvalidateRect(menu.pullDown, nullptr, FALSE);
    }
    return MRFROMSHORT(TRUE);
}

MRESULT QueryItemAttribute(const MenuWindow& menu, MPARAM mp1, MPARAM mp2) {
    const Item* item = menu.model.Find(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    // An unknown id gives 0, the same answer as an item with none of the asked bits set.
    if (item == nullptr) return 0;
    return MRFROMSHORT(item->attribute & SHORT1FROMMP(mp2));
}

MRESULT Create(HWND menuWindow, MPARAM mp1) {
    const auto* def = static_cast<const MENUDEF*>(PVOIDFROMMP(mp1));
    // Without creation data the menu is built from an empty MENUDEF. If building fails, the TRUE
    // returned from WM_CREATE stops the window's creation.
    std::optional<MenuModel> model = def != nullptr ? MenuModel::Build(*def) : MenuModel::Build(MENUDEF{});
    if (!model) return MRFROMSHORT(TRUE);
    window::SetControlState(menuWindow, std::make_shared<MenuWindow>(std::move(*model)));
    return 0;
}

MRESULT MenuProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) return Create(hwnd, mp1);
    const std::shared_ptr<MenuWindow> menu = window::ControlState<MenuWindow>(hwnd);
    if (menu == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
        case WM_PAINT:
            window::Paint(hwnd, [&](window::Canvas& canvas) { PaintBar(canvas, *menu); });
            return 0;
        case WM_CHAR:
            return MRFROMSHORT(HandleKey(hwnd, menu, mp1, mp2));
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_BUTTON1DBLCLK:
        case WM_BUTTON2DOWN:
        case WM_MOUSEMOVE:
            return HandleMouse(hwnd, menu, msg, mp1);
        case WM_SETFOCUS:
            if (SHORT1FROMMP(mp2) == FALSE) CancelMenu(hwnd, menu);
            return 0;
        case WM_ENABLE:
        case WM_SHOW:
            if (SHORT1FROMMP(mp1) == FALSE) CancelMenu(hwnd, menu);
            return 0;
        case WM_DESTROY:
            // Does not go through Apply, so no focus is moved for a window that is going away.
            // Cancelling the navigator also changes the state that an Apply waiting in WM_INITMENU
            // compares, which keeps it from opening a pull-down.
            menu->navigator.Cancel();
            ClosePullDown(*menu);
            if (WinQueryCapture(HWND_DESKTOP, FALSE) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
            return 0;
        case MM_SETITEMATTR:
            return SetItemAttribute(hwnd, *menu, mp1, mp2);
        case MM_QUERYITEMATTR:
            return QueryItemAttribute(*menu, mp1, mp2);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

// Returning false lets the key go on to its normal receiver. A disabled or hidden menu is
// cancelled first, so it cannot hold the focus or the capture while keys pass it by.
bool MenuKeyHook(HWND frame, const QMSG& wmChar) {
    const HWND menuWindow = WinWindowFromID(frame, FID_MENU);
    const std::shared_ptr<MenuWindow> menu = window::ControlState<MenuWindow>(menuWindow);
    if (menu == nullptr) return false;
    if (!window::IsEnabledForInput(menuWindow) || !window::IsWindowShowing(menuWindow)) {
        CancelMenu(menuWindow, menu);
        return false;
    }
    return HandleKey(menuWindow, menu, wmChar.mp1, wmChar.mp2);
}

void RegisterMenuClass() {
    window::RegisterBuiltInClass(WC_MENU, MenuProcedure, CS_SIZEREDRAW);
    RegisterPullDownClass();
    window::InstallMenuKeyHook(MenuKeyHook);
}

}  // namespace platform::controls::menu
