// weston writes "xserver listening on display :N" to its log once its
// Xwayland socket is bound (Xwayland itself starts at the first X client);
// the Wayland socket and that log line are what Start waits for.
#include "support-x11/weston.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support-x11/spawn.h"
#include "support-x11/xvfb.h"
#include "support/files.h"
#include "support/run_tool.h"

namespace kelvo::test {
namespace {

constexpr auto kWestonStartTimeout = std::chrono::seconds(20);

// Asks weston to end, polls about 5 seconds (500 times 10 ms), then kills it. The last waitpid
// blocks until the process is reaped, so none is left when this returns.
void StopWeston(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // An error other than an interrupted call means there is no such child left to wait for.
        if (done == pid || (done < 0 && errno != EINTR)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

std::unique_ptr<Weston> Weston::Start(int width, int height, std::string* why) {
    const auto fail = [&](std::string message) -> std::unique_ptr<Weston> {
        if (why != nullptr) *why = std::move(message);
        return nullptr;
    };
    if (const std::string missing = MissingTool({"weston", "Xwayland"}); !missing.empty())
        return fail(missing + " (Debian packages weston, xwayland)");
    auto runtime = std::make_unique<TempDir>();
    // A runtime folder for Wayland sockets is expected to be accessible to its owner alone.
    chmod(runtime->path().c_str(), 0700);
    // No panel, no animations, no screen blanking: nothing but the test's
    // windows on the output, and nothing that runs on a clock.
    std::ofstream(runtime->File("weston.ini")) << "[core]\nidle-time=0\n"
                                                  "[shell]\npanel-position=none\nlocking=false\n"
                                                  "animation=none\nclose-animation=none\n"
                                                  "startup-animation=none\nfocus-animation=none\n"
                                                  "background-color=0xff303030\n"
                                                  "[keyboard]\nvt-switching=false\n";
    const std::string socket = "kelvo-wayland";
    const std::string log = runtime->File("weston.log");
    // Going through env sets XDG_RUNTIME_DIR for weston without touching this process's
    // environment. env replaces itself with weston, so the pid is weston's own.
    const pid_t pid = SpawnChild({"env", "XDG_RUNTIME_DIR=" + runtime->path().string(), "weston",
                                  "--backend=x11-backend.so", "--socket=" + socket,
                                  "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                                  "--config=" + runtime->File("weston.ini"), "--xwayland", "--idle-time=0"},
                                 log, runtime->path());
    if (pid < 0) return fail("cannot fork for weston");
    // From here the object owns the process, so the failure return below also stops weston. The
    // display name stays empty until the log supplies it.
    auto weston = std::unique_ptr<Weston>(new Weston(pid, std::move(runtime), socket, {}));
    const std::regex listening("xserver listening on display (:[0-9]+)");
    std::smatch found;
    // Declared outside the lambda because `found` points into this string: it must outlive the
    // polling and stay unchanged until the display name is copied out. After a timeout it holds
    // the last log read.
    std::string text;
    const bool up = PollUntil(
        [&] {
            text = ReadFile(log);
            return std::filesystem::exists(weston->runtime_->File(socket)) &&
                   std::regex_search(text, found, listening);
        },
        kWestonStartTimeout, std::chrono::milliseconds(20));
    if (!up) return fail("weston did not start within " + std::to_string(kWestonStartTimeout.count()) + " s; its log:\n" + text);
    // Group 1 is the display alone: "xserver listening on display :1" gives ":1".
    weston->xwayland_ = found[1].str();
    return weston;
}

// The body runs before the members are destroyed, so weston has stopped before its runtime folder
// object goes.
Weston::~Weston() { StopWeston(pid_); }

std::string Weston::Log() const { return ReadFile(runtime_->File("weston.log")); }

}  // namespace kelvo::test
