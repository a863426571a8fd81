// The worker processes of a batch. Each is forked before anything of the
// program runs in the parent, decodes the files it is sent one after another
// (each as a fresh one-file run would), appends each file's description to a
// spool file of its own and answers with a fixed-size result. The parent
// hands out files one at a time, so it knows which file a worker that dies or
// overruns its time was on; that worker is killed and a new one takes its
// place and its spool. Spools are unnamed files that the parent makes before
// the workers start, so a run that is killed leaves none behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/collection/memory_budget.h"
#include "tools/collection/picture_file.h"
#include "tools/collection/walk.h"
#include "tools/decode_runner.h"

namespace kelvo::collection {

// skipped and unreadable: an entry of the walk that is not decoded.
enum class FileStatus : uint8_t { accepted, refused, noBitmap, timedOut, workerDied, skipped, unreadable };
enum class OutputStatus : uint8_t { none, written, kept, failed };

const char* StatusName(FileStatus status);
// What a decode's outcome makes of the file.
FileStatus StatusOf(DecodedFile::Outcome outcome);

struct Plan {
    std::vector<Picture> pictures;
    std::optional<std::string> outFolder;
    int outFolderFd = -1;  // the output folder, held open by the caller
    Format format = Format::png;
    bool overwrite = false;
    bool keepTimes = false;  // each picture takes its source's modification time
    // The workers' shared budget for master bitmaps, or none.
    MemoryBudget* budget = nullptr;
    // When descriptions are kept: one spool a worker place (1 up), and 0 the caller's own.
    std::vector<int> spools;
    int workers = 1;
    std::chrono::duration<double> timeout{60.0};
};

struct FileResult {
    uint32_t index = 0;
    FileStatus status = FileStatus::refused;
    OutputStatus output = OutputStatus::none;
    uint32_t reports = 0;
    uint64_t bytesRead = 0;       // what the decoder took from the file
    int32_t signal = 0;           // the signal that ended a worker that died
    uint32_t spool = 0;           // which spool holds the description
    uint64_t spoolOffset = 0;
    uint64_t spoolLength = 0;
    int32_t spoolError = 0;       // errno of a description that could not be written whole
    int32_t writeError = 0;       // errno of a picture that could not be written
    uint64_t memoryNeeded = 0;    // bytes its master bitmap needed, when the budget could not hold them
    char error[480] = {};         // why no picture was written
};

// From here on SIGHUP, SIGINT, SIGQUIT and SIGTERM stop the batch instead of
// ending the process, so that it can clean up.
void CatchStopSignals();
// The stop signal that has come, 0 while none has.
int StopSignal();

// Whether a write failed for want of space (a full disk, a quota used up):
// the writes after it would fail alike.
bool IsNoSpace(int error);

enum class RunEnd { finished, stopped, noSpace };

// From `onResult`: a write of the parent's found no space, so no file is
// handed out from then on, as after a worker's (RunWorkers ends with noSpace).
void HandOutNoMore();

// Runs every file of the plan; `onResult` is called in the parent once for
// each file, in the order they finish; `onIdle` between waits (at most
// `idleEvery` apart). Stopped when a stop signal came: the workers are then
// stopped and their unfinished pictures removed. NoSpace after the first
// result whose picture or description could not be written for want of
// space: no file is handed out after it, the files in hand are finished, and
// the files never handed out have no result.
RunEnd RunWorkers(const Plan& plan, const std::function<void(const FileResult&)>& onResult,
                const std::function<void()>& onIdle, const std::function<double()>& idleEvery);

// One file in this process, as a worker in `place` does it; `spool` gets the
// description when it is not null, and `tree` the picture when the plan has an
// output folder. A picture that is there already and whole is kept; without a
// spool its file is then not decoded at all.
FileResult ProcessPicture(const Plan& plan, uint32_t index, std::FILE* spool, OutputTree* tree, uint32_t place = 1);

}  // namespace kelvo::collection
