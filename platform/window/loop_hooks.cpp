// The installed loop hooks, swapped whole so that a loop always sees one
// consistent set.
#include "window/loop_hooks.h"

#include <mutex>

#include "common/no_destructor.h"

namespace platform::window {
namespace {

struct HookSlot {
    std::mutex mutex;
    std::shared_ptr<const LoopHooks> hooks = std::make_shared<const LoopHooks>();
};

HookSlot& hookSlot() {
    static NoDestructor<HookSlot> instance;
    return *instance;
}

}  // namespace

void InstallLoopHooks(LoopHooks hooks) {
    auto installed = std::make_shared<const LoopHooks>(std::move(hooks));
    HookSlot& slot = hookSlot();
    std::lock_guard lock(slot.mutex);
    slot.hooks = std::move(installed);
}

std::shared_ptr<const LoopHooks> CurrentLoopHooks() {
    HookSlot& slot = hookSlot();
    std::lock_guard lock(slot.mutex);
    return slot.hooks;
}

}  // namespace platform::window
