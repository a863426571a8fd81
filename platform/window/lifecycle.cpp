// Window creation and destruction. The tree is read and changed under the
// window table's lock; every message (WM_CREATE, WM_DESTROY) is sent after
// the lock is let go, so procedures may create, query and destroy windows.
// The screen hears of each new window once its WM_CREATE has succeeded, and
// of each removed tree once it is out of the table (display_sync.h). The C entry
// points for creation and destruction are at the end.
#include "window/lifecycle.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/anchor.h"
#include "kernel/suspension.h"
#include "window/classes.h"
#include "window/dispatch.h"
#include "window/display_sync.h"
#include "window/queue.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

// The window and its descendants, parent first, children topmost first.
void CollectTree(const WindowTable::Access& windows, HWND hwnd, std::vector<HWND>& tree) {
    const Window* window = windows.Find(hwnd);
    if (window == nullptr) return;
    tree.push_back(hwnd);
    for (HWND child : window->children) CollectTree(windows, child, tree);
}

// Where a new child goes in its parent's list: 0 (HWND_TOP), the end
// (HWND_BOTTOM) or right below a sibling; false for anything else.
bool InsertPosition(const std::vector<HWND>& siblings, HWND insertBehind, size_t& position) {
    if (insertBehind == 0 || insertBehind == HWND_TOP) {
        position = 0;
    } else if (insertBehind == HWND_BOTTOM) {
        position = siblings.size();
    } else {
        const auto it = std::find(siblings.begin(), siblings.end(), insertBehind);
        if (it == siblings.end()) return false;
        position = static_cast<size_t>(it - siblings.begin()) + 1;
    }
    return true;
}

// Takes the window's tree out of the table and drops its posted messages.
void RemoveTree(HWND hwnd) {
    std::vector<std::pair<HWND, HMQ>> removed;
    std::vector<std::shared_ptr<Window>> records;
    {
        auto windows = Windows().Lock();
        const Window* window = windows.Find(hwnd);
        if (window == nullptr) return;
        if (std::vector<HWND>* siblings = windows.ChildrenOf(window->parent)) std::erase(*siblings, hwnd);
        std::vector<HWND> tree;
        CollectTree(windows, hwnd, tree);
        for (HWND member : tree) {
            removed.emplace_back(member, windows.Find(member)->queue);
            records.push_back(windows.Remove(member));
        }
    }
    for (const auto& [member, hmq] : removed) {
        if (const auto queue = FindQueue(hmq)) queue->Purge(member);
    }
    WindowsRemoved(records);
}

// The part of the tree that no other destruction has claimed yet, claimed.
void ClaimTree(const WindowTable::Access& windows, HWND hwnd, std::vector<HWND>& tree) {
    Window* window = windows.Find(hwnd);
    if (window == nullptr || window->destroying) return;
    window->destroying = true;
    tree.push_back(hwnd);
    for (HWND child : window->children) ClaimTree(windows, child, tree);
}

// Sends WM_DESTROY over the tree (the root too when `notifyRoot`) and then
// removes it. A subtree already being destroyed gets no second WM_DESTROY.
void DestroyTree(HWND hwnd, bool notifyRoot) {
    std::vector<HWND> tree;
    {
        auto windows = Windows().Lock();
        ClaimTree(windows, hwnd, tree);
    }
    for (HWND member : tree) {
        if (notifyRoot || member != hwnd) CallProcedure(member, WM_DESTROY, 0, 0);
    }
    RemoveTree(hwnd);
}

}  // namespace

