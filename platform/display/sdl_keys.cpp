/*
 * Translates SDL key codes and mouse buttons by fixed switches that keep no state.
 * FallbackCharacter works on the result of VirtualKeyOf, and needs the SDL code as well because
 * printable keys such as letters come out as None there.
 */
#include "display/sdl_keys.h"

#include <SDL_mouse.h>

namespace platform::display {

VirtualKey VirtualKeyOf(SDL_Keycode key, bool shift) {
    switch (key) {
    case SDLK_BACKSPACE: return VirtualKey::Backspace;
    case SDLK_TAB: return shift ? VirtualKey::Backtab : VirtualKey::Tab;
    case SDLK_RETURN: return VirtualKey::Newline;
    case SDLK_KP_ENTER: return VirtualKey::Enter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VirtualKey::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VirtualKey::Ctrl;
    case SDLK_LALT:
    case SDLK_RALT: return VirtualKey::Alt;
    case SDLK_ESCAPE: return VirtualKey::Esc;
    case SDLK_SPACE: return VirtualKey::Space;
    case SDLK_PAGEUP: return VirtualKey::PageUp;
    case SDLK_PAGEDOWN: return VirtualKey::PageDown;
    case SDLK_END: return VirtualKey::End;
    case SDLK_HOME: return VirtualKey::Home;
    case SDLK_LEFT: return VirtualKey::Left;
    case SDLK_UP: return VirtualKey::Up;
    case SDLK_RIGHT: return VirtualKey::Right;
    case SDLK_DOWN: return VirtualKey::Down;
    case SDLK_INSERT: return VirtualKey::Insert;
    case SDLK_DELETE: return VirtualKey::Delete;
    default: break;
    }
    // SDL numbers F1 to F12 consecutively, so the distance from F1 carries over: F5 gives VK_F1 +
    // 4. The keys from F13 on do not continue that run and end as None.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<VirtualKey>(VK_F1 + static_cast<int>(key - SDLK_F1));
    return VirtualKey::None;
}

char32_t FallbackCharacter(VirtualKey key, SDL_Keycode code, bool ctrl) {
    switch (key) {
    case VirtualKey::Newline:
    case VirtualKey::Enter: return U'\r';
    case VirtualKey::Tab:
    case VirtualKey::Backtab: return U'\t';
    case VirtualKey::Backspace: return 0x08;
    case VirtualKey::Esc: return 0x1B;
    case VirtualKey::Space: return U' ';
    default: break;
    }
    // Ctrl+C gives 'c' (0x63), the key's own code and not the control character 0x03. The range
    // leaves out space, answered above, and Delete at 0x7F.
    if (ctrl && code >= 0x21 && code < 0x7F) return static_cast<char32_t>(code);
    return 0;
}

int MouseButtonOf(Uint8 button) {
    // SDL counts the middle button as 2 and the right as 3, so the number cannot be passed
    // through.
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

}  // namespace platform::display
