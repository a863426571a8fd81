/*
 * Forks a child, prepares its streams, environment and folder, and replaces it with the requested
 * program; the parent gets the pid at once, and a later failure shows only as the child's exit
 * status.
 */
#include "support-x11/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

namespace kelvo::test {

pid_t SpawnChild(const std::vector<std::string>& argv, const std::string& output,
                 const std::filesystem::path& folder, const std::filesystem::path& home) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The parent may have died before the request took hold.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, STDIN_FILENO);
    // Opened before chdir, so a relative path is resolved against the parent's folder.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    unsetenv("WAYLAND_DISPLAY");
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    // Reached only when execvp fails; _exit skips the exit handlers copied from the parent.
    _exit(127);
}

}  // namespace kelvo::test
