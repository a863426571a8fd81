// Building and running an on-screen message box. Its size comes from the
// dialog font and dialog units, like the program's dialogs, so it looks of a
// piece with them.
#include "dialogs/msgbox/message_box_window.h"

#include <algorithm>
#include <mutex>

#include "common/no_destructor.h"
#include "controls/control_support.h"
#include "dialogs/dialog_units.h"
#include "display/display.h"
#include "dialogs/dialog_window.h"
#include "dialogs/msgbox/message_box_layout.h"
#include "window/control.h"

namespace platform::dialogs {
namespace {

// Button and margin in dialog units, as a template would give them.
constexpr int kButtonWidthUnits = 40;
constexpr int kButtonHeightUnits = 14;
constexpr int kMarginUnits = 6;
constexpr USHORT kLineId = 0xFFFF;
// The caption band, in pels: inside the box's border (FS_DLGBORDER draws
// three outlines), the caption with padding above and below it, then a rule.
constexpr int kBorder = 3;
constexpr int kCaptionPadding = 3;

struct Registry {
    std::mutex mutex;
    std::vector<OpenBox> boxes;
};

Registry& registry() {
    static NoDestructor<Registry> instance;
    return *instance;
}

class Registration {
public:
    explicit Registration(OpenBox box) : hwnd_(box.box) {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.boxes.push_back(std::move(box));
    }
    ~Registration() {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        std::erase_if(r.boxes, [&](const OpenBox& b) { return b.box == hwnd_; });
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    HWND hwnd_;
};

// Every command the box gets (its button, Enter, Space, Esc) is the answer.
MRESULT MessageBoxProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        WinDismissDlg(hwnd, MBID_OK);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

DialogPlan BuildPlan(const window::MessageBoxRequest& request, HWND owner) {
    const text::Font& font = controls::ControlFont();
    const DialogUnits units = DialogFontUnits();
    RECTL desktopRect{};
    WinQueryWindowRect(HWND_DESKTOP, &desktopRect);
    const SIZEL desktop{desktopRect.xRight, desktopRect.yTop};

    const std::vector<std::string> lines = WrapText(request.text, MaxLineWidth(font.Metrics(), desktop),
                                                    [&](std::string_view s) { return font.TextWidth(s); });
    std::vector<int> widths;
    for (const std::string& line : lines) widths.push_back(font.TextWidth(line));
    // Without a window manager no title bar shows the caption: the box shows
    // it in a band of its own, ruled off from the text.
    display::Display* screen = display::Current();
    const bool band = screen != nullptr && !screen->WindowManagerDrawsTitles();
    const MessageBoxMetrics metrics{font.Metrics(),
                                    HorizontalPels(units, kButtonWidthUnits),
                                    VerticalPels(units, kButtonHeightUnits),
                                    HorizontalPels(units, kMarginUnits),
                                    band ? kBorder + font.Metrics().lineHeight + 2 * kCaptionPadding + 1 : 0,
                                    band ? font.TextWidth(request.caption) : 0};
    const graphics::Rect near = owner != 0 ? window::WindowRectOnDesktop(window::TopLevelOf(owner)) : graphics::Rect{};
    const MessageBoxLayout layout = LayoutMessageBox(widths, metrics, near, desktop);

    DialogPlan plan;
    plan.className = WC_FRAME;
    plan.frame = layout.box;
    plan.style = WS_VISIBLE | FS_DLGBORDER;
    // The caption in a title bar, with the close of a system menu.
    plan.createFlags = FCF_TITLEBAR | FCF_SYSMENU;
    plan.text = request.caption;
    if (!layout.caption.IsEmpty()) {
        const graphics::Rect& c = layout.caption;
        plan.items.push_back(ItemPlan{WC_STATIC, kLineId, request.caption,
                                      {c.left + kBorder, c.bottom + 1, c.right - kBorder, c.top - kBorder},
                                      WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER});
        plan.items.push_back(ItemPlan{WC_STATIC, kLineId, "",
                                      {c.left + kBorder, c.bottom, c.right - kBorder, c.bottom + 1},
                                      WS_VISIBLE | SS_FGNDRECT});
    }
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        plan.items.push_back(ItemPlan{WC_STATIC, kLineId, lines[i], layout.lines[i], WS_VISIBLE | SS_TEXT});
    }
    plan.items.push_back(ItemPlan{WC_BUTTON, MBID_OK, "OK", layout.button,
                                           WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT});
    return plan;
}

}  // namespace

USHORT RunMessageBoxHere(const window::MessageBoxRequest& request) {
    const HWND owner = controls::QueryWindowFacts(request.owner).exists ? request.owner : 0;
    const HWND box =
        CreateDialog(BuildPlan(request, owner), owner, MessageBoxProcedure, display::WindowKind::MessageBox);
    if (box == 0) return MBID_ERROR;
    Registration registration(OpenBox{box, owner, request.caption, request.text});
    const USHORT result = RunModal(box, owner, true, InitialFocusOf(box));
    return result == MBID_OK ? USHORT{MBID_OK} : USHORT{MBID_ERROR};
}

std::vector<OpenBox> OpenBoxes() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.boxes;
}

}  // namespace platform::dialogs
