// The benchmark programs' command lines, through CLI11 as kelvo-decode's:
// --help on standard output with status 0, an unknown option or a wrong value
// one line on standard error with a hint, status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>

namespace kelvo::bench {

// nullopt when the program goes on; else its exit status.
inline std::optional<int> ParseOptions(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            std::fputs(app.help().c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", app.get_name().c_str(), error.what(),
                     app.get_name().c_str());
        return 2;
    }
}

}  // namespace kelvo::bench
