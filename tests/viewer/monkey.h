// A monkey for the viewer: the program's own main, driven through the
// automation API by a seeded random stream of keys, clicks, drags, wheel
// turns, resizes and file choices (valid, damaged and refused files, odd names, folders),
// with the viewer's rules checked after every step. The same seed gives the
// same stream of input.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvo::test {

struct MonkeyRun {
    uint64_t seed = 1;
    std::size_t maxSteps = 0;                       // 0: no limit
    std::chrono::steady_clock::duration duration{};  // zero: no limit
};

struct MonkeyOutcome {
    std::size_t steps = 0;
    bool programExited = false;  // the input chose Exit; the end checks were made then
    std::size_t decodes = 0;     // files that went from Working... to shown
    std::size_t reports = 0;     // message boxes raised
    std::string failure;         // empty when every check held
};

// Makes the folder of files to choose from in `folder`, lets drive C: stand
// for it, starts the program there (once per process), plays the stream
// until a limit is reached or the program exits, then closes the program and
// checks that no window, file, search, segment or drawing object is left.
// A hang ends the process through the automation API's timeouts.
MonkeyOutcome RunMonkey(const MonkeyRun& run, const std::string& folder);

}  // namespace kelvo::test
