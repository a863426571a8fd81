#include "tools/collection/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string_view>

#include "kelvo.h"
#include "platform/host/graphics.h"
#include "tools/collection/description.h"
#include "tools/collection/descriptor_io.h"
#include "tools/collection/existing_output.h"
#include "tools/collection/record.h"

namespace kelvo::collection {
namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t gStopSignal = 0;
// Set in the parent once a write found no space; see HandOutNoMore.
bool gHandOutNoMore = false;

void OnStopSignal(int signal) { gStopSignal = signal; }

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

void SetError(FileResult& result, const std::string& text) {
    const size_t n = std::min(text.size(), sizeof result.error - 1);
    memcpy(result.error, text.data(), n);
    result.error[n] = 0;
}

[[noreturn]] void WorkerMain(const Plan& plan, int fd, uint32_t place) {
    // What a terminal sends the whole group is the parent's to handle; a
    // worker whose parent is gone goes too.
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::FILE* spool = nullptr;
    if (!plan.spools.empty()) {
        spool = fdopen(plan.spools[place], "wb");
        if (spool == nullptr) _exit(1);
    }
    std::optional<OutputTree> tree;
    if (plan.outFolder) tree.emplace(plan.outFolderFd, *plan.outFolder);
    if (plan.budget != nullptr) platform::host::SetBitmapByteLimit(static_cast<int64_t>(plan.budget->total()));
    uint32_t index;
    while (ReadAll(fd, &index, sizeof index)) {
        if (index >= plan.pictures.size()) break;
        FileResult result = ProcessPicture(plan, index, spool, tree ? &*tree : nullptr, place);
        result.spool = place;
        if (!WriteAll(fd, &result, sizeof result)) break;
    }
    if (spool != nullptr) std::fclose(spool);
    _exit(0);
}

struct Worker {
    pid_t pid = 0;
    uint32_t place = 0;  // its spool's
    int fd = -1;
    std::optional<uint32_t> job;
    Clock::time_point started;
};

class Pool {
public:
    Pool(const Plan& plan, const std::function<void(const FileResult&)>& onResult) : plan_(plan), onResult_(onResult) {}

    bool Spawn(uint32_t place) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid < 0) {
            close(ends[0]);
            close(ends[1]);
            return false;
        }
        if (pid == 0) {
            close(ends[0]);
            for (const Worker& other : workers_) close(other.fd);
            WorkerMain(plan_, ends[1], place);
        }
        close(ends[1]);
        workers_.push_back({pid, place, ends[0], std::nullopt, {}});
        return true;
    }

    void Give(Worker& worker) {
        worker.job.reset();
        const std::optional<uint32_t> next = NextJob();
        // The worker stays idle, and Run offers it work again in its next round.
        if (!next) return;
        const uint32_t index = *next;
        busy_.insert(Identity(index));
        worker.job = index;
        worker.started = Clock::now();
        // A worker that is gone shows as such at the next wait.
        WriteAll(worker.fd, &index, sizeof index);
    }

    RunEnd Run(const std::function<void()>& onIdle, const std::function<double()>& idleEvery) {
        const size_t total = plan_.pictures.size();
        const size_t count = std::min<size_t>(static_cast<size_t>(std::max(1, plan_.workers)), total);
        for (size_t i = 0; i < count; ++i) {
            if (!Spawn(static_cast<uint32_t>(i + 1))) break;
        }
        if (workers_.empty() && total > 0) return RunEnd::stopped;
        for (Worker& worker : workers_) Give(worker);

        // Out of space, the files in hand are finished (their records kept)
        // and no more are handed out.
        while (outOfSpace_ ? std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.job.has_value(); })
                           : finished_ < total) {
            if (gStopSignal != 0) {
                StopAll();
                return RunEnd::stopped;
            }
            std::vector<pollfd> fds;
            double wait = idleEvery();
            const auto now = Clock::now();
            for (const Worker& worker : workers_) {
                fds.push_back({worker.fd, POLLIN, 0});
                if (worker.job)
                    wait = std::min(wait, std::chrono::duration<double>(worker.started + plan_.timeout - now).count());
            }
            const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::max(0.0, wait) * 1000.0) + 1);
            // A stop signal sent to the whole group has come to this process
            // before any worker could die of it.
            if ((ready < 0 && errno != EINTR) || gStopSignal != 0) {
                StopAll();
                return RunEnd::stopped;
            }
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                Worker& worker = workers_[i];
                FileResult result;
                if (ReadAll(worker.fd, &result, sizeof result)) {
                    Finish(result);
                    Give(worker);
                } else {
                    int status = 0;
                    waitpid(worker.pid, &status, 0);
                    Lost(worker, FileStatus::workerDied, WIFSIGNALED(status) ? WTERMSIG(status) : 0,
                         WIFSIGNALED(status) ? std::string("the worker decoding it was ended by signal ") +
                                                   std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")"
                                             : "the worker decoding it ended with status " +
                                                   std::to_string(WEXITSTATUS(status)));
                }
            }
            const auto late = Clock::now();
            for (Worker& worker : workers_) {
                // Time spent waiting for memory is not the file's.
                if (plan_.budget != nullptr && worker.pid != 0 && worker.job && plan_.budget->Waiting(worker.place))
                    worker.started = late;
                if (worker.pid != 0 && worker.job && late - worker.started >= plan_.timeout) {
                    kill(worker.pid, SIGKILL);
                    waitpid(worker.pid, nullptr, 0);
                    char seconds[32];
                    std::snprintf(seconds, sizeof seconds, "%g", plan_.timeout.count());
                    Lost(worker, FileStatus::timedOut, SIGKILL, std::string("not finished within ") + seconds + " s");
                }
            }
            Replace();
            for (Worker& worker : workers_) {
                if (!worker.job) Give(worker);
            }
            onIdle();
        }
        for (Worker& worker : workers_) close(worker.fd);
        for (Worker& worker : workers_) waitpid(worker.pid, nullptr, 0);
        workers_.clear();
        return outOfSpace_ ? RunEnd::noSpace : RunEnd::finished;
    }

