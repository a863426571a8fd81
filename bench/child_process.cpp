/*
 * Forks and re-executes the running binary with its standard output on a pipe, gathers that output
 * to its end, then waits for the child and keeps the text only on exit status 0.
 */
#include "bench/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace kelvo::bench {

std::optional<std::string> RunThisProgram(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv("/proc/self/exe", const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    // An open write end in the parent would keep read from ever seeing the end.
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    // Reading to the end before waitpid keeps a child with more output than the pipe holds from
    // blocking for good.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

}  // namespace kelvo::bench
