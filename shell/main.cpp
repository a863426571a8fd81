// The process entry: connect, set up the main window, run the message loop,
// and take everything down in order.
#include "kelvo.h"

int main(int argc, char* argv[]) {
    QMSG qmsg;
    BOOL fStarted;
    (void)argc;
    (void)argv;

    hab = WinInitialize(0);
    fStarted = BaseInitApp();
    if (fStarted) {
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
    }
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // The decoder thread is parked or suspended; it ends with the process.
    return fStarted ? 0 : 1;
}
