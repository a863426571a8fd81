// Message boxes in the recording mode: every box is recorded in call order,
// from any thread (one without a queue included), seen by the observer on the
// calling thread before the call returns, and answered MBID_OK.
#include <map>
#include <thread>

#include "platform/host/window.h"
#include "window/message_box.h"
#include "window_fixture.h"

namespace kelvo::test {
namespace {

TEST(MessageBox, ReportsFromTwoThreadsAreRecordedInOrderAndObserved) {
    Connection c;
    const HWND client = MakeWindow();
    std::vector<platform::host::Report> observed;
    std::map<std::string, std::thread::id> observedOn;
    platform::host::SetReportObserver([&](const platform::host::Report& report) {
        observed.push_back(report);
        observedOn[report.text] = std::this_thread::get_id();
    });

    constexpr int kEach = 50;
    std::thread::id decoderId;
    std::thread decoder([&] {
        decoderId = std::this_thread::get_id();
        for (int i = 0; i < kEach; ++i) {
            const std::string text = "decoder " + std::to_string(i);
            EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, text.c_str(), "GIF Decoder Error", 0, MB_OK), MBID_OK);
        }
    });
    for (int i = 0; i < kEach; ++i) {
        const std::string text = "window " + std::to_string(i);
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, text.c_str(), "File Error", 0, MB_OK), MBID_OK);
    }
    decoder.join();
    platform::host::SetReportObserver(nullptr);

    const auto reports = platform::host::Reports();
    ASSERT_EQ(reports.size(), 2u * kEach);
    ASSERT_EQ(observed.size(), reports.size());
    int nextDecoder = 0, nextWindow = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].owner, client);
        EXPECT_EQ(observed[i].text, reports[i].text);
        EXPECT_EQ(observed[i].caption, reports[i].caption);
        const bool fromDecoder = reports[i].caption == "GIF Decoder Error";
        int& next = fromDecoder ? nextDecoder : nextWindow;
        EXPECT_EQ(reports[i].text, (fromDecoder ? "decoder " : "window ") + std::to_string(next++));
        EXPECT_EQ(observedOn[reports[i].text], fromDecoder ? decoderId : std::this_thread::get_id());
    }

    platform::host::ClearReports();
    EXPECT_TRUE(platform::host::Reports().empty());
}

TEST(MessageBox, NoOwnerAndNoTextAreFineAStaleOwnerIsNot) {
    Connection c;
    const HWND gone = MakeWindow();
    WinDestroyWindow(gone);
    EXPECT_EQ(WinMessageBox(0, 0, nullptr, nullptr, 0, MB_OK), MBID_OK);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, gone, "text", "title", 0, MB_OK), MBID_ERROR);
    EXPECT_EQ(WinMessageBox(gone, 0, "text", "title", 0, MB_OK), MBID_ERROR);
    const auto reports = platform::host::Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].owner, 0u);
    EXPECT_EQ(reports[0].caption, "");
    EXPECT_EQ(reports[0].text, "");
}

}  // namespace

namespace {

using platform::window::ReportRuns;

// Which boxes of one thread's sequence come up, and which summaries close
// runs: a run is the same owner, caption and text one right after another,
// and ends at a different box or when the thread does something else.
TEST(ReportRuns, ShowTheFirstFewOfARunAndCountTheRest) {
    struct Step {
        char box;  // 'a' and 'b' differ in text, 'c' is 'a' from another owner; 'E' the thread does something else
        bool shown;
        std::size_t summary;  // unshown boxes of the run closed first, 0 for none
    };
    const std::vector<Step> steps = {
        {'a', true, 0}, {'a', true, 0}, {'a', true, 0}, {'a', false, 0}, {'a', false, 0},
        {'b', true, 2},                        // a different box closes the run of a
        {'b', true, 0}, {'b', true, 0}, {'b', false, 0},
        {'E', false, 1},                       // doing something else closes it
        {'b', true, 0},                        // a new run starts
        {'c', true, 0}, {'a', true, 0},        // another owner is another run
        {'E', false, 0},
    };
    ReportRuns runs;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        if (step.box == 'E') {
            const auto summary = runs.End();
            EXPECT_EQ(summary ? summary->unshown : 0u, step.summary);
            continue;
        }
        const HWND owner = step.box == 'c' ? 2 : 1;
        const auto next = runs.Next(owner, "GIF Decoder Error", step.box == 'b' ? "b" : "a");
        EXPECT_EQ(next.show, step.shown);
        EXPECT_EQ(next.endedRun ? next.endedRun->unshown : 0u, step.summary);
        if (next.endedRun) {
            EXPECT_EQ(next.endedRun->text, "a");
            EXPECT_EQ(next.endedRun->owner, 1u);
        }
    }
    EXPECT_FALSE(runs.Open());
    EXPECT_EQ(platform::window::RunSummaryText({1, "File Error", "Read Past End Of File", 1}),
              "Read Past End Of File\n\n1 more message like this one was not shown.");
}

}  // namespace
}  // namespace kelvo::test
