// The collection form's command line: one table of options, each with its
// help (tools/collection/options.cpp), parsed by CLI11. --opt=value and -j4
// work as well as --opt value; --help goes to standard output with status 0;
// a repeated single-value option or an unknown one is one line on standard
// error with a hint, status 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/collection/picture_file.h"
#include "tools/collection/selection.h"

namespace kelvo::collection {

struct Options {
    std::vector<std::string> inputs;
    std::optional<std::string> outFolder;
    Format format = Format::png;
    bool overwrite = false;
    bool keepTimes = false;
    std::optional<uint64_t> memory;  // bytes; none: the default budget
    std::optional<std::string> report;  // "-": standard output
    bool info = false;
    bool quiet = false;
    int workers = 0;  // 0: one for each core
    double timeout = 60;
    std::optional<std::string> filesFrom;  // "-": standard input
    bool nullSeparated = false;
    Selection selection;
    bool dryRun = false;
};

// Reads the command line into `options`. nullopt when the run goes on; else
// the process's exit status, with --help or --version printed on standard
// output (0) or the error said on standard error (2).
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

}  // namespace kelvo::collection