private:
    // An entry that is not decoded has no file to share.
    std::pair<uint64_t, uint64_t> Identity(uint32_t index) const {
        const Picture& picture = plan_.pictures[index];
        if (!picture.Decoded()) return {UINT64_MAX, index};
        return {picture.device, picture.inode};
    }

    bool JobsLeft() const { return !outOfSpace_ && (next_ < plan_.pictures.size() || !deferred_.empty()); }

    // The next file in order whose file no other worker has open; files
    // passed over wait their turn.
    std::optional<uint32_t> NextJob() {
        if (outOfSpace_) return std::nullopt;
        for (auto at = deferred_.begin(); at != deferred_.end(); ++at) {
            if (!busy_.contains(Identity(*at))) {
                const uint32_t index = *at;
                deferred_.erase(at);
                return index;
            }
        }
        while (next_ < plan_.pictures.size()) {
            const auto index = static_cast<uint32_t>(next_++);
            if (!busy_.contains(Identity(index))) return index;
            deferred_.push_back(index);
        }
        return std::nullopt;
    }

    void Finish(const FileResult& result) {
        ++finished_;
        busy_.erase(Identity(result.index));
        onResult_(result);
        // Space has run out: what is still to write would meet it again.
        outOfSpace_ |= IsNoSpace(result.writeError) || IsNoSpace(result.spoolError) || gHandOutNoMore;
    }

    // The worker is gone: its file is recorded, its unfinished picture removed.
    void Lost(Worker& worker, FileStatus status, int signal, const std::string& why) {
        if (worker.job) {
            FileResult result;
            result.index = *worker.job;
            result.status = status;
            result.signal = signal;
            SetError(result, why);
            RemoveTemporary(worker);
            Finish(result);
        }
        close(worker.fd);
        if (plan_.budget != nullptr) plan_.budget->Release(worker.place);
        worker.pid = 0;
        worker.job.reset();
    }

    // A picture being written is an unnamed file, which goes with its
    // process; only where the file system has none is there a name to remove.
    void RemoveTemporary(const Worker& worker) const {
        if (!plan_.outFolder || !worker.job) return;
        RemoveTemporariesOf(plan_.outFolderFd, plan_.pictures[*worker.job].output, worker.pid);
    }

    // Gone workers make way for new ones, in their places, while files are
    // left to hand out.
    void Replace() {
        std::vector<uint32_t> places;
        for (const Worker& worker : workers_)
            if (worker.pid == 0) places.push_back(worker.place);
        std::erase_if(workers_, [](const Worker& worker) { return worker.pid == 0; });
        for (size_t i = 0; i < places.size() && JobsLeft(); ++i) {
            if (!Spawn(places[i])) break;
            Give(workers_.back());
        }
        // With no worker left at all, the files still to hand out cannot be decoded.
        if (workers_.empty()) {
            while (JobsLeft()) {
                FileResult result;
                if (!deferred_.empty()) {
                    result.index = deferred_.front();
                    deferred_.erase(deferred_.begin());
                } else {
                    result.index = static_cast<uint32_t>(next_++);
                }
                result.status = FileStatus::workerDied;
                SetError(result, "no worker process could be started");
                Finish(result);
            }
        }
    }

    void StopAll() {
        for (Worker& worker : workers_) {
            kill(worker.pid, SIGKILL);
            waitpid(worker.pid, nullptr, 0);
            RemoveTemporary(worker);
            close(worker.fd);
            if (plan_.budget != nullptr) plan_.budget->Release(worker.place);
        }
        workers_.clear();
    }

    const Plan& plan_;
    const std::function<void(const FileResult&)>& onResult_;
    std::vector<Worker> workers_;
    size_t next_ = 0;
    std::vector<uint32_t> deferred_;
    std::set<std::pair<uint64_t, uint64_t>> busy_;
    size_t finished_ = 0;
    bool outOfSpace_ = false;
};

}  // namespace

