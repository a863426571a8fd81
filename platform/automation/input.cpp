// Input as a person gives it: events injected into the headless display's
// queue, which the window thread takes one at a time through the same routing
// as the sdl display's. A mouse action moves the pointer to its place first.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "automation/support.h"
#include "platform/host/automation.h"
#include "text/utf8.h"
#include "window/control.h"
#include "window/focus.h"
#include "window/top_level.h"

namespace platform::automation {
namespace {

using display::EventType;
using display::InputEvent;
using display::VirtualKey;

display::HeadlessDisplay& Display() {
    display::HeadlessDisplay* d = Headless();
    if (d == nullptr) Fail("input needs the headless display, opened by a first window");
    return *d;
}

// Hands `e` to the display as a person's input: at a UI scale above 1 its
// window system pels become the native pels at their squares' lower-left.
void Send(InputEvent e) {
    const int scale = window::UiScale();
    e.x *= scale;
    e.y *= scale;
    e.width *= scale;
    e.height *= scale;
    Display().Inject(e);
}

// What a virtual key types besides itself.
char32_t CharacterOf(USHORT vk) {
    switch (vk) {
    case VK_NEWLINE:
    case VK_ENTER: return U'\r';
    case VK_TAB:
    case VK_BACKTAB: return U'\t';
    case VK_ESC: return 0x1B;
    case VK_BACKSPACE: return 0x08;
    case VK_SPACE: return U' ';
    default: return 0;
    }
}

void Key(EventType type, USHORT vk, char32_t character, Modifiers m) {
    InputEvent e{.type = type, .window = NativeOf(window::FocusWindow())};
    e.key = static_cast<VirtualKey>(vk);
    e.character = character;
    e.shift = m.shift;
    e.ctrl = m.ctrl;
    e.alt = m.alt;
    Send(e);
}

// Where a window's points go on the display: its top-level window's native
// window and the window's offset in it.
struct Target {
    display::WindowId native = 0;
    POINTL offset{};
};

std::optional<Target> TargetOf(HWND hwnd) {
    Target target;
    target.native = NativeOf(hwnd, &target.offset);
    if (target.native == 0) return std::nullopt;
    return target;
}

// Sends `e` to the target's native window, at the window's point `at`.
void Inject(const Target& target, POINTL at, InputEvent e) {
    e.window = target.native;
    e.x = static_cast<int>(target.offset.x + at.x);
    e.y = static_cast<int>(target.offset.y + at.y);
    Send(e);
}

void Inject(const Target& target, EventType type, POINTL at, int button) {
    Inject(target, at, InputEvent{.type = type, .button = button});
}

// A gesture of several events is aimed once, as a person's hand is: the
// window may go while the window thread takes the first events (a double
// click that closes a dialog), and the rest still arrive, where it was.
bool Gesture(HWND hwnd, std::initializer_list<std::pair<EventType, POINTL>> events, int button) {
    const std::optional<Target> target = TargetOf(hwnd);
    if (!target) return false;
    for (const auto& [type, at] : events) Inject(*target, type, at, type == EventType::MouseMove ? 0 : button);
    return true;
}

bool Mouse(EventType type, HWND hwnd, POINTL at, int button) { return Gesture(hwnd, {{type, at}}, button); }

bool Native(HWND topLevel, InputEvent e) {
    e.window = NativeOf(topLevel);
    if (e.window == 0 || window::TopLevelOf(topLevel) != topLevel) return false;
    Send(e);
    return true;
}

}  // namespace

void KeyDown(USHORT virtualKey, char32_t character, Modifiers modifiers) {
    Key(EventType::KeyDown, virtualKey, character != 0 ? character : CharacterOf(virtualKey), modifiers);
}

void KeyUp(USHORT virtualKey, char32_t character, Modifiers modifiers) {
    Key(EventType::KeyUp, virtualKey, character != 0 ? character : CharacterOf(virtualKey), modifiers);
}

void PressKey(USHORT virtualKey, Modifiers modifiers) {
    KeyDown(virtualKey, 0, modifiers);
    KeyUp(virtualKey, 0, modifiers);
}

void PressChar(char32_t character, Modifiers modifiers) {
    Key(EventType::KeyDown, 0, character, modifiers);
    Key(EventType::KeyUp, 0, character, modifiers);
}

void TypeText(std::string_view utf8) {
    for (size_t offset = 0; offset < utf8.size();) {
        const text::Decoded decoded = text::DecodeAt(utf8, offset);
        offset += decoded.length;
        PressChar(decoded.codePoint, {.shift = decoded.codePoint >= U'A' && decoded.codePoint <= U'Z'});
    }
}

bool MouseDown(HWND hwnd, POINTL at, int button) {
    return Gesture(hwnd, {{EventType::MouseMove, at}, {EventType::ButtonDown, at}}, button);
}

bool MouseUp(HWND hwnd, POINTL at, int button) { return Mouse(EventType::ButtonUp, hwnd, at, button); }

bool MouseMove(HWND hwnd, POINTL at) { return Mouse(EventType::MouseMove, hwnd, at, 0); }

bool Click(HWND hwnd, POINTL at, int button) {
    return Gesture(hwnd, {{EventType::MouseMove, at}, {EventType::ButtonDown, at}, {EventType::ButtonUp, at}}, button);
}

bool DoubleClick(HWND hwnd, POINTL at) {
    return Gesture(hwnd,
                   {{EventType::MouseMove, at},
                    {EventType::ButtonDown, at},
                    {EventType::ButtonUp, at},
                    {EventType::ButtonDoubleClick, at},
                    {EventType::ButtonUp, at}},
                   1);
}

bool Drag(HWND hwnd, POINTL from, POINTL to, int steps) {
    const std::optional<Target> target = TargetOf(hwnd);
    if (!target) return false;
    Inject(*target, EventType::MouseMove, from, 0);
    Inject(*target, EventType::ButtonDown, from, 1);
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        const POINTL at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        Inject(*target, EventType::MouseMove, at, 0);
    }
    Inject(*target, EventType::ButtonUp, to, 1);
    return true;
}

