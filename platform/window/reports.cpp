// The report record and its observer. One lock orders the reports and their
// observation, so the observer sees them in the same order as Reports(); a
// second lock guards the list alone, so the observer may read it.
#include "window/reports.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "common/no_destructor.h"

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
