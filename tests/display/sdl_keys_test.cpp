// The sdl display's key and button tables, read without a display.
#include "display/sdl_keys.h"

#include <SDL_mouse.h>

#include <gtest/gtest.h>

namespace kelvo::test {

using namespace platform::display;

namespace {

// VirtualKeyOf is checked row by row. Shift changes the answer for Tab alone: SDLK_TAB gives Tab
// without it and Backtab with it, while F5 and Space stay themselves. The left and right modifiers
// fold into one key each, Return and the keypad's Enter stay apart, and a key without a virtual
// key, such as F13 or a letter, gives None.
TEST(SdlKeysTest, EachKeyMapsToItsVirtualKey) {
    struct Case {
        SDL_Keycode key;
        bool shift;
        VirtualKey expected;
    };
    const Case cases[] = {
        {SDLK_BACKSPACE, false, VirtualKey::Backspace}, {SDLK_TAB, false, VirtualKey::Tab},
        {SDLK_TAB, true, VirtualKey::Backtab},          {SDLK_RETURN, false, VirtualKey::Newline},
        {SDLK_KP_ENTER, false, VirtualKey::Enter},      {SDLK_LSHIFT, false, VirtualKey::Shift},
        {SDLK_RSHIFT, true, VirtualKey::Shift},         {SDLK_LCTRL, false, VirtualKey::Ctrl},
        {SDLK_RCTRL, false, VirtualKey::Ctrl},          {SDLK_LALT, false, VirtualKey::Alt},
        {SDLK_RALT, false, VirtualKey::Alt},            {SDLK_ESCAPE, false, VirtualKey::Esc},
        {SDLK_SPACE, true, VirtualKey::Space},          {SDLK_PAGEUP, false, VirtualKey::PageUp},
        {SDLK_PAGEDOWN, false, VirtualKey::PageDown},   {SDLK_END, false, VirtualKey::End},
        {SDLK_HOME, false, VirtualKey::Home},           {SDLK_LEFT, false, VirtualKey::Left},
        {SDLK_UP, false, VirtualKey::Up},               {SDLK_RIGHT, false, VirtualKey::Right},
        {SDLK_DOWN, false, VirtualKey::Down},           {SDLK_INSERT, false, VirtualKey::Insert},
        {SDLK_DELETE, false, VirtualKey::Delete},       {SDLK_F1, false, VirtualKey::F1},
        {SDLK_F5, true, VirtualKey::F5},                {SDLK_F10, false, VirtualKey::F10},
        {SDLK_F12, false, VirtualKey::F12},             {SDLK_F13, false, VirtualKey::None},
        {SDLK_a, false, VirtualKey::None},              {SDLK_a, true, VirtualKey::None},
        {SDLK_KP_5, false, VirtualKey::None},           {SDLK_UNKNOWN, false, VirtualKey::None},
    };
    // EXPECT lets the loop go on after a wrong row, and since all rows fail on the same line the
    // message has to name the key.
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.key, c.shift), c.expected) << "key " << c.key << " shift " << c.shift;
}

TEST(SdlKeysTest, KeysWithoutTextTypeTheirControlCharacter) {
    struct Case {
        VirtualKey key;
        SDL_Keycode code;
        bool ctrl;
        char32_t expected;
    };
    // The last rows guard the edges of the printable range: SDLK_DELETE is 127, just past '~', and
    // SDLK_LEFT is a scancode with a high bit set, so passing either code through as a character
    // would be wrong. The expected 0 means that the key-down carries no character.
    const Case cases[] = {
        {VirtualKey::Newline, SDLK_RETURN, false, U'\r'},
        {VirtualKey::Enter, SDLK_KP_ENTER, false, U'\r'},
        {VirtualKey::Tab, SDLK_TAB, false, U'\t'},
        {VirtualKey::Backtab, SDLK_TAB, false, U'\t'},
        {VirtualKey::Backspace, SDLK_BACKSPACE, false, 0x08},
        {VirtualKey::Esc, SDLK_ESCAPE, true, 0x1B},
        {VirtualKey::Space, SDLK_SPACE, false, U' '},
        // A printable key held with Ctrl types its own character (SDL sends no text).
        {VirtualKey::None, SDLK_a, true, U'a'},
        {VirtualKey::None, SDLK_EXCLAIM, true, U'!'},
        {VirtualKey::None, SDLK_BACKQUOTE, true, U'`'},
        // Without Ctrl its character comes with the text event.
        {VirtualKey::None, SDLK_a, false, 0},
        // Nothing printable: no character either way.
        {VirtualKey::None, SDLK_DELETE, true, 0},
        {VirtualKey::Left, SDLK_LEFT, true, 0},
        {VirtualKey::F1, SDLK_F1, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FallbackCharacter(c.key, c.code, c.ctrl), c.expected)
            << "key " << c.code << " ctrl " << c.ctrl;
}

// The numbers are not SDL's own: SDL counts the middle button as 2 and the right one as 3, so
// these two change places and the value cannot be passed through.
TEST(SdlKeysTest, OnlyTheThreeMainButtonsAreNumbered) {
    EXPECT_EQ(MouseButtonOf(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(MouseButtonOf(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(MouseButtonOf(SDL_BUTTON_MIDDLE), 3);
    // A button without a number gives 0, so callers can tell it from the three real ones.
    EXPECT_EQ(MouseButtonOf(SDL_BUTTON_X1), 0);
    EXPECT_EQ(MouseButtonOf(SDL_BUTTON_X2), 0);
    EXPECT_EQ(MouseButtonOf(0), 0);
}

}  // namespace
}  // namespace kelvo::test
