// The static control's procedure. The icon of an SS_ICON static is loaded
// once, at creation, from the program's own module; the text and style are
// read afresh at each paint, so WinSetWindowText shows at once.
#include "controls/static/static_control.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "controls/control_support.h"
#include "controls/static/icon_scale.h"
#include "controls/static/static_layout.h"
#include "platform/resource.h"
#include "window/control.h"

namespace platform::controls {
namespace {

// Implements the static control: the low four bits of the style choose what it shows, and the
// other bits are left for AlignText. WM_CREATE decodes the icon, if there is one, into the state
// attached to the window, and each WM_PAINT fills the background and draws the content from that
// state and the window's current text, style and size. Placement is worked out in static_layout
// and reduction in ScalePointer.
constexpr ULONG kKindMask = 0x000F;

// The icon stays empty for other kinds and when the text names no usable pointer; PaintStatic then
// shows only the background.
struct StaticState {
    std::optional<window::PointerImage> icon;
};

// "#n" names pointer resource n.
std::optional<window::PointerImage> LoadIcon(std::string_view text) {
    if (text.size() < 2 || text[0] != '#') return std::nullopt;
    unsigned id = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), id);
    // The digits must run to the end of the text and fit a USHORT: "#12a" fails on the end,
    // "#70000" on the range, and "#-1" on the error because the number is unsigned.
    if (error != std::errc{} || end != text.data() + text.size() || id > 0xFFFF) return std::nullopt;
    ULONG size = 0;
    const void* data = DosGetResource(0, RT_POINTER, static_cast<USHORT>(id), &size);
    return data == nullptr ? std::nullopt : window::DecodePointer(data, size);
}

void PaintStatic(HWND hwnd) {
    const WindowFacts facts = QueryWindowFacts(hwnd);
    const auto state = window::ControlState<StaticState>(hwnd);
    const bool enabled = window::IsEnabledForInput(hwnd);
    window::Paint(hwnd, [&](window::Canvas& canvas) {
        const graphics::Rect bounds = canvas.Bounds();
        const int width = static_cast<int>(bounds.Width());
        const int height = static_cast<int>(bounds.Height());
        canvas.Fill(bounds, window::look::kFace);
        // The kinds are values within the mask, not separate flags, so they are compared whole.
        switch (facts.style & kKindMask) {
            case SS_TEXT: {
                const text::Font& font = ControlFont();
                const graphics::Point at =
                    AlignText(facts.style, width, height, font.TextWidth(facts.text), font.Metrics());
                canvas.Text(font, facts.text, at.x, at.y, enabled ? window::look::kText : window::look::kDisabledText);
                break;
            }
            case SS_ICON:
                if (state != nullptr && state->icon) {
                    const IconPlacement place = PlaceIcon(width, height, state->icon->width, state->icon->height);
                    // PlaceIcon and ScalePointer both divide by the factor, round down and keep at
                    // least 1 pel, so the reduced image has exactly the size of place.rect. Change
                    // the rounding in both or in neither.
                    const window::PointerImage shown =
                        place.factor == 1 ? *state->icon : ScalePointer(*state->icon, place.factor);
                    canvas.Pointer(shown, {place.rect.left, place.rect.bottom});
                }
                break;
            case SS_FGNDRECT:
                canvas.Fill(bounds, window::look::kText);
                break;
            default:
                break;
        }
    });
}

}  // namespace

MRESULT StaticProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
            auto state = std::make_shared<StaticState>();
            // The icon is looked up only here, so a later change of the window text does not
            // change it.
            if (create != nullptr && (create->flStyle & kKindMask) == SS_ICON && create->pszText != nullptr) {
                state->icon = LoadIcon(create->pszText);
            }
            window::SetControlState(hwnd, std::move(state));
            return 0;
        }
        case WM_PAINT:
            PaintStatic(hwnd);
            return 0;
        case WM_CHAR:
            return ForwardKey(hwnd, mp1, mp2);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Centred, right-aligned and scaled content depends on the window's size, so a resize repaints it
// all.
void RegisterStaticClass() { window::RegisterBuiltInClass("#STATIC", StaticProcedure, CS_SIZEREDRAW); }

}  // namespace platform::controls
