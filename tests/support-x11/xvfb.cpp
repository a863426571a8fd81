// Xvfb is started with -displayfd: the server picks a free display number and
// writes it to the pipe once it is ready for clients. The child asks to be
// sent SIGTERM when the test process dies, so a crashed test leaves no server.
#include "support-x11/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "support-x11/spawn.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace kelvo::test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kStopTimeout = std::chrono::seconds(5);

// Owns one descriptor, with -1 for none. Close resets it to -1, so closing early and then
// destroying the object does not close a number that may since have been reused.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Polls every 10 ms and reaps the child if it has ended. True also when there is no such child to
// wait for; false when it still runs at the deadline.
bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives the process 5 seconds to end by itself, then kills it and waits up to 5 more to reap it.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    if (!WaitForExit(pid, kStopTimeout)) {
        kill(pid, SIGKILL);
        WaitForExit(pid, kStopTimeout);
    }
}

// True once the server's local socket takes a connection.
bool Accepts(const std::string& number) {
    Fd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket_fd.get() < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + number;
    // The path needs room for its terminating zero, so a length equal to the array is refused too;
    // the copy below includes that zero.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return connect(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

}  // namespace

bool DisplayToolsRequired() {
    const char* value = std::getenv("KELVO_REQUIRE_DISPLAY_TOOLS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Tools are checked in the order given and only the first missing one is named.
std::string MissingTool(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
        if (!ToolAvailable(tool)) return std::string(tool) + " is not installed";
    return {};
}

std::unique_ptr<Xvfb> Xvfb::Start(std::string* why, int width, int height, int depth) {
    const auto fail = [&](std::string message) -> std::unique_ptr<Xvfb> {
        if (why != nullptr) *why = std::move(message);
        return nullptr;
    };
    if (!ToolAvailable("Xvfb")) return fail("Xvfb is not installed (Debian package xvfb)");

    int ends[2];
    if (pipe(ends) != 0) return fail("cannot make a pipe for Xvfb");
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);
    // Only the read end is closed on exec. The write end must stay inheritable, because Xvfb
    // writes its display number to it.
    fcntl(readEnd.get(), F_SETFD, FD_CLOEXEC);

    // A descriptor keeps its number across fork and exec, so the parent's number is valid on the
    // child's command line.
    const std::string fd = std::to_string(writeEnd.get());
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    const pid_t pid = SpawnChild(
        {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, "/dev/null");
    if (pid < 0) return fail("cannot fork for Xvfb");
    // While the parent held a write end, the pipe would never report end of file. With it closed,
    // an Xvfb that exits early ends the loop below at once instead of after the full timeout.
    writeEnd.Close();

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // The number may come in pieces, so reading goes on until the newline: "9" followed by "9\n"
    // makes "99\n".
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{readEnd.get(), POLLIN, 0};
        // The time left is worked out anew on each pass, so several short reads cannot stretch the
        // total wait. On a timeout or error the loop ends and the checks below judge what was
        // read.
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[16];
        const ssize_t got = read(readEnd.get(), buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<size_t>(got));
    }
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    // Only digits are accepted, since the text becomes part of a socket path and of the display
    // name.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        Stop(pid);
        return fail("Xvfb did not start (no display number within " + std::to_string(kStartTimeout.count()) + " s)");
    }
    // Shares the deadline of the loop above, so both waits together get 15 seconds, not 15 each.
    // At least one connection is tried even if the deadline has just passed.
    while (!Accepts(number)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Stop(pid);
            return fail("Xvfb :" + number + " does not accept connections");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::unique_ptr<Xvfb>(new Xvfb(pid, ":" + number));
}

Xvfb::~Xvfb() { Stop(pid_); }

const char* NameOf(Manager manager) {
    switch (manager) {
    case Manager::Openbox: return "openbox";
    case Manager::Fluxbox: return "fluxbox";
    case Manager::I3: return "i3";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

// xprop also exits with 0 when the root lacks the property, so the exit status alone is not enough
// and the output must mention a window id.
bool WindowManagerRuns() {
    std::string out;
    return RunX11Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out) == 0 &&
           out.find("window id") != std::string::npos;
}

std::unique_ptr<WindowManager> WindowManager::Start(Manager kind, std::string* why) {
    const auto fail = [&](std::string message) -> std::unique_ptr<WindowManager> {
        if (why != nullptr) *why = std::move(message);
        return nullptr;
    };
    const char* name = NameOf(kind);
    if (const std::string missing = MissingTool({name, "xprop"}); !missing.empty())
        return fail(missing + " (Debian packages openbox, fluxbox, i3-wm, x11-utils)");
    auto home = std::make_unique<TempDir>();
    // Returns the path of the file it wrote, so a configuration file can be written right inside
    // the argument list. The temporary stream is closed at the end of its statement, so the text
    // is in the file before the path is used.
    const auto write = [&](const std::string& file, const std::string& text) {
        std::ofstream(home->File(file)) << text;
        return home->File(file);
    };
    std::vector<std::string> argv;
    switch (kind) {
    case Manager::Openbox: argv = {"openbox", "--sm-disable"}; break;
    case Manager::Fluxbox: {
        // Empty key and menu files: the manager takes no key from the viewer.
        // No wallpaper: the Debian style's one would raise a message window.
        const std::string keys = write("keys", ""), menu = write("menu", "");
        const std::string overlay = write("overlay", "background: none\n");
        argv = {"fluxbox", "-rc",
                write("init", "session.keyFile: " + keys + "\nsession.menuFile: " + menu +
                                  "\nsession.styleOverlay: " + overlay +
                                  "\nsession.screen0.toolbar.visible: false\nsession.configVersion: 13\n")};
        break;
    }
    case Manager::I3:
        // Tiling, with no bar; i3 floats dialogs by itself, and this says so.
        argv = {"i3", "-c",
                write("i3.config", "# i3 config file (v4)\nfont pango:DejaVu Sans 9\n"
                                   "for_window [window_type=\"dialog\"] floating enable\n")};
        break;
    }
    // With HOME pointing at the temporary folder, the manager does not pick up the developer's own
    // settings from there. The empty folder argument leaves it in the current directory.
    const pid_t pid = SpawnChild(argv, home->File("log"), {}, home->path());
    if (pid < 0) return fail(std::string("cannot fork for ") + name);
    // Takes ownership before the wait, so a timeout below also stops the manager.
    auto manager = std::unique_ptr<WindowManager>(new WindowManager(pid, std::move(home)));
    if (!PollUntil(WindowManagerRuns, kStartTimeout, std::chrono::milliseconds(20)))
        return fail(std::string(name) + " did not start within " + std::to_string(kStartTimeout.count()) + " s");
    return manager;
}

WindowManager::~WindowManager() { Stop(pid_); }

// waitpid returns 0 while the child still runs. Once it has ended, the first call reaps it and
// later ones get -1, so the answer stays false.
bool WindowManager::Runs() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

std::string WindowManager::Log() const {
    std::ifstream in(home_->File("log"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces an existing DISPLAY. Programs started afterwards inherit it; connections already open
// are not moved.
void Xvfb::Export() const { setenv("DISPLAY", display_.c_str(), 1); }

// The tool writes to a file in a temporary folder, which is read back after it ends. Output is
// handed over whatever the exit status, so callers must check both.
int RunX11Tool(const std::vector<std::string>& argv, std::string* out) {
    TempDir folder;
    const std::string file = folder.File("stdout");
    const int status = RunTool(argv, file);
    if (out != nullptr) {
        *out = ReadFile(file);
        while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
    }
    return status;
}

// A last line without a newline still counts, and a line holding only spaces is kept.
std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool PollUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout,
               std::chrono::steady_clock::duration step) {
    // The condition is tested before the clock, so it is checked at least once, even with a
    // timeout of zero, and once more after the last sleep. With a 50 ms timeout and 20 ms steps,
    // the checks fall at about 0, 20, 40 and 60 ms, and one that holds at 60 still returns true. A
    // slow check can run past the timeout, as nothing interrupts it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace kelvo::test
