// host::ReadListBox: a list box's contents read on its own thread, in one go,
// so a reader on another thread sees one consistent state.
#include <optional>

#include "common/anchor.h"
#include "controls/listbox/listbox_model.h"
#include "controls/listbox/listbox_state.h"
#include "platform/host/dialogs.h"
#include "window/control.h"
#include "window/dispatch.h"
#include "window/queue.h"
#include "window/window_table.h"

namespace platform::host {

std::optional<ListBoxContents> ReadListBox(HWND listBox) {
    HMQ queue = 0;
    {
        auto windows = window::Windows().Lock();
        const window::Window* w = windows.Find(listBox);
        if (w == nullptr || w->windowClass->name != WC_LISTBOX) return std::nullopt;
        queue = w->queue;
    }
    std::optional<ListBoxContents> contents;
    const auto read = [&]() -> MRESULT {
        if (const auto state = controls::ListBoxStateOf(listBox)) {
            const controls::ListBoxModel& model = state->model;
            contents = ListBoxContents{model.Items(), model.Selection(), model.Top()};
        }
        return 0;
    };
    if (queue == platform::CurrentQueue()) {
        read();
    } else if (const auto target = window::FindQueue(queue)) {
        window::RunOnQueueThread(*target, read);
    }
    return contents;
}

}  // namespace platform::host
