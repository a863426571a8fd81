// Running a program entry on its own window thread. The thread is detached:
// a program that is still waiting for messages when the test ends simply
// goes with the process, as its parked decoder thread does.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "automation/support.h"
#include "common/no_destructor.h"
#include "platform/host/automation.h"
#include "platform/host/dialogs.h"
#include "platform/host/display.h"
#include "window/window_table.h"

namespace platform::automation {
namespace {

struct Run {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;  // mutex
    bool exited = false;   // mutex
    int result = 0;        // mutex
};

Run& run() {
    static NoDestructor<Run> instance;
    return *instance;
}

bool AnyTopLevel() {
    auto windows = window::Windows().Lock();
    return !windows.ChildrenOf(HWND_DESKTOP)->empty();
}

}  // namespace

bool StartProgram(Entry entry) {
    if (entry == nullptr) return false;
    {
        Run& r = run();
        std::lock_guard lock(r.mutex);
        if (r.started && !r.exited) return false;
        r.started = true;
        r.exited = false;
        r.result = 0;
    }
    const auto notStarted = [] {
        Run& r = run();
        std::lock_guard lock(r.mutex);
        r.started = false;
        return false;
    };
    if (!UseHeadlessDisplay()) return notStarted();
    // A program driven by a test shows its message boxes, to be answered by input.
    host::SetMessageBoxMode(host::MessageBoxMode::OnScreen);
    try {
        std::thread([entry] {
            char name[] = "kelvo";
            char* argv[] = {name, nullptr};
            const int result = entry(1, argv);
            Run& r = run();
            std::lock_guard lock(r.mutex);
            r.exited = true;
            r.result = result;
            r.changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return notStarted();
    }
    const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
    Run& r = run();
    std::unique_lock lock(r.mutex);
    while (!r.exited && !AnyTopLevel()) {
        if (std::chrono::steady_clock::now() > deadline) Fail("StartProgram: no window appeared");
        r.changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

bool HasExited() {
    Run& r = run();
    std::lock_guard lock(r.mutex);
    return r.exited;
}

int WaitForExit(std::chrono::milliseconds timeout) {
    Run& r = run();
    std::unique_lock lock(r.mutex);
    if (!r.changed.wait_for(lock, timeout, [&] { return r.exited; })) Fail("WaitForExit: the program is still running");
    return r.result;
}

bool UseHeadlessDisplay() {
    if (host::SelectDisplay(host::DisplayKind::Headless)) return true;
    return Headless() != nullptr;
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "automation: %s\n", why.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform::automation
