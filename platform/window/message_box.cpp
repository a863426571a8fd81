// Message boxes: the report, then the installed presenter's answer; runs of
// identical boxes on screen are cut short here (report_runs.h).
#include "window/message_box.h"

#include <mutex>

#include "common/no_destructor.h"
#include "window/report_runs.h"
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

std::shared_ptr<MessageBoxPresenter> CurrentPresenter() {
    PresenterSlot& slot = presenterSlot();
    std::lock_guard lock(slot.mutex);
    return slot.presenter;
}

// The calling thread's run of boxes, and the boxes it is presenting now: the
// posts and message loops inside those do not end its run.
thread_local ReportRuns tRuns;
thread_local int tPresenting = 0;

USHORT Present(MessageBoxPresenter& presenter, const MessageBoxRequest& request) {
    ++tPresenting;
    const USHORT answer = presenter.Present(request);
    --tPresenting;
    return answer;
}

void PresentSummary(MessageBoxPresenter& presenter, const RunSummary& summary) {
    (void)Present(presenter, MessageBoxRequest{HWND_DESKTOP, summary.owner, RunSummaryText(summary),
                                               summary.caption, 0, MB_OK});
}

}  // namespace

void InstallMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter) {
    PresenterSlot& slot = presenterSlot();
    std::lock_guard lock(slot.mutex);
    slot.presenter = std::move(presenter);
}

USHORT RunMessageBox(const MessageBoxRequest& request) {
    const std::shared_ptr<MessageBoxPresenter> presenter = CurrentPresenter();
    if (presenter == nullptr || !presenter->Shows(request)) {
        RecordReport(host::Report{request.owner, request.caption, request.text, false});
        return presenter ? presenter->Present(request) : USHORT{MBID_OK};
    }
    const ReportRuns::Step step = tRuns.Next(request.owner, request.caption, request.text);
    if (step.endedRun) PresentSummary(*presenter, *step.endedRun);
    RecordReport(host::Report{request.owner, request.caption, request.text, step.show});
    return step.show ? Present(*presenter, request) : USHORT{MBID_OK};
}

void EndReportRun() {
    if (tPresenting > 0 || !tRuns.Open()) return;
    const std::optional<RunSummary> summary = tRuns.End();
    if (!summary) return;
    if (const std::shared_ptr<MessageBoxPresenter> presenter = CurrentPresenter()) PresentSummary(*presenter, *summary);
}

}  // namespace platform::window
