// The static control's procedure. The icon of an SS_ICON static is loaded
// once, at creation, from the program's own module; the text and style are
// read afresh at each paint, so WinSetWindowText shows at once.
#include "controls/static.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "controls/builtin.h"
#include "controls/control_support.h"
#include "platform/resource.h"
#include "window/control.h"

namespace platform::controls {
namespace {

// Draws a line of text, an icon or a filled rectangle, chosen by the low four bits of the window
// style. StaticProcedure decodes the icon at WM_CREATE and keeps it as the window's control state,
// which PaintStatic fetches again at WM_PAINT. There PlaceIcon picks a shrink factor and a
// rectangle, and ScalePointer makes the smaller image. Those two must go on computing the shown
// size in the same way, or the icon would no longer be centred.
constexpr ULONG kKindMask = 0x000F;

// The icon stays empty for the other kinds and when loading failed; painting then leaves just the
// face colour.
struct StaticState {
    std::optional<window::PointerImage> icon;
};

// "#n" names pointer resource n.
std::optional<window::PointerImage> LoadIcon(std::string_view text) {
    if (text.size() < 2 || text[0] != '#') return std::nullopt;
    unsigned id = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), id);
    // The whole rest of the text must be a number that fits a USHORT: "#7" gives 7, while "#7x"
    // and "#65536" give no icon.
    if (error != std::errc{} || end != text.data() + text.size() || id > 0xFFFF) return std::nullopt;
    ULONG size = 0;
    const void* data = DosGetResource(0, RT_POINTER, static_cast<USHORT>(id), &size);
    return data == nullptr ? std::nullopt : window::DecodePointer(data, size);
}

// An icon shown smaller by a whole factor >= 1: each block of factor x factor
// pels becomes one. A block that inverts anywhere inverts (so one-pel
// outlines survive), else one that is opaque anywhere is opaque in the colour
// of its first opaque pel, else it is transparent. A partial block at the
// right or top edge is dropped.
window::PointerImage ScalePointer(const window::PointerImage& image, int factor) {
    factor = std::max(factor, 1);
    window::PointerImage out;
    // At least one pel each way: a 40 x 1 image at factor 4 becomes 10 x 1, not 10 x 0.
    out.width = std::max(image.width / factor, 1);
    out.height = std::max(image.height / factor, 1);
    const size_t pels = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
    // Every pel starts transparent (AND 1, XOR 0), so the loop below writes just the inverting and
    // opaque ones.
    out.andMask.assign(pels, 1);
    out.xorMask.assign(pels, 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            bool inverts = false;
            bool opaque = false;
            uint8_t colour = 0;
            // The upper limits matter when the image is smaller than one block: the output still
            // has one pel there, and its block must not read past the image.
            for (int by = y * factor; by < std::min((y + 1) * factor, image.height); ++by) {
                for (int bx = x * factor; bx < std::min((x + 1) * factor, image.width); ++bx) {
                    if (image.And(bx, by) != 0) {
                        inverts |= image.Xor(bx, by) != 0;
                    } else if (!opaque) {
                        // The scan goes on after the first opaque pel, because a later pel of the
                        // block may invert and that takes precedence.
                        opaque = true;
                        colour = image.Xor(bx, by);
                    }
                }
            }
            const size_t at = out.Index(x, y);
            if (inverts) {
                // The AND bit is still 1 from the initial fill; together with XOR 1 it makes the
                // pel invert.
                out.xorMask[at] = 1;
            } else if (opaque) {
                out.andMask[at] = 0;
                out.xorMask[at] = colour;
            }
        }
    }
    return out;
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

MRESULT StaticProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
            auto state = std::make_shared<StaticState>();
            if (create != nullptr && (create->flStyle & kKindMask) == SS_ICON && create->pszText != nullptr) {
                state->icon = LoadIcon(create->pszText);
            }
            // Stored even without an icon, so a window of any kind has a state after creation.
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

}  // namespace

// Rows grow upwards, so the baseline is counted from the window's bottom. With height 30, ascent
// 12, descent 4 and line height 16 it is 18 at the top, 11 centred and 4 at the bottom. DT_CENTER
// wins over DT_RIGHT, and DT_VCENTER over DT_BOTTOM. Text wider than the window gets a negative x
// when centred or right-aligned.
graphics::Point AlignText(ULONG style, int width, int height, int textWidth, const text::FontMetrics& metrics) {
    int x = 0;
    if (style & DT_CENTER) {
        x = (width - textWidth) / 2;
    } else if (style & DT_RIGHT) {
        x = width - textWidth;
    }
    int baseline = height - metrics.ascent;
    if (style & DT_VCENTER) {
        baseline = (height - metrics.lineHeight) / 2 + metrics.descent;
    } else if (style & DT_BOTTOM) {
        baseline = metrics.descent;
    }
    return {x, baseline};
}

// A 32 x 32 icon in a 20 x 14 window: factor 2 gives 16, still too high, and factor 3 gives 10 x
// 10, placed at left 5, bottom 2. An icon without a size returns the default placement.
IconPlacement PlaceIcon(int width, int height, int iconWidth, int iconHeight) {
    IconPlacement placement;
    if (iconWidth <= 0 || iconHeight <= 0) return placement;
    // Bounds the search: at this factor the longer side is down to one pel, so the loop ends even
    // for a window of zero size.
    const int largest = std::max(iconWidth, iconHeight);
    int factor = 1;
    while (factor < largest && (iconWidth / factor > width || iconHeight / factor > height)) ++factor;
    const int shownWidth = std::max(iconWidth / factor, 1);
    const int shownHeight = std::max(iconHeight / factor, 1);
    const int left = (width - shownWidth) / 2;
    const int bottom = (height - shownHeight) / 2;
    placement.factor = factor;
    placement.rect = {left, bottom, left + shownWidth, bottom + shownHeight};
    return placement;
}

// CS_SIZEREDRAW has the whole window repainted when its size changes, which is needed because
// alignment and icon scale depend on that size.
void RegisterStaticClass() { window::RegisterBuiltInClass("#STATIC", StaticProcedure, CS_SIZEREDRAW); }

}  // namespace platform::controls
