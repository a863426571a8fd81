// The shared font, opened once. Without it no control could draw a word, so
// its absence ends the process with the reason rather than a blank screen.
#include "window/look.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::window::look {

const text::Font& UiFont() {
    static const text::Font* font = [] {
        std::string error;
        const text::Font* opened = text::SharedFont(kUiFontPixelSize, &error);
        if (opened == nullptr) {
            std::fprintf(stderr, "kelvo: cannot open the interface font: %s\n", error.c_str());
            std::exit(EXIT_FAILURE);
        }
        return opened;
    }();
    return *font;
}

int MenuBarHeight() { return UiFont().Metrics().lineHeight + 6; }

}  // namespace platform::window::look
