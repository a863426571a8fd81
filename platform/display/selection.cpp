// Which display this process uses: the row of the table of backends
// (backends.h) for the kind chosen. The choice is made once, before the first
// Open; the display then lives as long as the process (never destroyed, since
// a parked thread may still wake it while main returns).
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "common/no_destructor.h"
#include "display/backends.h"
#include "display/display.h"
#include "display/headless.h"
#include "graphics/scale.h"
#include "platform/host/display.h"

namespace platform::display {

namespace {

std::unique_ptr<Display> OpenHeadless(const DisplaySettings& settings, std::string*) {
    return std::make_unique<HeadlessDisplay>(settings.headlessScale);
}

const char* NameOf(DisplayKind kind) {
    switch (kind) {
        case DisplayKind::Sdl: return "SDL";
        case DisplayKind::Headless: return "headless";
    }
    return "chosen";
}

struct Selection {
    std::mutex mutex;
    std::vector<Backend> backends{{DisplayKind::Headless, &OpenHeadless}};
    DisplayKind kind = DisplayKind::Sdl;
    DisplaySettings settings;
    std::unique_ptr<Display> display;
    std::atomic<Display*> current{nullptr};
};

Selection& selection() {
    static NoDestructor<Selection> instance;
    return *instance;
}

}  // namespace

bool AddBackend(const Backend& backend) {
    Selection& s = selection();
    std::lock_guard lock(s.mutex);
    s.backends.push_back(backend);
    return true;
}

Display* Open(std::string* error) {
    Selection& s = selection();
    std::lock_guard lock(s.mutex);
    if (!s.display) {
        const auto row = std::ranges::find(s.backends, s.kind, &Backend::kind);
        if (row == s.backends.end()) {
            if (error != nullptr)
                *error = std::string("this program is built without the ") + NameOf(s.kind) + " display";
            return nullptr;
        }
        s.display = row->open(s.settings, error);
        if (!s.display) return nullptr;
        s.current.store(s.display.get(), std::memory_order_release);
    }
    return s.display.get();
}

Display* Current() { return selection().current.load(std::memory_order_acquire); }

}  // namespace platform::display

namespace platform::host {

bool SelectDisplay(DisplayKind kind) {
    auto& s = display::selection();
    std::lock_guard lock(s.mutex);
    if (s.display) return false;
    s.kind = kind;
    return true;
}

bool SetHeadlessScale(int scale) {
    auto& s = display::selection();
    std::lock_guard lock(s.mutex);
    if (s.display || scale < 1 || scale > graphics::kMaxScale) return false;
    s.settings.headlessScale = scale;
    return true;
}

}  // namespace platform::host
