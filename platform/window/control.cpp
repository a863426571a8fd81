// The internal API of the built-in parts (control.h) over the window table,
// the painting machinery and the display glue.
#include "window/control.h"

#include "window/top_level.h"

#include <utility>

#include "window/classes.h"
#include "window/geometry.h"
#include "window/lifecycle.h"
#include "window/surface_target.h"
#include "window/top_level.h"
#include "window/update.h"
#include "window/window_table.h"

namespace platform::window {

bool RegisterBuiltInClass(std::string_view name, PFNWP procedure, ULONG classStyle, USHORT windowDataSize) {
    return RegisterClass(WindowClass{std::string(name), procedure, classStyle, windowDataSize, true});
}

MRESULT CallClassProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    PFNWP procedure = nullptr;
    {
        auto windows = Windows().Lock();
        if (const Window* w = windows.Find(hwnd)) procedure = w->windowClass->procedure;
    }
    return procedure == nullptr ? 0 : procedure(hwnd, msg, mp1, mp2);
}

bool SetControlStateErased(HWND hwnd, std::shared_ptr<void> state, const std::type_info& type) {
    std::shared_ptr<void> previous;
    auto windows = Windows().Lock();
    Window* w = windows.Find(hwnd);
    if (w == nullptr) return false;
    previous = std::exchange(w->controlState, std::move(state));
    w->controlType = &type;
    return true;
}

std::shared_ptr<void> ControlStateErased(HWND hwnd, const std::type_info& type) {
    auto windows = Windows().Lock();
    const Window* w = windows.Find(hwnd);
    if (w == nullptr || w->controlType == nullptr || *w->controlType != type) return nullptr;
    return w->controlState;
}

bool Paint(HWND hwnd, const std::function<void(Canvas&)>& draw) {
    graphics::Rect bounds;
    graphics::Rect update;
    {
        auto windows = Windows().Lock();
        Window* w = windows.Find(hwnd);
        if (w == nullptr) return false;
        bounds = Bounds(*w);
        update = std::exchange(w->update, graphics::Rect{});
    }
    auto target = std::make_shared<SurfaceTarget>(hwnd);
    Canvas canvas(target, bounds, update);
    draw(canvas);
    if (!canvas.Damage().IsEmpty()) target->Damaged(canvas.Damage());
    return true;
}

HWND CreateTopLevel(display::WindowKind kind, const CREATESTRUCT& create) {
    if (create.hwndParent != HWND_DESKTOP) return 0;
    return CreateWindow(create, kind);
}

void SetNativeFrame(HWND top, ULONG createFlags) {
    auto windows = Windows().Lock();
    if (Window* w = windows.Find(top); w != nullptr && w->topLevel != nullptr)
        w->topLevel->frameParts = createFlags & display::kNativeFrameParts;
}

graphics::Rect WindowRectOnDesktop(HWND hwnd) {
    auto windows = Windows().Lock();
    if (hwnd == HWND_DESKTOP) return {};
    return DesktopRect(windows, hwnd);
}

HWND TopLevelOf(HWND hwnd) {
    auto windows = Windows().Lock();
    return TopLevelWindow(windows, hwnd);
}

bool IsWindowShowing(HWND hwnd) {
    auto windows = Windows().Lock();
    return Showing(windows, hwnd);
}

bool IsEnabledForInput(HWND hwnd) {
    auto windows = Windows().Lock();
    return EnabledForInput(windows, hwnd);
}

}  // namespace platform::window
