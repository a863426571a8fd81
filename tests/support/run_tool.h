// Running the external encoders: finding a program on PATH and running it
// without a shell, so that no argument is ever reinterpreted.
#pragma once

#include <string>
#include <vector>

namespace kelvo::test {

// True when an executable of this name is on PATH.
bool ToolAvailable(const std::string& name);
// Runs a program found on PATH with its standard output into stdoutPath
// (discarded when empty); the exit status, or -1 when it could not be run.
int RunTool(const std::vector<std::string>& argv, const std::string& stdoutPath = {});

}  // namespace kelvo::test
