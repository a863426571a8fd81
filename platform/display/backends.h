// The displays a program can open, kept as SDL2 keeps its video backends: a
// table with one row for each, the kind that selects it and how it opens
// (selection.cpp). The headless display's row is always there. The SDL2
// display lives in a library of its own (kelvo_display_sdl) and adds its row
// before main runs, in the programs that link it; elsewhere selecting it
// finds no row, and the display cannot open.
#pragma once

#include <memory>
#include <string>

#include "display/display.h"

namespace platform::display {

// What a test or tool set before the display opened (platform/host/display.h).
struct DisplaySettings {
    int headlessScale = 1;
};

struct Backend {
    DisplayKind kind;
    // nullptr, with the reason in *error, when there is nothing to open.
    std::unique_ptr<Display> (*open)(const DisplaySettings& settings, std::string* error);
};

// Adds a row to the table; a backend's own file calls it once, from the
// initialiser of a constant, so it returns true.
bool AddBackend(const Backend& backend);

}  // namespace platform::display
