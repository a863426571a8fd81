// Message boxes: the record of reports and its observer, runs of identical
// boxes, the installed presenter, and WinMessageBox. One lock orders the
// reports and their observation, so the observer sees them in the same order
// as Reports(); a second lock guards the list alone, so the observer may read
// it. Runs of identical boxes on screen are cut short here, per thread.
#include "window/message_box.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "common/anchor.h"
#include "common/no_destructor.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

struct ReportLog {
    std::mutex orderMutex;  // held while a report is recorded and observed
    std::function<void(const host::Report&)> observer;  // orderMutex
    std::mutex listMutex;
    std::deque<host::Report> reports;  // listMutex
    size_t limit = kMaxReports;        // listMutex
};

ReportLog& reportLog() {
    static NoDestructor<ReportLog> instance;
    return *instance;
}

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

void RecordReport(const host::Report& report) {
    ReportLog& log = reportLog();
    std::lock_guard order(log.orderMutex);
    {
        std::lock_guard list(log.listMutex);
        if (log.limit != 0) {
            if (log.reports.size() >= log.limit) log.reports.pop_front();
            log.reports.push_back(report);
        }
    }
    if (log.observer) log.observer(report);
}

std::string RunSummaryText(const RunSummary& summary) {
    return summary.text + "\n\n" + std::to_string(summary.unshown) +
           (summary.unshown == 1 ? " more message like this one was" : " more messages like this one were") +
           " not shown.";
}

ReportRuns::Step ReportRuns::Next(HWND owner, std::string_view caption, std::string_view text) {
    Step step;
    if (length_ == 0 || owner != owner_ || caption != caption_ || text != text_) {
        step.endedRun = End();
        owner_ = owner;
        caption_ = caption;
        text_ = text;
    }
    ++length_;
    step.show = length_ <= kShownPerRun;
    return step;
}

std::optional<RunSummary> ReportRuns::End() {
    std::optional<RunSummary> summary;
    if (length_ > kShownPerRun) summary = RunSummary{owner_, caption_, text_, length_ - kShownPerRun};
    length_ = 0;
    caption_.clear();
    text_.clear();
    return summary;
}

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

namespace platform::host {

void SetReportObserver(std::function<void(const Report&)> observer) {
    window::ReportLog& log = window::reportLog();
    std::lock_guard order(log.orderMutex);
    log.observer = std::move(observer);
}

std::vector<Report> Reports() {
    window::ReportLog& log = window::reportLog();
    std::lock_guard list(log.listMutex);
    return {log.reports.begin(), log.reports.end()};
}

void ClearReports() {
    window::ReportLog& log = window::reportLog();
    std::lock_guard list(log.listMutex);
    log.reports.clear();
}

void SetReportLogLimit(size_t limit) {
    window::ReportLog& log = window::reportLog();
    std::lock_guard list(log.listMutex);
    log.limit = std::min(limit, window::kMaxReports);
    while (log.reports.size() > log.limit) log.reports.pop_front();
    // A log that keeps nothing gives its memory back at once.
    if (log.limit == 0) std::deque<Report>().swap(log.reports);
}

}  // namespace platform::host

using namespace platform::window;
using platform::RecordError;

extern "C" {

// The parent is the desktop (or 0) or a window, the owner none or a window;
// anything else gets MBID_ERROR and no report. Any thread may call it, one
// without a queue included.
USHORT WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, USHORT idWindow,
                     USHORT flStyle) {
    platform::kernel::SuspensionPoint();
    {
        auto windows = Windows().Lock();
        const bool parentUsable =
            hwndParent == 0 || hwndParent == HWND_DESKTOP || windows.Find(hwndParent) != nullptr;
        const bool ownerUsable = hwndOwner == 0 || windows.Find(hwndOwner) != nullptr;
        if (!parentUsable || !ownerUsable) {
            RecordError(PMERR_INVALID_HWND);
            return MBID_ERROR;
        }
    }
    return RunMessageBox(MessageBoxRequest{hwndParent, hwndOwner, pszText == nullptr ? "" : pszText,
                                           pszCaption == nullptr ? "" : pszCaption, idWindow, flStyle});
}

}  // extern "C"