bool Wheel(HWND hwnd, POINTL at, int notchesUp, int notchesRight, Modifiers modifiers) {
    const std::optional<Target> target = TargetOf(hwnd);
    if (!target) return false;
    Inject(*target, EventType::MouseMove, at, 0);
    Inject(*target, at,
           InputEvent{.type = EventType::Wheel,
                      .shift = modifiers.shift,
                      .ctrl = modifiers.ctrl,
                      .alt = modifiers.alt,
                      .scrollY = notchesUp,
                      .scrollX = notchesRight});
    return true;
}

POINTL Centre(HWND hwnd) {
    RECTL rect{};
    WinQueryWindowRect(hwnd, &rect);
    return {rect.xRight / 2, rect.yTop / 2};
}

bool ResizeNative(HWND topLevel, LONG cx, LONG cy) {
    // The native window keeps its top-left corner.
    const RECTL now = DesktopRect(topLevel);
    return Native(topLevel, InputEvent{.type = EventType::Resize,
                                       .x = static_cast<int>(now.xLeft),
                                       .y = static_cast<int>(now.yTop - cy),
                                       .width = static_cast<int>(cx),
                                       .height = static_cast<int>(cy)});
}

bool MaximiseNative(HWND topLevel) {
    const SIZEL native = Display().DesktopSize();
    const SIZEL desktop{native.cx / window::UiScale(), native.cy / window::UiScale()};
    return Native(topLevel, InputEvent{.type = EventType::Maximise}) &&
           Native(topLevel, InputEvent{.type = EventType::Resize, .width = desktop.cx, .height = desktop.cy});
}

bool CloseNative(HWND topLevel) { return Native(topLevel, InputEvent{.type = EventType::Close}); }

}  // namespace platform::automation
