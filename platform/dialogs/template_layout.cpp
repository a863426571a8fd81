// Template checking and conversion. Nothing of the template is trusted: its
// item count, texts and sizes are bounded before anything is copied.
#include "dialogs/template_layout.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "dialogs/codepage.h"
#include "platform/window.h"

namespace platform::dialogs {
namespace {

// The text, or nullopt when it is longer than kMaxTemplateText.
std::optional<std::string_view> BoundedText(PCSZ text) {
    if (text == nullptr) return std::string_view{};
    // The scan reads at most one byte past the limit, enough to tell 4096 bytes, which pass, from
    // a longer text.
    const size_t length = strnlen(text, kMaxTemplateText + 1);
    if (length > kMaxTemplateText) return std::nullopt;
    return std::string_view(text, length);
}

}  // namespace

graphics::Rect KeepOnDesktop(const graphics::Rect& frame, SIZEL desktop) {
    const int32_t width = static_cast<int32_t>(frame.Width());
    const int32_t height = static_cast<int32_t>(frame.Height());
    const int32_t deskWidth = static_cast<int32_t>(desktop.cx);
    const int32_t deskHeight = static_cast<int32_t>(desktop.cy);
    // Only the position changes, never the size. A frame 100 wide at 600 on a 640 pel desktop
    // moves to 540.
    const int32_t x = width > deskWidth ? 0 : std::clamp(frame.left, 0, deskWidth - width);
    // y grows upwards, so a frame too tall gets a negative bottom to keep its top edge in view:
    // 500 high on 480 gives -20 and a top of 480.
    const int32_t y = height > deskHeight ? deskHeight - height : std::clamp(frame.bottom, 0, deskHeight - height);
    return {x, y, x + width, y + height};
}

TemplateLayout LayoutTemplate(const DLGTEMPLATEDEF& dialog, ULONG cbData, DialogUnits units, SIZEL desktop) {
    auto fail = [](TemplateError error) { return TemplateLayout{std::nullopt, error}; };
    // The size is compared before any field of the template is read.
    if (cbData != sizeof(DLGTEMPLATEDEF)) return fail(TemplateError::wrongSize);
    if (dialog.pszClass == nullptr || std::strcmp(dialog.pszClass, WC_FRAME) != 0) {
        return fail(TemplateError::notAFrame);
    }
    if (!IsKnownCodePage(dialog.usCodepage)) return fail(TemplateError::unknownCodePage);
    // Bounding the count here also bounds the reserve and the loop below.
    if (dialog.cItems > kMaxDialogItems) return fail(TemplateError::tooManyItems);
    if (dialog.cItems > 0 && dialog.pItems == nullptr) return fail(TemplateError::missingItems);
    if (dialog.cx < 0 || dialog.cy < 0) return fail(TemplateError::negativeSize);
    const auto frameText = BoundedText(dialog.pszText);
    if (!frameText) return fail(TemplateError::textTooLong);

    DialogPlan plan;
    plan.className = dialog.pszClass;
    plan.id = dialog.id;
    plan.frame = KeepOnDesktop(ToPels(units, dialog.x, dialog.y, dialog.cx, dialog.cy), desktop);
    plan.style = dialog.flStyle;
    plan.createFlags = dialog.flCreateFlags;
    // The result is dereferenced without a test of its own; the code page was checked above,
    // before any text is converted.
    plan.text = *ToUtf8(dialog.usCodepage, *frameText);
    plan.items.reserve(dialog.cItems);
    for (size_t i = 0; i < dialog.cItems; ++i) {
        const DLGITEMDEF& item = dialog.pItems[i];
        // This has to come before BoundedText, which turns a null pointer into an empty text and
        // would let an item without a class through. A failure at any item returns no plan,
        // dropping the items already converted.
        if (item.pszClass == nullptr) return fail(TemplateError::missingClass);
        if (item.cx < 0 || item.cy < 0) return fail(TemplateError::negativeSize);
        const auto className = BoundedText(item.pszClass);
        const auto text = BoundedText(item.pszText);
        if (!className || !text) return fail(TemplateError::textTooLong);
        // Item rectangles are relative to the dialog, so they are converted but not moved with
        // KeepOnDesktop.
        plan.items.push_back(ItemPlan{std::string(*className), item.id, *ToUtf8(dialog.usCodepage, *text),
                                      ToPels(units, item.x, item.y, item.cx, item.cy), item.flStyle});
    }
    return TemplateLayout{std::move(plan), TemplateError::none};
}

}  // namespace platform::dialogs
