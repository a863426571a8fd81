// The table of windows. Each window keeps its class and procedure, its place
// in the tree (parent, owner, children in z-order, topmost first), its id,
// style, text and rectangle (relative to its parent), the queue of the thread
// it belongs to, its update area, its window device context and a built-in
// control's state; a top-level window also its surface. The desktop and the
// object window are roots with fixed handles and no record. One lock guards
// the whole table: hold an Access only to read or change records, never
// across a call of a window procedure, and never take it while holding a
// top-level window's surface lock. Window and queue handles are kinds of
// their own, apart from the graphics ones, and 0 and the well-known windows
// 1 to 4 never find an object.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/shared_object_table.h"
#include "graphics/rect.h"
#include "platform/window.h"
#include "window/classes.h"

namespace platform::window {

enum class HandleKind : uint32_t { window = 5, queue = 6 };

class TopLevel;

struct Window {
    HWND handle = 0;
    std::shared_ptr<const WindowClass> windowClass;
    PFNWP procedure = nullptr;
    HWND parent = 0;
    HWND owner = 0;
    USHORT id = 0;
    ULONG style = 0;
    std::string text;
    LONG x = 0;
    LONG y = 0;
    LONG cx = 0;
    LONG cy = 0;
    HMQ queue = 0;
    std::vector<HWND> children;
    std::vector<BYTE> windowData;  // the class's window words, zeroed
    bool destroying = false;
    graphics::Rect update{};  // what needs painting, window coordinates
    HDC hdc = 0;              // WinOpenWindowDC's
    std::shared_ptr<TopLevel> topLevel;  // children of the desktop only
    std::shared_ptr<void> controlState;
    const std::type_info* controlType = nullptr;
};

bool IsRoot(HWND hwnd);

class WindowTable {
public:
    class Access {
    public:
        explicit Access(WindowTable& table) : table_(table), lock_(table.mutex_) {}

        Window* Find(HWND hwnd) const { return table_.windows_.Find(hwnd); }
        // The children of a root or a window; null for anything else.
        std::vector<HWND>* ChildrenOf(HWND parent) const;
        // Returns 0 when the table is full.
        HWND Insert(std::shared_ptr<Window> window);
        // The record, for the caller to let go of once the lock is released
        // (a control's state may call back into the window system as it goes).
        std::shared_ptr<Window> Remove(HWND hwnd) { return table_.windows_.Remove(hwnd); }
        size_t Count() const { return table_.windows_.Count(); }

        SIZEL DesktopSize() const { return table_.desktopSize_; }
        void SetDesktopSize(SIZEL size) { table_.desktopSize_ = size; }

    private:
        WindowTable& table_;
        std::lock_guard<std::mutex> lock_;
    };

    Access Lock() { return Access(*this); }

private:
    std::mutex mutex_;
    SharedObjectTable<Window, HandleKind::window> windows_;
    std::vector<HWND> desktopChildren_;
    std::vector<HWND> objectChildren_;
    SIZEL desktopSize_{1280, 1024};
};

WindowTable& Windows();

}  // namespace platform::window
