// A private Wayland desktop for tests: weston with its X11 backend, its
// output a window on a private Xvfb (weston's headless backend has no
// keyboard; on the X11 backend the keys xdotool sends to weston's window on
// the Xvfb reach the Wayland client that has weston's focus), and Xwayland
// on a display number weston chooses. Stopped, with Xwayland, when the
// object goes.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace kelvo::test {

class Weston {
public:
    // Starts weston on the X server DISPLAY names (Export the Xvfb first),
    // its output as large as that screen, and returns once Xwayland listens.
    // nullptr, with the reason in *why, when weston or Xwayland is missing or
    // does not come up.
    static std::unique_ptr<Weston> Start(int width, int height, std::string* why);
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // Xwayland's ":N", for the viewer and for the tools that read its windows.
    const std::string& XwaylandDisplay() const { return xwayland_; }
    // The Wayland socket's name and the folder it is in (XDG_RUNTIME_DIR).
    const std::string& Socket() const { return socket_; }
    std::string RuntimeDir() const { return runtime_->path().string(); }
    std::string Log() const;

private:
    Weston(pid_t pid, std::unique_ptr<TempDir> runtime, std::string socket, std::string xwayland)
        : pid_(pid), runtime_(std::move(runtime)), socket_(std::move(socket)), xwayland_(std::move(xwayland)) {}

    pid_t pid_;
    std::unique_ptr<TempDir> runtime_;
    std::string socket_;
    std::string xwayland_;
};

}  // namespace kelvo::test
