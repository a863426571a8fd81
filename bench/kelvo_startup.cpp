// kelvo-startup: how long the real viewer takes to start, seen from outside:
// from the fork of the kelvo process to its frame and the About dialog both
// viewable on the screen, on a private Xvfb with no window manager and under
// openbox, fluxbox and i3. Each run is a fresh viewer (killed once About is
// up) after one warm-up run a desktop; it prints each desktop's median, best
// and worst over the runs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_options.h"
#include "support-x11/spawn.h"
#include "support-x11/xvfb.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The viewable windows of class "kelvo" below `window`.
int ViewableViewerWindows(Display* display, Window window) {
    int count = 0;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable) {
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint) != 0) {
            if (hint.res_class != nullptr && std::strcmp(hint.res_name, "kelvo") == 0) ++count;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &n) != 0) {
        for (unsigned i = 0; i < n; ++i) count += ViewableViewerWindows(display, children[i]);
        if (children != nullptr) XFree(children);
    }
    return count;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Milliseconds from the fork to the frame and About both viewable; nullopt
// when that takes more than 20 s or the viewer ends first.
std::optional<double> OneStart(Display* display, const std::filesystem::path& folder) {
    const auto start = Clock::now();
    const pid_t pid = kelvo::test::SpawnChild({KELVO_BINARY}, "/dev/null", folder);
    if (pid < 0) return std::nullopt;
    std::optional<double> took;
    while (Clock::now() - start < 20s) {
        if (ViewableViewerWindows(display, DefaultRootWindow(display)) >= 2) {
            took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
        std::this_thread::sleep_for(1ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The next run starts once the killed viewer's windows are gone.
    const auto gone = Clock::now();
    while (ViewableViewerWindows(display, DefaultRootWindow(display)) > 0 && Clock::now() - gone < 5s)
        std::this_thread::sleep_for(5ms);
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    kelvo::bench::Options options(
        "The real viewer's start, process to About on screen, on a bare Xvfb and under each window manager.",
        "kelvo-startup");
    options.Number("--runs", runs, "starts on each desktop (11)", 1, 1000000);
    if (const std::optional<int> status = options.Parse(argc, argv)) return *status;
    XSetErrorHandler(IgnoreErrors);  // a window that goes while it is looked at
    const kelvo::test::TempDir folder;
    const std::vector<std::optional<kelvo::test::Manager>> desktops = {
        std::nullopt, kelvo::test::Manager::Openbox, kelvo::test::Manager::Fluxbox, kelvo::test::Manager::I3};
    int failures = 0;
    for (const auto& desktop : desktops) {
        const char* name = desktop ? kelvo::test::NameOf(*desktop) : "bare server";
        std::string why;
        const auto server = kelvo::test::Xvfb::Start(&why);
        if (server == nullptr) {
            std::fprintf(stderr, "%s: no Xvfb: %s\n", name, why.c_str());
            return 1;
        }
        server->Export();
        std::unique_ptr<kelvo::test::WindowManager> manager;
        if (desktop) {
            manager = kelvo::test::WindowManager::Start(*desktop, &why);
            if (manager == nullptr) {
                std::fprintf(stderr, "%s: %s\n", name, why.c_str());
                return 1;
            }
        }
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return 1;
        std::vector<double> times;
        for (int i = 0; i <= runs; ++i) {
            const auto took = OneStart(display, folder.path());
            if (!took) {
                ++failures;
                continue;
            }
            if (i > 0) times.push_back(*took);
        }
        XCloseDisplay(display);
        std::sort(times.begin(), times.end());
        if (times.empty()) {
            std::printf("%-12s no start showed About\n", name);
            continue;
        }
        std::printf("%-12s start to About on screen: median %6.1f ms, best %6.1f, worst %6.1f (%zu runs)\n", name,
                    times[times.size() / 2], times.front(), times.back(), times.size());
    }
    if (failures > 0) std::printf("%d starts did not show About\n", failures);
    return failures == 0 ? 0 : 1;
}
