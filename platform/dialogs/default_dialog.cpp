// WinDefDlgProc: the dialog manager's share of a dialog's messages. Keys that
// reach the dialog (from the dialog itself or forwarded by the item that has
// the focus) move the focus, press buttons or cancel; WM_COMMAND, WM_HELP and
// WM_CONTROL end here with nothing visible; the dialog's face and border are
// painted here; everything else goes to the frame's own procedure.
#include <optional>
#include <vector>

#include "controls/control_support.h"
#include "dialogs/dialog_table.h"
#include "dialogs/navigation.h"
#include "kernel/suspension.h"
#include "platform/window.h"
#include "window/control.h"

using namespace platform::dialogs;
namespace controls = platform::controls;
namespace window = platform::window;
namespace graphics = platform::graphics;

namespace {

struct Items {
    std::vector<HWND> windows;
    std::vector<NavItem> nav;
    std::optional<size_t> focus;  // the item the focus window is or lies in
};

Items DescribeItems(const DialogRecord& record) {
    Items items;
    items.windows = record.items;
    for (HWND item : record.items) {
        const controls::WindowFacts facts = controls::QueryWindowFacts(item);
        const bool button = facts.className == WC_BUTTON;
        items.nav.push_back(NavItem{(facts.style & WS_TABSTOP) != 0, (facts.style & WS_GROUP) != 0,
                                    facts.exists && facts.className != WC_STATIC && window::IsWindowShowing(item) &&
                                        window::IsEnabledForInput(item),
                                    button, button && (facts.style & BS_DEFAULT) != 0});
    }
    for (HWND at = WinQueryFocus(HWND_DESKTOP, FALSE); at != 0 && at != record.hwnd;) {
        const controls::WindowFacts facts = controls::QueryWindowFacts(at);
        if (!facts.exists) break;
        if (facts.parent == record.hwnd) {
            for (size_t i = 0; i < items.windows.size(); ++i) {
                if (items.windows[i] == at) items.focus = i;
            }
            break;
        }
        at = facts.parent;
    }
    return items;
}

void Focus(const Items& items, std::optional<size_t> index) {
    if (index) WinSetFocus(HWND_DESKTOP, items.windows[*index]);
}

// True when the key was the dialog manager's.
bool HandleKey(HWND dialog, MPARAM mp1, MPARAM mp2) {
    if (!controls::IsKeyDown(mp1)) return false;
    const auto record = FindDialog(dialog);
    if (record == nullptr) return false;
    const USHORT key = controls::VirtualKeyOf(mp1, mp2);
    const bool shift = (SHORT1FROMMP(mp1) & KC_SHIFT) != 0;
    switch (key) {
        case VK_TAB:
        case VK_BACKTAB: {
            const Items items = DescribeItems(*record);
            Focus(items, NextTabStop(items.nav, items.focus, key == VK_BACKTAB || shift));
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            const Items items = DescribeItems(*record);
            if (items.focus) Focus(items, NextInGroup(items.nav, *items.focus, key == VK_LEFT || key == VK_UP));
            return true;
        }
        case VK_ENTER:
        case VK_NEWLINE: {
            const Items items = DescribeItems(*record);
            const EnterTarget target = ChooseEnterTarget(items.nav, items.focus);
            if (target.action != EnterAction::press) return false;
            WinSendMsg(items.windows[target.index], BM_CLICK, 0, 0);
            return true;
        }
        case VK_ESC:
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return true;
        default:
            return false;
    }
}

graphics::Rect Inset(const graphics::Rect& r, int by) { return {r.left + by, r.bottom + by, r.right - by, r.top - by}; }

void PaintDialog(HWND dialog) {
    const bool border = (controls::QueryWindowFacts(dialog).style & FS_DLGBORDER) != 0;
    window::Paint(dialog, [&](window::Canvas& canvas) {
        canvas.Fill(canvas.Bounds(), window::look::kFace);
        if (!border) return;
        canvas.Outline(canvas.Bounds(), window::look::kBorder);
        canvas.Outline(Inset(canvas.Bounds(), 1), window::look::kLight);
        canvas.Outline(Inset(canvas.Bounds(), 2), window::look::kShadow);
    });
}

}  // namespace

extern "C" MRESULT WinDefDlgProc(HWND hwndDlg, USHORT msg, MPARAM mp1, MPARAM mp2) {
    platform::kernel::SuspensionPoint();
    switch (msg) {
        case WM_INITDLG:
            return FALSE;
        case WM_CHAR:
            return HandleKey(hwndDlg, mp1, mp2) ? TRUE : FALSE;
        case WM_COMMAND:
        case WM_HELP:
        case WM_CONTROL:
            return 0;
        case WM_CLOSE:
            // Closing a dialog cancels it, as Esc does; it never ends the
            // thread's message loop.
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return 0;
        case WM_PAINT:
            PaintDialog(hwndDlg);
            return 0;
        default:
            return window::CallClassProcedure(hwndDlg, msg, mp1, mp2);
    }
}
