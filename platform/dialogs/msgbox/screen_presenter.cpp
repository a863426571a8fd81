// The on-screen presenter, the message box mode and the host hooks.
#include "dialogs/msgbox/screen_presenter.h"

#include <atomic>
#include <memory>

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

// Where a box goes: nowhere (boxes are not on screen, or no owner and no
// queue on this thread to show it from), this thread, or its owner's thread,
// whose queue is gone or found.
enum class Where { Nowhere, Here, OwnerGone, Owner };
struct Route {
    Where where = Where::Nowhere;
    std::shared_ptr<window::MessageQueue> ownerQueue;  // for Where::Owner
};

Route RouteOf(const window::MessageBoxRequest& request) {
    if (!BoxesOnScreen()) return {};
    const HMQ ownerQueue = request.owner != 0 ? controls::QueryWindowFacts(request.owner).queue : 0;
    if (ownerQueue == 0 || ownerQueue == platform::CurrentQueue()) {
        // No owner to go to: a thread with a queue shows the box itself.
        return {window::CurrentMessageQueue() != nullptr ? Where::Here : Where::Nowhere, nullptr};
    }
    std::shared_ptr<window::MessageQueue> target = window::FindQueue(ownerQueue);
    if (target == nullptr) return {Where::OwnerGone, nullptr};
    return {Where::Owner, std::move(target)};
}

class ScreenPresenter final : public window::MessageBoxPresenter {
public:
    bool Shows(const window::MessageBoxRequest& request) const override {
        const Where where = RouteOf(request).where;
        return where == Where::Here || where == Where::Owner;
    }

    USHORT Present(const window::MessageBoxRequest& request) override {
        const Route route = RouteOf(request);
        switch (route.where) {
            case Where::Nowhere:
                return MBID_OK;
            case Where::OwnerGone:
                return MBID_ERROR;
            case Where::Here:
                return RunMessageBoxHere(request);
            case Where::Owner:
                break;
        }
        const MRESULT answer =
            window::RunOnQueueThread(*route.ownerQueue, [request] { return MRESULT{RunMessageBoxHere(request)}; });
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
