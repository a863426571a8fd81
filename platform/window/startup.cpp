// The window system's one-time start: the frame class, the parts handed in,
// and the loop hooks that pump the display's input and make WM_PAINT.
#include "window/startup.h"

#include <mutex>

#include "window/classes.h"
#include "window/control.h"
#include "window/frame.h"
#include "window/input.h"
#include "window/message_loop.h"
#include "window/paint.h"

namespace platform::window {

void EnsureWindowSystem(void (*registerParts)()) {
    static std::once_flag once;
    std::call_once(once, [registerParts] {
        RegisterBuiltInClass(WC_FRAME, FrameProcedure);
        registerParts();
        InstallLoopHooks(LoopHooks{PumpInput, GeneratePaint});
    });
}

}  // namespace platform::window
