// The dialog table: a map under one lock, process-wide since a dialog's
// handle may be asked about from any thread (WinDismissDlg, automation).
#include "dialogs/dialog_table.h"

#include <map>
#include <mutex>

#include "common/no_destructor.h"
#include "controls/control_support.h"

namespace platform::dialogs {
namespace {

struct Table {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<DialogRecord>> dialogs;
};

Table& table() {
    static NoDestructor<Table> instance;
    return *instance;
}

}  // namespace

void AddDialog(std::shared_ptr<DialogRecord> record) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.dialogs[record->hwnd] = std::move(record);
}

std::shared_ptr<DialogRecord> FindDialog(HWND hwnd) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto found = t.dialogs.find(hwnd);
    return found == t.dialogs.end() ? nullptr : found->second;
}

void RemoveDialog(HWND hwnd) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.dialogs.erase(hwnd);
}

HWND DialogOf(HWND hwnd) {
    // The tree is shallow (a dialog, its items, their own children), so the
    // walk is bounded by the depth of the window tree.
    while (hwnd != 0 && hwnd != HWND_DESKTOP && hwnd != HWND_OBJECT) {
        if (FindDialog(hwnd) != nullptr) return hwnd;
        hwnd = controls::QueryWindowFacts(hwnd).parent;
    }
    return 0;
}

}  // namespace platform::dialogs
