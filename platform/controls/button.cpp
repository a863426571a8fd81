// The push button's procedure. The mouse presses it on release, and only if
// the pointer is still over it; keys press it on their key-down (a key-up
// never presses). The notification is posted, so the owner acts on it after
// the button has finished with the input.
#include "controls/button.h"

#include <algorithm>

#include "controls/builtin.h"
#include "controls/control_support.h"
#include "window/control.h"

namespace platform::controls {
namespace {

// Runs a push button from one ButtonState per window, attached at WM_CREATE and fetched again for
// each later message. Mouse and focus messages change that state and invalidate the window;
// WM_PAINT then draws from it, with the geometry taken from LayoutButton. A mouse release, a press
// key and BM_CLICK all end in Press, which posts the notification.
struct ButtonState {
    // Stays set while the pointer is dragged off the button, whereas pressed follows the pointer,
    // so dragging back on pushes it in again.
    bool tracking = false;  // button 1 went down on the button and is still down
    bool pressed = false;   // drawn pushed in
    bool focused = false;
};

std::shared_ptr<ButtonState> StateOf(HWND hwnd) { return window::ControlState<ButtonState>(hwnd); }

// Checks existence and enabling afresh, because the button may have been disabled between the
// mouse going down and its release.
void Press(HWND hwnd, bool byMouse) {
    const WindowFacts facts = QueryWindowFacts(hwnd);
    if (!facts.exists || !window::IsEnabledForInput(hwnd)) return;
    const USHORT msg = (facts.style & BS_HELP) != 0 ? WM_HELP : WM_COMMAND;
    WinPostMsg(NotifyTarget(hwnd), msg, MPFROMSHORT(facts.id),
               MPFROM2SHORT(CMDSRC_PUSHBUTTON, byMouse ? TRUE : FALSE));
}

void SetPressed(HWND hwnd, ButtonState& state, bool pressed) {
    // Mouse moves call this repeatedly while tracking; only a real change causes a repaint.
    if (state.pressed == pressed) return;
    state.pressed = pressed;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

bool Inside(HWND hwnd, MPARAM mp1) {
    RECTL rect{};
    WinQueryWindowRect(hwnd, &rect);
    // The cast restores the sign of a position outside the window: 0xFFFB becomes -5, not 65531.
    const auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    const auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    // Right and top edges are exclusive: a button 80 wide accepts x from 0 to 79.
    return x >= rect.xLeft && x < rect.xRight && y >= rect.yBottom && y < rect.yTop;
}

// A dotted frame: every other pel along the rectangle's edge.
void DrawFocus(window::Canvas& canvas, const graphics::Rect& r) {
    if (r.IsEmpty()) return;
    for (int32_t x = r.left; x < r.right; x += 2) {
        canvas.Fill({x, r.bottom, x + 1, r.bottom + 1}, window::look::kText);
        // The top is exclusive, so the last row inside the rectangle is top - 1.
        canvas.Fill({x, r.top - 1, x + 1, r.top}, window::look::kText);
    }
    for (int32_t y = r.bottom; y < r.top; y += 2) {
        canvas.Fill({r.left, y, r.left + 1, y + 1}, window::look::kText);
        canvas.Fill({r.right - 1, y, r.right, y + 1}, window::look::kText);
    }
}

void PaintButton(HWND hwnd, const ButtonState& state) {
    const WindowFacts facts = QueryWindowFacts(hwnd);
    const bool enabled = window::IsEnabledForInput(hwnd);
    const text::Font& font = ControlFont();
    window::Paint(hwnd, [&](window::Canvas& canvas) {
        const graphics::Rect bounds = canvas.Bounds();
        const ButtonParts parts =
            LayoutButton(static_cast<int>(bounds.Width()), static_cast<int>(bounds.Height()),
                         (facts.style & BS_DEFAULT) != 0, state.pressed, font.TextWidth(facts.text), font.Metrics());
        canvas.Fill(bounds, window::look::kFace);
        canvas.Outline(parts.outer, window::look::kBorder, parts.border);
        // Raised: light above and left, shadow below and right; pushed in, the other way round.
        const uint32_t upper = state.pressed ? window::look::kShadow : window::look::kLight;
        const uint32_t lower = state.pressed ? window::look::kLight : window::look::kShadow;
        const graphics::Rect& f = parts.face;
        canvas.Fill({f.left, f.top - 1, f.right, f.top}, upper);
        canvas.Fill({f.left, f.bottom, f.left + 1, f.top}, upper);
        // Drawn after the upper edges, the lower ones take the shared bottom-left and top-right
        // corner pels.
        canvas.Fill({f.left, f.bottom, f.right, f.bottom + 1}, lower);
        canvas.Fill({f.right - 1, f.bottom, f.right, f.top}, lower);
        canvas.Text(font, facts.text, parts.text.x, parts.text.y,
                    enabled ? window::look::kText : window::look::kDisabledText);
        if (state.focused) DrawFocus(canvas, parts.focus);
    });
}

bool IsPressKey(USHORT key) { return key == VK_SPACE || key == VK_ENTER || key == VK_NEWLINE; }

MRESULT ButtonProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        window::SetControlState(hwnd, std::make_shared<ButtonState>());
        return 0;
    }
    // This shared reference keeps the state alive until the procedure returns, even if a call
    // below makes the window drop its own.
    const auto state = StateOf(hwnd);
    if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
        case WM_PAINT:
            PaintButton(hwnd, *state);
            return 0;
        case WM_BUTTON1DOWN:
        // A double click replaces the second button-down, so it has to press as well or fast
        // clicking would lose every other press.
        case WM_BUTTON1DBLCLK:
            // Leaving before tracking is set also makes the matching button-up do nothing.
            if (!window::IsEnabledForInput(hwnd)) return TRUE;
            WinSetFocus(HWND_DESKTOP, hwnd);
            state->tracking = true;
            SetPressed(hwnd, *state, true);
            return TRUE;
        case WM_MOUSEMOVE:
            if (state->tracking) SetPressed(hwnd, *state, Inside(hwnd, mp1));
            return TRUE;
        case WM_BUTTON1UP: {
            if (!state->tracking) return TRUE;
            state->tracking = false;
            const bool over = Inside(hwnd, mp1);
            // The button is popped out whether or not the release counts; only a release over it
            // goes on to Press.
            SetPressed(hwnd, *state, false);
            if (over) Press(hwnd, true);
            return TRUE;
        }
        case WM_CHAR: {
            const USHORT key = VirtualKeyOf(mp1, mp2);
            // Press keys end here on key-up too; only other keys are forwarded.
            if (!IsPressKey(key)) return ForwardKey(hwnd, mp1, mp2);
            // Holding the key down presses once.
            if (IsKeyDown(mp1) && (SHORT1FROMMP(mp1) & KC_PREVDOWN) == 0) Press(hwnd, false);
            return TRUE;
        }
        case BM_CLICK:
            // Posts the command without the pushed-in look, and reports it as not coming from the
            // mouse.
            Press(hwnd, false);
            return TRUE;
        case WM_SETFOCUS:
            state->focused = SHORT1FROMMP(mp2) != FALSE;
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

// Coordinates grow upward from the lower-left corner. For 80 by 24, default, text 40 wide, line
// height 16 and descent 4, the border is 2, the face runs from (2, 2) to (78, 22), the focus mark
// from (5, 5) to (75, 19), and the text starts at (20, 8), or (21, 7) while pressed.
ButtonParts LayoutButton(int width, int height, bool isDefault, bool pressed, int textWidth,
                         const text::FontMetrics& metrics) {
    ButtonParts parts;
    parts.outer = {0, 0, std::max(width, 0), std::max(height, 0)};
    parts.border = isDefault ? 2 : 1;
    const int b = parts.border;
    // The clamps keep a tiny button's face empty rather than inverted: width 3 with border 2 gives
    // left 2 and right 2, not 1.
    parts.face = {b, b, std::max(width - b, b), std::max(height - b, b)};
    constexpr int kFocusInset = 3;
    parts.focus = {parts.face.left + kFocusInset, parts.face.bottom + kFocusInset,
                   std::max(parts.face.right - kFocusInset, parts.face.left + kFocusInset),
                   std::max(parts.face.top - kFocusInset, parts.face.bottom + kFocusInset)};
    const int shift = pressed ? 1 : 0;
    parts.text = {(width - textWidth) / 2 + shift, (height - metrics.lineHeight) / 2 + metrics.descent - shift};
    return parts;
}

// CS_SIZEREDRAW repaints the whole button on a resize, needed because the centred text and the far
// edges move with the size.
void RegisterButtonClass() { window::RegisterBuiltInClass("#BUTTON", ButtonProcedure, CS_SIZEREDRAW); }

}  // namespace platform::controls
