// A dialog's creation and its modal loop. The loop is the window system's
// own GetMessage, so sends, display input, painting and the thread's posted
// messages (the decoder's included) all go on while the dialog is up.
#include "dialogs/dialog_window.h"

#include <algorithm>
#include <optional>

#include "common/anchor.h"
#include "controls/control_support.h"
#include "dialogs/dialog_table.h"
#include "dialogs/navigation.h"
#include "window/control.h"
#include "window/message_loop.h"
#include "window/queue.h"

namespace platform::dialogs {
namespace {

// Creates a dialog hidden, finds the item that should get the focus, and runs the dialog until it
// is dismissed or can't go on. CreateDialog enters a DialogRecord in the dialog table;
// InitialFocusOf reads its items, and RunModal watches its dismissed mark and takes its result.
// WM_INITDLG belongs between creation and RunModal, while the window is still hidden. RunModal
// removes the record and destroys the window, so the handle is dead afterwards.
SHORT ToShort(int64_t v) { return static_cast<SHORT>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

bool Exists(HWND hwnd) { return controls::QueryWindowFacts(hwnd).exists; }

}  // namespace

HWND CreateDialog(const DialogPlan& plan, HWND owner, PFNWP procedure, display::WindowKind kind) {
    const graphics::Rect& f = plan.frame;
    // WS_VISIBLE is held back so that nothing shows before the items exist; RunModal shows the
    // dialog later.
    const CREATESTRUCT frame{HWND_DESKTOP,         plan.className.c_str(), plan.text.c_str(), static_cast<ULONG>(plan.style & ~WS_VISIBLE),
                             ToShort(f.left),      ToShort(f.bottom),      ToShort(f.Width()), ToShort(f.Height()),
                             owner,                HWND_TOP,               plan.id,            nullptr,
                             nullptr};
    const HWND dialog = window::CreateTopLevel(kind, frame);
    if (dialog == 0) return 0;
    window::SetNativeFrame(dialog, plan.createFlags);
    WinSubclassWindow(dialog, procedure);
    auto record = std::make_shared<DialogRecord>(dialog);
    // Procedure and record are in place before the first item is created, so messages sent to the
    // dialog during item creation already find both.
    AddDialog(record);
    for (const ItemPlan& item : plan.items) {
        const graphics::Rect& r = item.rect;
        // HWND_BOTTOM puts each new item beneath the earlier ones, which keeps the first on top.
        const HWND hwnd = WinCreateWindow(dialog, item.className.c_str(), item.text.c_str(), item.style,
                                          ToShort(r.left), ToShort(r.bottom), ToShort(r.Width()),
                                          ToShort(r.Height()), dialog, HWND_BOTTOM, item.id, nullptr, nullptr);
        if (hwnd == 0) {
            RemoveDialog(dialog);
            WinDestroyWindow(dialog);
            return 0;
        }
        record->items.push_back(hwnd);
    }
    return dialog;
}

HWND InitialFocusOf(HWND dialog) {
    const auto record = FindDialog(dialog);
    if (record == nullptr) return 0;
    std::vector<NavItem> nav;
    for (HWND item : record->items) {
        const controls::WindowFacts facts = controls::QueryWindowFacts(item);
        nav.push_back(NavItem{(facts.style & WS_TABSTOP) != 0, (facts.style & WS_GROUP) != 0,
                              // The dialog is still hidden: the items' own styles decide.
                              facts.exists && facts.className != WC_STATIC && (facts.style & WS_VISIBLE) != 0 &&
                                  (facts.style & WS_DISABLED) == 0,
                              false, false});
    }
    const std::optional<size_t> first = InitialFocus(nav);
    // The index is valid for the items because nav got one entry per item, in the same order.
    return first ? record->items[*first] : 0;
}

USHORT RunModal(HWND dialog, HWND owner, bool show, HWND focus) {
    const auto record = FindDialog(dialog);
    if (record == nullptr) return DID_ERROR;
    const HWND ownerTop = owner != 0 ? window::TopLevelOf(owner) : 0;
    // Taken before the dialog is shown, since showing it moves the focus.
    const HWND previousFocus = WinQueryFocus(HWND_DESKTOP, FALSE);
    const bool ownerWasEnabled = ownerTop != 0 && WinIsWindowEnabled(ownerTop);
    if (ownerTop != 0) WinEnableWindow(ownerTop, FALSE);

    // A dialog dismissed during WM_INITDLG is not shown again; the loop is skipped too and its
    // result returned.
    if (!record->dismissed && show) {
        WinShowWindow(dialog, TRUE);
        if (focus != 0) WinSetFocus(HWND_DESKTOP, focus);
    }

    const std::shared_ptr<window::MessageQueue> queue = window::CurrentMessageQueue();
    const HAB hab = platform::CurrentAnchor();
    while (queue != nullptr && !record->dismissed && Exists(dialog) && (owner == 0 || Exists(owner))) {
        QMSG qmsg{};
        if (!window::GetMessage(*queue, platform::CurrentQueue(), window::MessageFilter{}, qmsg)) {
            // WM_QUIT was meant for the thread's outer loop, so it is posted again for that loop
            // to see.
            WinPostMsg(0, WM_QUIT, qmsg.mp1, qmsg.mp2);
            break;
        }
        WinDispatchMsg(hab, &qmsg);
    }
    // WinDismissDlg stores the result before the mark, so a set mark means the result is there.
    const USHORT result = record->dismissed ? record->result.load() : USHORT{DID_ERROR};

    // Comes before the focus is restored, because both candidates below must be enabled for input.
    // An owner that was already disabled stays so.
    if (ownerTop != 0 && Exists(ownerTop)) WinEnableWindow(ownerTop, ownerWasEnabled ? TRUE : FALSE);
    RemoveDialog(dialog);
    // The window may already be gone, as that is one of the ways the loop ends.
    if (Exists(dialog)) WinDestroyWindow(dialog);
    if (Exists(previousFocus) && window::IsWindowShowing(previousFocus) && window::IsEnabledForInput(previousFocus)) {
        WinSetFocus(HWND_DESKTOP, previousFocus);
    } else if (owner != 0 && Exists(owner) && window::IsEnabledForInput(owner)) {
        WinSetFocus(HWND_DESKTOP, owner);
    }
    return result;
}

}  // namespace platform::dialogs
