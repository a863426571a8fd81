// A child process for the real-display tests: the X server, its window
// manager, or the viewer itself.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelvo::test {

// Runs argv[0] (looked up on PATH unless it names a path) with no input, its
// output and errors written to `output` (created or emptied; "/dev/null" for
// none), in `folder` when one is given. The child talks to X only (it is
// started without WAYLAND_DISPLAY) and is sent SIGTERM when this process
// dies; `home`, when given, is its HOME. Its pid, or -1 when it cannot be
// forked.
pid_t SpawnChild(const std::vector<std::string>& argv, const std::string& output,
                 const std::filesystem::path& folder = {}, const std::filesystem::path& home = {});

}  // namespace kelvo::test
