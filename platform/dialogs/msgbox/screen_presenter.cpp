// The on-screen presenter, the message box mode and the host hooks.
#include "dialogs/msgbox/screen_presenter.h"

#include <atomic>

#include "common/anchor.h"
#include "controls/control_support.h"
#include "dialogs/msgbox/message_box_window.h"
#include "display/display.h"
#include "platform/host/dialogs.h"
#include "window/dispatch.h"
#include "window/message_box.h"
#include "window/queue.h"

namespace platform::dialogs {
namespace {

std::atomic<host::MessageBoxMode> gMode{host::MessageBoxMode::Automatic};

bool BoxesOnScreen() {
    switch (gMode.load()) {
        case host::MessageBoxMode::Recorded:
            return false;
        case host::MessageBoxMode::OnScreen:
            return true;
        case host::MessageBoxMode::Automatic:
            break;
    }
    const display::Display* d = display::Current();
    return d != nullptr && d->Kind() == display::DisplayKind::Sdl;
}

class ScreenPresenter final : public window::MessageBoxPresenter {
public:
    bool Shows(const window::MessageBoxRequest& request) const override {
        if (!BoxesOnScreen()) return false;
        const HMQ ownerQueue = request.owner != 0 ? controls::QueryWindowFacts(request.owner).queue : 0;
        if (ownerQueue == 0 || ownerQueue == platform::CurrentQueue()) return window::CurrentMessageQueue() != nullptr;
        return window::FindQueue(ownerQueue) != nullptr;
    }

    USHORT Present(const window::MessageBoxRequest& request) override {
        if (!BoxesOnScreen()) return MBID_OK;
        const HMQ ownerQueue = request.owner != 0 ? controls::QueryWindowFacts(request.owner).queue : 0;
        if (ownerQueue == 0 || ownerQueue == platform::CurrentQueue()) {
            // No owner to go to: a thread with a queue shows the box itself.
            if (window::CurrentMessageQueue() == nullptr) return MBID_OK;
            return RunMessageBoxHere(request);
        }
        const std::shared_ptr<window::MessageQueue> target = window::FindQueue(ownerQueue);
        if (target == nullptr) return MBID_ERROR;
        const MRESULT answer =
            window::RunOnQueueThread(*target, [request] { return MRESULT{RunMessageBoxHere(request)}; });
        return answer == 0 ? USHORT{MBID_ERROR} : static_cast<USHORT>(answer);
    }
};

}  // namespace

void InstallScreenPresenter() { window::InstallMessageBoxPresenter(std::make_shared<ScreenPresenter>()); }

}  // namespace platform::dialogs

namespace platform::host {

void SetMessageBoxMode(MessageBoxMode mode) { dialogs::gMode.store(mode); }

MessageBoxMode QueryMessageBoxMode() { return dialogs::gMode.load(); }

std::vector<OpenMessageBox> OpenMessageBoxes() {
    std::vector<OpenMessageBox> boxes;
    for (const dialogs::OpenBox& box : dialogs::OpenBoxes()) {
        boxes.push_back(OpenMessageBox{box.box, box.owner, box.caption, box.text});
    }
    return boxes;
}

}  // namespace platform::host
