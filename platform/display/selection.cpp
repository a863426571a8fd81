// Which display this process uses. The choice is made once, before the first
// Open; the display then lives as long as the process (never destroyed, since
// a parked thread may still wake it while main returns).
#include <atomic>
#include <memory>
#include <mutex>

#include "common/no_destructor.h"
#include "display/display.h"
#include "display/headless.h"
#include "display/sdl.h"
#include "graphics/scale.h"
#include "platform/host/display.h"

namespace platform::display {

namespace {

struct Selection {
    std::mutex mutex;
    DisplayKind kind = DisplayKind::Sdl;
    int headlessScale = 1;
    std::unique_ptr<Display> display;
    std::atomic<Display*> current{nullptr};
};

Selection& selection() {
    static NoDestructor<Selection> instance;
    return *instance;
}

}  // namespace

Display* Open(std::string* error) {
    Selection& s = selection();
    std::lock_guard lock(s.mutex);
    if (!s.display) {
        if (s.kind == DisplayKind::Headless)
            s.display = std::make_unique<HeadlessDisplay>(s.headlessScale);
        else if (OpenSdlDisplay != nullptr)
            s.display = OpenSdlDisplay(error);
        else if (error != nullptr)
            *error = "this program is built without the SDL display";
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
    s.headlessScale = scale;
    return true;
}

}  // namespace platform::host