const char* StatusName(FileStatus status) {
    switch (status) {
    case FileStatus::accepted: return "accepted";
    case FileStatus::refused: return "refused";
    case FileStatus::noBitmap: return "no bitmap";
    case FileStatus::timedOut: return "timed out";
    case FileStatus::workerDied: return "worker died";
    case FileStatus::skipped:
    case FileStatus::unreadable: return "not decoded";
    }
    return "";
}

FileStatus StatusOf(DecodedFile::Outcome outcome) {
    switch (outcome) {
    case DecodedFile::Outcome::accepted: return FileStatus::accepted;
    case DecodedFile::Outcome::refused: return FileStatus::refused;
    case DecodedFile::Outcome::noBitmap: return FileStatus::noBitmap;
    }
    return FileStatus::refused;
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
    for (int stop : kStopSignals) sigaction(stop, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return gStopSignal; }

bool IsNoSpace(int error) { return error == ENOSPC || error == EDQUOT; }

void HandOutNoMore() { gHandOutNoMore = true; }

namespace {

// The bytes a master bitmap of the screen takes at most; 0 for one the
// platform refuses as too large whatever the budget.
uint64_t MasterBitmapBytes(int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
    return uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

// Gives the picture its source's modification time (its access time stays).
void KeepTime(OutputTree& tree, const std::string& relative, const SourceFacts& source, WriteOutcome& written) {
    const auto [folderPath, name] = SplitPath(relative);
    std::string error;
    const std::optional<int> folder = tree.Open(folderPath, false, &error);
    const timespec times[2] = {{0, UTIME_OMIT}, source.modified};
    if (folder && utimensat(*folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return;
    written.status = WriteOutcome::Status::failed;
    written.cause = errno;
    written.error = folder ? "cannot set the time of " + tree.Path(relative) + ": " + strerror(errno) : error;
}

// Whether the picture at `relative` below the tree is a whole one of this
// source, as a rerun keeps it.
bool Keepable(const Plan& plan, OutputTree& tree, const std::string& relative, const std::optional<SourceFacts>& source) {
    if (plan.overwrite || !source) return false;
    const auto [folderPath, name] = SplitPath(relative);
    std::string ignored;
    const std::optional<int> folder = tree.Open(folderPath, false, &ignored);
    return folder && IsWholePictureOf(*folder, name, plan.format, *source);
}

// Appends a file's record to its worker's spool and says where it stands, or
// the errno of a write that did not go through whole.
void SpoolRecord(std::FILE* spool, JsonRecord& record, const RecordFacts& facts, FileResult& result) {
    result.spoolOffset = static_cast<uint64_t>(ftello(spool));
    int error = record.Write(spool, facts);
    if (std::fflush(spool) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    result.spoolError = error;
    result.spoolLength = static_cast<uint64_t>(ftello(spool)) - result.spoolOffset;
}

}  // namespace

FileResult ProcessPicture(const Plan& plan, uint32_t index, std::FILE* spool, OutputTree* tree, uint32_t place) {
    const Picture& picture = plan.pictures[index];
    FileResult result;
    result.index = index;

    if (!picture.Decoded()) {
        JsonRecord record;
        RecordFacts facts;
        facts.path = picture.source;
        facts.status = StatusName(FileStatus::skipped);
        facts.verdict = picture.verdict;
        facts.entry = picture.entry;
        facts.error = picture.why;
        result.status = picture.verdict == "unreadable" ? FileStatus::unreadable : FileStatus::skipped;
        if (spool != nullptr) SpoolRecord(spool, record, facts, result);
        return result;
    }

    RecordFacts facts;
    facts.path = picture.source;
    facts.size = picture.size;
    std::optional<SourceFacts> source;
    std::string name;
    bool keep = false;
    if (tree != nullptr) {
        name = picture.output;
        source = ReadSourceFacts(picture.source);
        keep = Keepable(plan, *tree, name, source);
        // Nothing is asked of the file but its picture, and that is there.
        if (keep && spool == nullptr) {
            result.status = FileStatus::accepted;
            result.output = OutputStatus::kept;
            return result;
        }
    }

    static JsonRecord record;
    record.Clear();
    // The master bitmap's bytes are reserved from the workers' budget before
    // the decoder makes it; one larger than the whole budget is refused by the
    // platform as out of memory (the limit set when the worker started).
    bool reserved = false;
    const BeforeBitmap reserve = [&](int width, int height) {
        const uint64_t bytes = MasterBitmapBytes(width, height);
        if (plan.budget == nullptr || bytes == 0) return;
        reserved = plan.budget->Reserve(place, bytes);
        if (!reserved) result.memoryNeeded = bytes;
    };
    // The master bitmap stays where the decoder left it; the picture is
    // written straight from its pels.
    Described described = DescribeGifFile(picture.source, record, false, reserve);
    const DecodedFile& decoded = described.decoded;
    result.status = StatusOf(decoded.outcome);
    result.bytesRead = described.bytesRead;
    facts.status = StatusName(result.status);
    facts.decodeMilliseconds = described.decodeMilliseconds;
    facts.otherNames = picture.otherNames;
    // A file that could not be opened: why, in the system's words.
    if (result.status == FileStatus::refused && std::string_view(record.Verdict(facts.status)) == "unreadable") {
        const int fd = open(picture.source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) facts.error = strerror(errno);
        else close(fd);
    }
    if (result.memoryNeeded != 0 && result.status == FileStatus::noBitmap)
        facts.error = "its picture needs " + SizeText(result.memoryNeeded) + ", more than the memory budget of " +
                      SizeText(plan.budget->total());
    if (result.status == FileStatus::accepted && tree != nullptr && keep) {
        facts.output = name;
        result.output = OutputStatus::kept;
        facts.outputStatus = "kept";
    } else if (result.status == FileStatus::accepted && tree != nullptr) {
        WriteOutcome written;
        written.error = "the master bitmap could not be read";
        // The master's row 0 is its bottom line. Its indices, where it keeps
        // them, else its 32-bit pels. What is there and was not kept is redone.
        const bool fromIndices =
            platform::host::ReadBitmapIndexLines(hMasterBitmap, [&](const platform::host::IndexedLines& lines) {
                Pels pels{lines.width, lines.height, lines.table, {}, nullptr, 0};
                pels.indexRow = [&lines](int y, uint8_t* out) { lines.read(lines.height - 1 - y, out); };
                written = WritePictureFile(*tree, name, pels, plan.format, true);
            });
        if (!fromIndices) {
            platform::host::UseBitmapPels(hMasterBitmap, [&](const platform::host::BitmapRows& rows) {
                const Pels pels{rows.width, rows.height, nullptr, {},
                                rows.pels + static_cast<std::ptrdiff_t>(rows.height - 1) * rows.width,
                                -static_cast<std::ptrdiff_t>(rows.width)};
                written = WritePictureFile(*tree, name, pels, plan.format, true);
            });
        }
        if (written.status == WriteOutcome::Status::written && plan.keepTimes && source)
            KeepTime(*tree, name, *source, written);
        facts.output = name;
        switch (written.status) {
        case WriteOutcome::Status::written:
            result.output = OutputStatus::written;
            facts.outputStatus = "written";
            break;
        case WriteOutcome::Status::kept:
            result.output = OutputStatus::kept;
            facts.outputStatus = "kept";
            break;
        case WriteOutcome::Status::failed:
            result.output = OutputStatus::failed;
            facts.outputStatus = "failed";
            facts.error = written.error;
            result.writeError = written.cause;
            SetError(result, written.error);
            break;
        }
    }
    if (plan.budget != nullptr) {
        ReleaseMasterBitmap();
        if (reserved) plan.budget->Release(place);
    }
    result.reports = static_cast<uint32_t>(record.ReportCount());
    if (spool != nullptr) SpoolRecord(spool, record, facts, result);
    return result;
}

RunEnd RunWorkers(const Plan& plan, const std::function<void(const FileResult&)>& onResult,
                  const std::function<void()>& onIdle, const std::function<double()>& idleEvery) {
    CatchStopSignals();
    Pool pool(plan, onResult);
    return pool.Run(onIdle, idleEvery);
}

}  // namespace kelvo::collection
