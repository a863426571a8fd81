// e2e-headless-open FOLDER OUTPUT.png: the viewer's own main on the headless
// display, started in FOLDER, brought to its Open dialog by the keys the
// end-to-end tests type (Enter on the About dialog, then F10, f, o); writes
// the dialog's pels, which the real window must show the same.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/automation.h"
#include "platform/window.h"

int KelvoMain(int argc, char* argv[]);

namespace automation = platform::automation;

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e-headless-open FOLDER OUTPUT.png\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (!automation::StartProgram(KelvoMain)) return 1;
    automation::WaitIdle();
    const HWND frame = automation::MainFrame();
    automation::PressKey(VK_NEWLINE);
    automation::PressKey(VK_F10);
    automation::PressChar(U'f');
    automation::PressChar(U'o');
    automation::WaitIdle();
    const HWND dialog = automation::ActiveWindow();
    if (frame == 0 || dialog == 0 || dialog == frame) {
        std::fprintf(stderr, "e2e-headless-open: no Open dialog\n");
        return 1;
    }
    const auto pels = automation::SnapshotWindow(dialog);
    std::string error;
    if (!pels || !automation::WritePng(*pels, argv[2], &error)) {
        std::fprintf(stderr, "e2e-headless-open: %s\n", error.c_str());
        return 1;
    }
    // The process ends with the viewer still up: nothing more is asked of it.
    std::fflush(stdout);
    std::_Exit(0);
}
