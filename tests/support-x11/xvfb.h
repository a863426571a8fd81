// A private X server for tests that need real native windows: Xvfb on a
// display number it chooses itself, so parallel test processes never meet,
// stopped when the object goes (or when the test process dies); a window
// manager of its own on it when a test wants a real desktop.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kelvo::test {

// Whether the test command asked for every real-display test to run
// (KELVO_REQUIRE_DISPLAY_TOOLS=1): a missing server, window manager or tool
// then fails the test; a developer running one test by hand sees it skipped.
bool DisplayToolsRequired();

// "NAME is not installed" for the first of `tools` not on PATH, else empty.
std::string MissingTool(std::initializer_list<const char*> tools);

class Xvfb {
public:
    // Starts `Xvfb -screen 0 WxHxDEPTH -nolisten tcp` and waits until it
    // accepts connections. nullptr, with the reason in *why, when Xvfb is not
    // installed or does not come up; callers then KELVO_NO_REAL_DISPLAY.
    static std::unique_ptr<Xvfb> Start(std::string* why, int width = 1280, int height = 1024, int depth = 24);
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

// The window managers the desktop tests run under: two stacking ones and a
// tiling one.
enum class Manager { Openbox, Fluxbox, I3 };
const char* NameOf(Manager manager);

// A window manager on the server DISPLAY names (Export it first), with a
// home folder and a configuration of its own (no key bindings, no menus,
// bars or wallpaper; under i3 dialogs float), stopped when the object goes.
class WindowManager {
public:
    // Returns once the manager has announced itself on the root window;
    // nullptr, with the reason in *why, when it is missing or does not come up.
    static std::unique_ptr<WindowManager> Start(Manager manager, std::string* why);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether it still runs, and what it printed: for a failing test's report.
    bool Runs() const;
    std::string Log() const;
    pid_t Pid() const { return pid_; }

private:
    WindowManager(pid_t pid, std::unique_ptr<TempDir> home) : pid_(pid), home_(std::move(home)) {}

    pid_t pid_;
    std::unique_ptr<TempDir> home_;
};

// Whether a window manager runs on the server DISPLAY names: the root names a
// check window.
bool WindowManagerRuns();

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
