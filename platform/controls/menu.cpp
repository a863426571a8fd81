// The WC_MENU procedure and its pull-down window. Keys (from the frame's key
// hook, or as WM_CHAR) and mouse messages go to the navigator; Apply carries
// out what changed: menu mode taken or left (focus, capture), WM_INITMENU
// sent before a pull-down opens, and the chosen item's WM_COMMAND posted once
// the menu has closed. The pull-down is a native popup owned by the action
// bar (it never takes the focus), placed below the open bar item and kept on
// the desktop. It only paints: the bar holds the pointer while it is open,
// and a mouse message that reaches it anyway goes on to the bar in the bar's
// coordinates.
#include "controls/menu.h"

#include <algorithm>
#include <memory>

#include "controls/builtin.h"
#include "controls/menu_model.h"
#include "window/canvas.h"
#include "window/control.h"

namespace platform::controls::menu {

TextMeasure UiMeasure() {
    const text::Font& font = window::look::UiFont();
    return {font.Metrics().lineHeight, font.Metrics().descent,
            [&font](std::string_view utf8) { return static_cast<int32_t>(font.TextWidth(utf8)); }};
}

namespace {

namespace look = window::look;

uint32_t TextColour(const Item& item, bool selected) {
    if (item.IsDisabled()) return look::kDisabledText;
    return selected ? look::kHighlightText : look::kText;
}

// The state of one WC_MENU window (its items, its navigator and the pull-down
// window that is open), kept as the action bar's control state and read by
// the pull-down window when it paints.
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

// The action bar and the open pull-down, drawn from the current items and
// navigator state: the selected item in the highlight colours, disabled
// items greyed, mnemonics underlined and accelerator texts aligned at the
// right.
void PaintBar(window::Canvas& canvas, const MenuWindow& menu) {
    const text::Font& font = look::UiFont();
    const TextMeasure measure = UiMeasure();
    const graphics::Rect bounds = canvas.Bounds();
    canvas.Fill(bounds, look::kFace);
    canvas.Fill({bounds.left, bounds.bottom, bounds.right, bounds.bottom + 1}, look::kShadow);
    const MenuState& state = menu.navigator.State();
    const std::vector<Item>& bar = menu.model.Bar();
    const auto rects = LayoutBar(bar, measure, bounds.top);
    for (size_t i = 0; i < bar.size(); ++i) {
        const bool selected = state.mode != Mode::Inactive && state.bar == i;
        if (selected) canvas.Fill({rects[i].left, rects[i].bottom + 1, rects[i].right, rects[i].top}, look::kHighlight);
        canvas.Text(font, bar[i].text.label, rects[i].left + kBarPadX, CentredBaseline(rects[i], measure),
                    TextColour(bar[i], selected), bar[i].text.mnemonicOffset);
    }
}

void PaintPullDown(window::Canvas& canvas, const MenuWindow& menu) {
    const text::Font& font = look::UiFont();
    const TextMeasure measure = UiMeasure();
    const MenuState& state = menu.navigator.State();
    const std::vector<Item>& items = menu.model.Bar()[state.bar].pullDown;
    const PullDownLayout layout = LayoutPullDown(items, measure);
    canvas.Fill(canvas.Bounds(), look::kFace);
    canvas.Outline(canvas.Bounds(), look::kBorder, kBorder);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const graphics::Rect& r = layout.items[i];
        if (item.IsSeparator()) {
            const int32_t middle = (r.bottom + r.top) / 2;
            canvas.Fill({r.left + 2, middle, r.right - 2, middle + 1}, look::kShadow);
            canvas.Fill({r.left + 2, middle - 1, r.right - 2, middle}, look::kLight);
            continue;
        }
        const bool selected = state.item == i;
        if (selected) canvas.Fill(r, look::kHighlight);
        const uint32_t colour = TextColour(item, selected);
        const int32_t baseline = CentredBaseline(r, measure);
        if ((item.attribute & MIA_CHECKED) != 0) canvas.Text(font, "\u2713", r.left + 1, baseline, colour);
        canvas.Text(font, item.text.label, r.left + kItemPadX, baseline, colour, item.text.mnemonicOffset);
        if (!item.text.accelerator.empty()) {
            const int32_t x = r.right - kItemPadX - measure.width(item.text.accelerator);
            canvas.Text(font, item.text.accelerator, x, baseline, colour);
        }
    }
}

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

// The open pull-down: shown below its action bar item, hidden and gone.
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

HWND Owner(HWND menuWindow) { return WinQueryWindow(menuWindow, QW_OWNER, FALSE); }

void EnterMenuMode(HWND menuWindow, MenuWindow& menu) {
    menu.inMenuMode = true;
    menu.savedFocus = WinQueryFocus(HWND_DESKTOP, FALSE);
    if (menu.savedFocus != menuWindow) WinSetFocus(HWND_DESKTOP, menuWindow);
}

void LeaveMenuMode(HWND menuWindow, MenuWindow& menu) {
    menu.inMenuMode = false;
    if (WinQueryCapture(HWND_DESKTOP, FALSE) == menuWindow) WinSetCapture(HWND_DESKTOP, 0);
    // Give the focus back only if nobody else has taken it meanwhile.
    const HWND saved = menu.savedFocus;
    menu.savedFocus = 0;
    if (WinQueryFocus(HWND_DESKTOP, FALSE) != menuWindow) return;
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
    const bool switched = wasOpen && isOpen && before.bar != after.bar;
    if (wasOpen && (!isOpen || switched)) ClosePullDown(*menu);
    if (after.mode != Mode::Inactive && !menu->inMenuMode) EnterMenuMode(menuWindow, *menu);

    if (isOpen && (!wasOpen || switched)) {
        const USHORT id = menu->model.Bar()[after.bar].id;
        WinSendMsg(Owner(menuWindow), WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(menuWindow));
        // The owner may have closed the menu, or destroyed it, meanwhile.
        if (window::ControlState<MenuWindow>(menuWindow) == menu && menu->navigator.State() == after) {
            OpenPullDown(menuWindow, *menu);
        }
    } else if (isOpen && before.item != after.item && menu->pullDown != 0) {
        WinInvalidateRect(menu->pullDown, nullptr, FALSE);
    }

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
        if (const auto index = HitTest(rects, {point.x, point.y})) return {MouseTarget::Where::Bar, *index};
        return {};
    }
    if (menu.pullDown == 0) return {};
    POINTL inPullDown = point;
    WinMapWindowPoints(menuWindow, menu.pullDown, &inPullDown, 1);
    RECTL pullDown{};
    WinQueryWindowRect(menu.pullDown, &pullDown);
    if (!Inside(graphics::FromRectl(pullDown), inPullDown)) return {};
    const auto& items = menu.model.Bar()[menu.navigator.State().bar].pullDown;
    const PullDownLayout layout = LayoutPullDown(items, measure);
    const auto index = HitTest(layout.items, {inPullDown.x, inPullDown.y});
    return {MouseTarget::Where::PullDown, index.value_or(items.size())};
}

MRESULT HandleMouse(HWND menuWindow, const std::shared_ptr<MenuWindow>& menu, USHORT msg, MPARAM mp1) {
    const POINTL point{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    const MouseTarget target = TargetAt(menuWindow, *menu, point);
    const MenuState before = menu->navigator.State();
    std::optional<USHORT> chosen;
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
    if (item == nullptr) return 0;
    return MRFROMSHORT(item->attribute & SHORT1FROMMP(mp2));
}

MRESULT Create(HWND menuWindow, MPARAM mp1) {
    const auto* def = static_cast<const MENUDEF*>(PVOIDFROMMP(mp1));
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

// The hook: true when the frame's menu used the key.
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

}  // namespace

void RegisterMenuClass() {
    window::RegisterBuiltInClass(WC_MENU, MenuProcedure, CS_SIZEREDRAW);
    window::RegisterBuiltInClass(kPullDownClass, PullDownProcedure);
    window::InstallMenuKeyHook(MenuKeyHook);
}

}  // namespace platform::controls::menu
