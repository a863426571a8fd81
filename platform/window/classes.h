// Window classes by name, and the default processing every procedure may
// pass a message on to. The program registers its own classes with
// WinRegisterClass; the window system registers its built-in ones (names
// beginning with '#', such as WC_FRAME) the same way, marked built-in, so the
// program cannot replace them. Registering a class name again replaces the
// class for windows created afterwards; existing windows keep theirs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace platform::window {

struct WindowClass {
    std::string name;
    PFNWP procedure = nullptr;
    ULONG style = 0;
    USHORT windowDataSize = 0;
    bool builtIn = false;
};

// False for an empty name, a null procedure, or a program class that would
// replace a built-in one.
bool RegisterClass(WindowClass windowClass);
std::shared_ptr<const WindowClass> FindClass(std::string_view name);

// Default processing of the messages a window procedure passes on.
MRESULT DefaultProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

}  // namespace platform::window
