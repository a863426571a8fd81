// posix_spawnp with the child's standard output opened on a file; the child
// inherits the environment and standard error, so a tool's complaint shows in
// the test log.
#include "support/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace kelvo::test {
namespace {

// Owns the spawn actions for one call. Copying is deleted because two owners would destroy the
// same actions twice.
class SpawnActions {
public:
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        // Only actions that were initialised may be destroyed.
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // The file is opened in the child at spawn time, so a path that cannot be opened makes the
    // spawn fail, not this call.
    bool RedirectStdout(const std::string& path) {
        return ok_ && posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, path.c_str(),
                                                       O_WRONLY | O_CREAT | O_TRUNC, 0644) == 0;
    }
    const posix_spawn_file_actions_t* get() const { return ok_ ? &actions_ : nullptr; }
    bool ok() const { return ok_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

}  // namespace

bool ToolAvailable(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // The last folder has no colon after it, so the rest becomes empty and ends the loop:
        // "/a:/b" gives "/a", then "/b".
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        // A folder can carry execute permission too, so the regular-file test is needed beside
        // X_OK.
        if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// A child ended by a signal also gives -1, just like one that could not be started.
int RunTool(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    if (argv.empty()) return -1;
    SpawnActions actions;
    if (!actions.RedirectStdout(stdoutPath.empty() ? "/dev/null" : stdoutPath)) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the caller's strings, which outlive the spawn; the cast only satisfies
    // the char* parameter type. The list must end with a null pointer.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], actions.get(), nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    // A signal handled in this process can interrupt the wait, which is then simply repeated.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kelvo::test