HWND CreateWindow(const CREATESTRUCT& create, display::WindowKind kind) {
    const HMQ hmq = CurrentQueue();
    if (hmq == 0 || FindQueue(hmq) == nullptr) {
        RecordError(PMERR_NO_MSG_QUEUE);
        return 0;
    }
    if (create.hwndParent == HWND_DESKTOP) EnsureDisplay();
    const auto windowClass = create.pszClass == nullptr ? nullptr : FindClass(create.pszClass);
    if (windowClass == nullptr) {
        RecordError(PMERR_INVALID_PARAMETER);
        return 0;
    }

    HWND hwnd = 0;
    std::shared_ptr<TopLevel> topLevel;
    {
        auto windows = Windows().Lock();
        std::vector<HWND>* siblings = windows.ChildrenOf(create.hwndParent);
        const Window* parent = windows.Find(create.hwndParent);
        const bool parentUsable =
            siblings != nullptr && (parent == nullptr || (parent->queue == hmq && !parent->destroying));
        const bool ownerUsable = create.hwndOwner == 0 || windows.Find(create.hwndOwner) != nullptr;
        size_t position = 0;
        if (!parentUsable || !ownerUsable || !InsertPosition(*siblings, create.hwndInsertBehind, position)) {
            RecordError(PMERR_INVALID_HWND);
            return 0;
        }

        auto window = std::make_shared<Window>();
        window->windowClass = windowClass;
        window->procedure = windowClass->procedure;
        window->parent = create.hwndParent;
        window->owner = create.hwndOwner;
        window->id = create.id;
        window->style = create.flStyle;
        window->text = create.pszText == nullptr ? "" : create.pszText;
        window->x = create.x;
        window->y = create.y;
        window->cx = std::max<LONG>(create.cx, 0);
        window->cy = std::max<LONG>(create.cy, 0);
        window->queue = hmq;
        window->windowData.resize(windowClass->windowDataSize);
        hwnd = windows.Insert(std::move(window));
        if (hwnd == 0) {
            RecordError(PMERR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(position), hwnd);
        if (create.hwndParent == HWND_DESKTOP) {
            topLevel = std::make_shared<TopLevel>(hwnd, kind, hmq);
            windows.Find(hwnd)->topLevel = topLevel;
        }
    }
    if (topLevel != nullptr) {
        topLevel->Resize(std::max<int32_t>(create.cx, 0), std::max<int32_t>(create.cy, 0));
        TrackTopLevel(topLevel);
    }

    CREATESTRUCT record = create;
    record.pszText = create.pszText == nullptr ? "" : create.pszText;
    if (CallProcedure(hwnd, WM_CREATE, MPFROMP(create.pCtlData), MPFROMP(&record)) != 0) {
        DestroyTree(hwnd, false);
        return 0;
    }
    {
        auto windows = Windows().Lock();
        if (windows.Find(hwnd) == nullptr) return 0;
    }
    WindowCreated(hwnd);
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    {
        auto windows = Windows().Lock();
        const Window* window = windows.Find(hwnd);
        if (window == nullptr || window->queue != CurrentQueue()) {
            RecordError(PMERR_INVALID_HWND);
            return false;
        }
        if (window->destroying) return true;
    }
    DestroyTree(hwnd, true);
    return true;
}

void DestroyQueueWindows(HMQ hmq) {
    std::vector<HWND> own;
    {
        auto windows = Windows().Lock();
        for (HWND root : {HWND_DESKTOP, HWND_OBJECT}) {
            for (HWND child : *windows.ChildrenOf(root)) {
                if (windows.Find(child)->queue == hmq) own.push_back(child);
            }
        }
    }
    for (HWND hwnd : own) DestroyWindow(hwnd);
}

}  // namespace platform::window

using namespace platform::window;

extern "C" {

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, SHORT x, SHORT y, SHORT cx,
                     SHORT cy, HWND hwndOwner, HWND hwndInsertBehind, USHORT id, PVOID pCtlData,
                     PVOID pPresParams) {
    platform::kernel::SuspensionPoint();
    return CreateWindow(CREATESTRUCT{hwndParent, pszClass, pszName, flStyle, x, y, cx, cy, hwndOwner,
                                     hwndInsertBehind, id, pCtlData, pPresParams});
}

BOOL WinDestroyWindow(HWND hwnd) {
    platform::kernel::SuspensionPoint();
    return DestroyWindow(hwnd) ? TRUE : FALSE;
}

}  // extern "C"
