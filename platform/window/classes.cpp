// The class registry and default window processing. The registry is a
// name-keyed map of immutable class records, replaced whole on
// re-registration so that a window created earlier keeps the record it was
// made from. Default processing is one table indexed by message: a message
// with no entry (WM_COMMAND, WM_CREATE, WM_CHAR and every unknown one) does
// nothing and answers 0.
#include "window/classes.h"

#include <array>
#include <map>
#include <mutex>
#include <utility>

#include "common/anchor.h"
#include "common/no_destructor.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "window/dispatch.h"
#include "window/paint.h"

namespace platform::window {
namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const WindowClass>, std::less<>> classes;
};

ClassRegistry& classRegistry() {
    static NoDestructor<ClassRegistry> instance;
    return *instance;
}

using DefaultHandler = MRESULT (*)(HWND hwnd, MPARAM mp1, MPARAM mp2);

// Closing a window ends its thread's message loop.
MRESULT DefaultClose(HWND hwnd, MPARAM, MPARAM) {
    PostMessage(hwnd, WM_QUIT, 0, 0);
    return 0;
}

// A window that does not paint has nothing left to paint, or WM_PAINT would
// come back for ever.
MRESULT DefaultPaint(HWND hwnd, MPARAM, MPARAM) {
    TakeUpdate(hwnd);
    return 0;
}

constexpr std::array<std::pair<USHORT, DefaultHandler>, 2> kDefaults{{
    {WM_CLOSE, DefaultClose},
    {WM_PAINT, DefaultPaint},
}};

}  // namespace

bool RegisterClass(WindowClass windowClass) {
    if (windowClass.name.empty() || windowClass.procedure == nullptr) return false;
    ClassRegistry& r = classRegistry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.classes[windowClass.name];
    if (slot != nullptr && slot->builtIn && !windowClass.builtIn) return false;
    slot = std::make_shared<const WindowClass>(std::move(windowClass));
    return true;
}

std::shared_ptr<const WindowClass> FindClass(std::string_view name) {
    ClassRegistry& r = classRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second;
}

MRESULT DefaultProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    for (const auto& [message, handler] : kDefaults) {
        if (message == msg) return handler(hwnd, mp1, mp2);
    }
    return 0;
}

}  // namespace platform::window

using namespace platform::window;
using platform::IsValidAnchor;
using platform::SetLastError;

extern "C" {

// A name registered again replaces the class for the windows created from
// then on; built-in class names cannot be taken.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, USHORT cbWindowData) {
    platform::kernel::SuspensionPoint();
    if (!IsValidAnchor(hab)) return FALSE;
    if (pszClassName == nullptr || pfnWndProc == nullptr ||
        !RegisterClass(WindowClass{pszClassName, pfnWndProc, flStyle, cbWindowData, false})) {
        SetLastError(hab, PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

MRESULT WinDefWindowProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    platform::kernel::SuspensionPoint();
    return DefaultProcedure(hwnd, msg, mp1, mp2);
}

}  // extern "C"
