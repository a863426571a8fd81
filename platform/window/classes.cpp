// The class registry: a name-keyed map of immutable class records, replaced
// whole on re-registration so that a window created earlier keeps the record
// it was made from.
#include "window/classes.h"

#include <map>
#include <mutex>

#include "common/no_destructor.h"

namespace platform::window {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const WindowClass>, std::less<>> classes;
};

Registry& registry() {
    static NoDestructor<Registry> instance;
    return *instance;
}

}  // namespace

bool RegisterClass(WindowClass windowClass) {
    if (windowClass.name.empty() || windowClass.procedure == nullptr) return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.classes[windowClass.name];
    if (slot != nullptr && slot->builtIn && !windowClass.builtIn) return false;
    slot = std::make_shared<const WindowClass>(std::move(windowClass));
    return true;
}

std::shared_ptr<const WindowClass> FindClass(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second;
}

}  // namespace platform::window
