// The internal API of the built-in parts (control.h) over the window table,
// the painting machinery and the display glue. The shared font is opened
// once: without it no control could draw a word, so its absence ends the
// process with the reason rather than a blank screen. Mnemonic marks are
// removed for drawing and read for matching typed keys in one pass over the
// bytes, since a mark is always a single ASCII tilde.
#include "window/control.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/ascii.h"
#include "text/utf8.h"
#include "window/classes.h"
#include "window/geometry.h"
#include "window/lifecycle.h"
#include "window/paint.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace platform::window {

namespace look {

const text::Font& UiFont() {
    // The lambda runs on the first call only, and the language makes threads that arrive during it
    // wait, so later calls just return the stored pointer.
    static const text::Font* font = [] {
        std::string error;
        // SharedFont itself is compared with null before it is called; when it is null the message
        // is filled in below and the same exit path is taken.
        const text::Font* opened = text::SharedFont != nullptr ? text::SharedFont(kUiFontPixelSize, &error) : nullptr;
        if (text::SharedFont == nullptr) error = "this program has no fonts";
        if (opened == nullptr) {
            std::fprintf(stderr, "kelvo: cannot open the interface font: %s\n", error.c_str());
            std::exit(EXIT_FAILURE);
        }
        return opened;
    }();
    return *font;
}

int MenuBarHeight() { return UiFont().Metrics().lineHeight + 6; }

}  // namespace look

std::string StripMnemonic(std::string_view text, size_t* mnemonicOffset) {
    std::string out;
    out.reserve(text.size());
    size_t marked = text::kNoMnemonic;
    for (size_t i = 0; i < text.size(); ++i) {
        // A tilde with a byte after it is skipped and that byte is copied: "E~xit" gives "Exit"
        // with offset 1, and "~~" copies its second tilde without marking it.
        if (text[i] == '~' && i + 1 < text.size()) {
            ++i;
            // The offset is the length of the output so far, so it indexes the stripped text; in
            // "~A~b" the result is "Ab" with offset 0.
            if (text[i] != '~' && marked == text::kNoMnemonic) marked = out.size();
        } else if (text[i] == '~') {
            continue;
        }
        out.push_back(text[i]);
    }
    if (mnemonicOffset != nullptr) *mnemonicOffset = marked;
    return out;
}

char32_t MnemonicOf(std::string_view text) {
    size_t offset = text::kNoMnemonic;
    const std::string plain = StripMnemonic(text, &offset);
    if (offset == text::kNoMnemonic) return 0;
    // Decoding at the offset reads a whole code point, so a marked character may span several
    // bytes.
    return ascii::ToLower(text::DecodeAt(plain, offset).codePoint);
}

bool RegisterBuiltInClass(std::string_view name, PFNWP procedure, ULONG classStyle, USHORT windowDataSize) {
    // The final true marks the record built-in, which makes RegisterClass refuse a later program
    // class of that name.
    return RegisterClass(WindowClass{std::string(name), procedure, classStyle, windowDataSize, true});
}

MRESULT CallClassProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    PFNWP procedure = nullptr;
    {
        // The pointer is copied out in this scope so that the lock is gone before the call; the
        // procedure may itself use functions that take it.
        auto windows = Windows().Lock();
        if (const Window* w = windows.Find(hwnd)) procedure = w->windowClass->procedure;
    }
    return procedure == nullptr ? 0 : procedure(hwnd, msg, mp1, mp2);
}

bool SetControlStateErased(HWND hwnd, std::shared_ptr<void> state, const std::type_info& type) {
    // Declared before the lock so that it is destroyed after it: if this was the last reference to
    // the old state, its destructor runs with the table unlocked.
    std::shared_ptr<void> previous;
    auto windows = Windows().Lock();
    Window* w = windows.Find(hwnd);
    if (w == nullptr) return false;
    previous = std::exchange(w->controlState, std::move(state));
    w->controlType = &type;
    return true;
}

std::shared_ptr<void> ControlStateErased(HWND hwnd, const std::type_info& type) {
    auto windows = Windows().Lock();
    const Window* w = windows.Find(hwnd);
    // The type must match because ControlState casts the returned pointer to T without a further
    // check.
    if (w == nullptr || w->controlType == nullptr || *w->controlType != type) return nullptr;
    return w->controlState;
}

bool Paint(HWND hwnd, const std::function<void(Canvas&)>& draw) {
    graphics::Rect bounds;
    graphics::Rect update;
    {
        auto windows = Windows().Lock();
        Window* w = windows.Find(hwnd);
        if (w == nullptr) return false;
        bounds = Bounds(*w);
        // The area is emptied before drawing, so whatever is added to it while `draw` runs stays
        // for a later paint. If it was already empty, `draw` still runs but the canvas changes
        // nothing.
        update = std::exchange(w->update, graphics::Rect{});
    }
    auto target = std::make_shared<SurfaceTarget>(hwnd);
    Canvas canvas(target, bounds, update);
    draw(canvas);
    // Damaged takes the table's lock itself, so this too must come after the scope above.
    if (!canvas.Damage().IsEmpty()) target->Damaged(canvas.Damage());
    return true;
}

HWND CreateTopLevel(display::WindowKind kind, const CREATESTRUCT& create) {
    if (create.hwndParent != HWND_DESKTOP) return 0;
    return CreateWindow(create, kind);
}

void SetNativeFrame(HWND top, ULONG createFlags) {
    auto windows = Windows().Lock();
    // A stale handle or a window without a top-level record is silently ignored.
    if (Window* w = windows.Find(top); w != nullptr && w->topLevel != nullptr)
        w->topLevel->frameParts = createFlags & display::kNativeFrameParts;
}

graphics::Rect WindowRectOnDesktop(HWND hwnd) {
    auto windows = Windows().Lock();
    if (hwnd == HWND_DESKTOP) return {};
    return DesktopRect(windows, hwnd);
}

HWND TopLevelOf(HWND hwnd) {
    auto windows = Windows().Lock();
    return TopLevelWindow(windows, hwnd);
}

bool IsWindowShowing(HWND hwnd) {
    // One lock covers the whole check, so the answer describes a single state of the table, though
    // it may be outdated once returned.
    auto windows = Windows().Lock();
    return Showing(windows, hwnd);
}

bool IsEnabledForInput(HWND hwnd) {
    auto windows = Windows().Lock();
    return EnabledForInput(windows, hwnd);
}

}  // namespace platform::window
