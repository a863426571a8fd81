// Decodes files with the program's own code on the headless display. It plays
// the part of the client window: it makes the drawing objects through the
// window's own set-up, starts the decoder thread parked on its semaphore, and
// for each file reads the header, hands the file over and waits for
// WM_USER+11. Each report goes, as it is raised, to the caller's sink or into
// the result.
#include "tools/decode_runner.h"

#include <mutex>
#include <optional>
#include <string.h>

#include "kelvo.h"
#include "platform/host/graphics.h"
#include "platform/host/kernel.h"
#include "platform/host/window.h"

namespace kelvo {
namespace {

struct Runner {
    DECODEPARAM params{};
    HWND hwnd = 0;
    std::mutex mutex;
    const ReportSink* sink = nullptr;  // mutex; the current file's, if any
    DecodedFile* result = nullptr;     // mutex; the current file's
};

MRESULT RunnerWndProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

Runner& StartRunner() {
    static Runner* runner = [] {
        static Runner instance;
        static USHORT iThreadStack[5120];
        static DEVOPENSTRUC dcdatablk = {nullptr, const_cast<PSZ>("DISPLAY"), nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr};

        // The runner takes every report itself, so the platform's record of
        // them keeps none: memory stays the same whatever a file reports.
        platform::host::SetReportLogLimit(0);
        platform::host::SetReportObserver([](const platform::host::Report& report) {
            std::lock_guard lock(instance.mutex);
            if (instance.sink != nullptr)
                (*instance.sink)(report.caption, report.text);
            else if (instance.result != nullptr)
                instance.result->reports.emplace_back(report.caption, report.text);
        });

        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "KELVODECODE", RunnerWndProc, 0, 0);
        instance.hwnd = WinCreateWindow(HWND_OBJECT, "KELVODECODE", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr,
                                        nullptr);

        // The client window's drawing objects, made by the program's own
        // set-up, on a memory device context in place of the window's.
        BaseCreateObjects(DevOpenDC(hab, OD_MEMORY, "*", 8L, &dcdatablk, NULLHANDLE));

        DosSemSet(&instance.params.ulSemTrigger);
        _beginthread(ProcessData, iThreadStack, sizeof iThreadStack, &instance.params);
        return &instance;
    }();
    return *runner;
}

}  // namespace

DecodedFile DecodeGifFile(const std::string& path, bool wantPels, const ReportSink& sink,
                          const std::function<void(bool accepted)>& onHeader) {
    Runner& runner = StartRunner();
    DecodedFile result;

    // The program's name for the file (C:\..., a backslash inside a name as
    // '/'), so that its reader opens exactly the file given.
    const std::optional<std::string> name = platform::host::ProgramPath(path);
    if (!name || name->size() >= sizeof szGlobalFileName) {
        const std::string text = path + " is longer than a path may be";
        if (sink)
            sink("File Error", text);
        else
            result.reports.emplace_back("File Error", text);
        return result;
    }
    {
        std::lock_guard lock(runner.mutex);
        runner.sink = sink ? &sink : nullptr;
        runner.result = &result;
    }
    memcpy(szGlobalFileName, name->c_str(), name->size() + 1);

    const USHORT accepted = ProcessHeader(runner.hwnd);
    if (onHeader) onHeader(accepted != 0);
    if (accepted) {
        runner.params.hWnd = runner.hwnd;
        DosSemClear(&runner.params.ulSemTrigger);
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            if (qmsg.hwnd == runner.hwnd && qmsg.msg == WM_USER + 11) break;
            WinDispatchMsg(hab, &qmsg);
        }
        result.outcome = DecodedFile::Outcome::noBitmap;
        if (hMasterBitmap != 0 && !wantPels) {
            result.outcome = DecodedFile::Outcome::accepted;
            result.width = MasterBitmapInfoHeader.cx;
            result.height = MasterBitmapInfoHeader.cy;
        } else if (hMasterBitmap != 0) {
            // Line by line, flipped (the bitmap's line 0 is its bottom one), and
            // appended top first with no zeroing before the copy.
            platform::host::ReadBitmapLines(
                hMasterBitmap, [&](int width, int height, const platform::host::LineReader& read) {
                    result.outcome = DecodedFile::Outcome::accepted;
                    result.width = width;
                    result.height = height;
                    std::vector<uint32_t> line(static_cast<size_t>(width));
                    result.pels.reserve(line.size() * static_cast<size_t>(height));
                    for (int y = height - 1; y >= 0; --y) {
                        read(y, line.data());
                        result.pels.insert(result.pels.end(), line.begin(), line.end());
                    }
                });
        }
    }

    // The decoder thread is parked again: no report can come after this.
    std::lock_guard lock(runner.mutex);
    runner.sink = nullptr;
    runner.result = nullptr;
    return result;
}

void ReleaseMasterBitmap() {
    if (hMasterBitmap == 0) return;
    GpiSetBitmap(hMasterPS, NULLHANDLE);
    GpiDeleteBitmap(hMasterBitmap);
    hMasterBitmap = 0;
}

}  // namespace kelvo
