// The process-wide window table.
#include "window/window_table.h"

#include "common/no_destructor.h"

namespace platform::window {

bool IsRoot(HWND hwnd) { return hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT; }

// The roots have no record, so their lists sit in the table itself. The pointer leads into the
// table: use it only while this Access is held.
std::vector<HWND>* WindowTable::Access::ChildrenOf(HWND parent) const {
    if (parent == HWND_DESKTOP) return &table_.desktopChildren_;
    if (parent == HWND_OBJECT) return &table_.objectChildren_;
    Window* window = Find(parent);
    return window == nullptr ? nullptr : &window->children;
}

HWND WindowTable::Access::Insert(std::shared_ptr<Window> window) {
    // A second reference, as the handle is known only after the record has been moved into the
    // table.
    const std::shared_ptr<Window> record = window;
    const HWND hwnd = table_.windows_.Insert(std::move(window));
    record->handle = hwnd;
    return hwnd;
}

WindowTable& Windows() {
    static NoDestructor<WindowTable> instance;
    return *instance;
}

}  // namespace platform::window
