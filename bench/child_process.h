// Runs this benchmark program again in a child mode of its own and hands back
// what the child wrote to its standard output: so that what the child
// measures (its time, its peak memory) holds nothing of the parent's.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvo::bench {

// args[0] is the child's name; nullopt when it cannot start or does not exit 0.
std::optional<std::string> RunThisProgram(const std::vector<std::string>& args);

}  // namespace kelvo::bench
