// A private X server for tests that need real native windows: Xvfb on a
// display number it chooses itself, so parallel test processes never meet,
// stopped when the object goes (or when the test process dies).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvo::test {

class Xvfb {
public:
    // Starts `Xvfb -screen 0 WxHx24 -nolisten tcp` and waits until it accepts
    // connections. nullptr, with the reason in *why, when Xvfb is not
    // installed or does not come up; callers then GTEST_SKIP with that reason.
    static std::unique_ptr<Xvfb> Start(std::string* why, int width = 1280, int height = 1024);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N".
    const std::string& Display() const { return display_; }
    // Points DISPLAY of this process at the server, for SDL and for the tools
    // the test runs.
    void Export() const;

private:
    Xvfb(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}

    pid_t pid_;
    std::string display_;
};

// Runs a program found on PATH (with this process's environment, so DISPLAY
// too) and returns its exit status, -1 if it could not run; its standard
// output, trailing newline removed, goes to *out when given.
int RunX11Tool(const std::vector<std::string>& argv, std::string* out = nullptr);

// The non-empty lines of a tool's output.
std::vector<std::string> NonEmptyLines(const std::string& text);

// Checks `done` every `step` until it holds (true) or `timeout` has passed
// (false): what a program in another process shows comes when it comes.
bool PollUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout,
               std::chrono::steady_clock::duration step);

}  // namespace kelvo::test
