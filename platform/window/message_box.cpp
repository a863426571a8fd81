// Message boxes: the report, then the installed presenter's answer.
#include "window/message_box.h"

#include <mutex>

#include "common/no_destructor.h"
#include "window/reports.h"

namespace platform::window {
namespace {

struct PresenterSlot {
    std::mutex mutex;
    std::shared_ptr<MessageBoxPresenter> presenter;
};

PresenterSlot& presenterSlot() {
    static NoDestructor<PresenterSlot> instance;
    return *instance;
}

}  // namespace

void InstallMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter) {
    PresenterSlot& slot = presenterSlot();
    std::lock_guard lock(slot.mutex);
    slot.presenter = std::move(presenter);
}

USHORT RunMessageBox(const MessageBoxRequest& request) {
    RecordReport(host::Report{request.owner, request.caption, request.text});
    std::shared_ptr<MessageBoxPresenter> presenter;
    {
        PresenterSlot& slot = presenterSlot();
        std::lock_guard lock(slot.mutex);
        presenter = slot.presenter;
    }
    return presenter ? presenter->Present(request) : USHORT{MBID_OK};
}

}  // namespace platform::window
