#include "tools/collection/batch.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/collection/description.h"
#include "tools/collection/memory_budget.h"
#include "tools/collection/options.h"
#include "tools/collection/progress.h"
#include "tools/collection/record.h"
#include "tools/collection/walk.h"
#include "tools/collection/workers.h"
#include "tools/output_file.h"

namespace kelvo::collection {
namespace {

// A usage error found past the options: one line with the hint, status 2.
int Usage(const std::string& problem) {
    Complain(problem + " (kelvo-decode --help lists the options)");
    return 2;
}

// The cores this process may run on.
int Cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 && online <= 4096 ? static_cast<int>(online) : 1;
}

int Info(const Walk& walk) {
    bool allAccepted = walk.errors.empty();
    for (const Picture& picture : walk.pictures) {
        TextDescription text(stdout);
        text.Start(picture.source, picture.size);
        const Described described = DescribeGifFile(picture.source, text, false);
        RecordFacts facts;
        facts.status = StatusName(StatusOf(described.decoded.outcome));
        facts.decodeMilliseconds = described.decodeMilliseconds;
        text.Finish(facts);
        allAccepted &= described.decoded.outcome == DecodedFile::Outcome::accepted;
    }
    std::fflush(stdout);
    return allAccepted ? 0 : 1;
}

// Copies `length` bytes at `offset` of a spool into the report; 0 or the errno.
int CopySpool(int spool, uint64_t offset, uint64_t length, std::FILE* out) {
    char buffer[1 << 16];
    while (length > 0) {
        const ssize_t n = pread(spool, buffer, std::min<uint64_t>(length, sizeof buffer), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? EIO : errno;
        if (std::fwrite(buffer, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) return errno != 0 ? errno : EIO;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<uint64_t>(n);
    }
    return 0;
}

// What the parent keeps of each file: a few bytes, however many files there are.
struct Outcome {
    FileStatus status = FileStatus::refused;
    OutputStatus output = OutputStatus::none;
    bool reported = false;
    uint32_t spool = 0;  // 0: the description is in the parent's own spool
    uint64_t offset = 0;
    uint64_t length = 0;
    bool done = false;  // false for a file a run that ran out of space never finished
};

// Says what earlier runs that were killed left in the folder and is now removed.
void RemoveDebrisOfEarlierRuns(int folder, const std::string& folderPath, const std::string& report) {
    for (const std::string& name : RemoveDebris(folder, report))
        Complain("removed " + (folderPath.empty() ? name : folderPath + "/" + name) +
                 ", left by an earlier run that was stopped");
}

// Exit status of a batch that a signal stopped: 128 + its number, as a shell gives it.
int Stopped() {
    const int signal = StopSignal();
    Complain(std::string("interrupted (") + strsignal(signal) + "); the pictures written so far are complete");
    return 128 + signal;
}

}  // namespace

int RunBatch(int argc, char** argv) {
    Options options;
    if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;

    if (!options.info) CatchStopSignals();
    Walk walk = FindPictures(options.inputs);
    for (const std::string& error : walk.errors) Complain(error);
    if (options.info) return Info(walk);
    if (StopSignal() != 0) return Stopped();

    Plan plan;
    plan.pictures = std::move(walk.pictures);
    plan.outFolder = options.outFolder;
    plan.format = options.format;
    plan.overwrite = options.overwrite;
    plan.keepTimes = options.keepTimes;
    plan.workers = options.workers > 0 ? options.workers : Cores();
    plan.timeout = std::chrono::duration<double>(options.timeout);

    if (plan.outFolder) {
        // Two inputs that would become one picture (CAT.GIF and cat.gif, or
        // the same name under two folders) are a mistake in the command.
        std::map<std::string, const Picture*> names;
        for (const Picture& picture : plan.pictures) {
            auto [at, fresh] = names.emplace(OutputName(picture.relative, plan.format), &picture);
            if (!fresh)
                return Usage(at->second->source + " and " + picture.source + " would both be written to " +
                             *plan.outFolder + "/" + at->first);
        }
    }

    // The output folder is the one named, reached as any path given is; the
    // folders below it are reached from it and never through a link.
    std::optional<Folder> outFolder;
    if (plan.outFolder) {
        std::error_code code;
        std::filesystem::create_directories(*plan.outFolder, code);
        int error = code.value();
        if (!code) outFolder = Folder::Open(*plan.outFolder, &error);
        if (!outFolder) {
            Complain("cannot make the output folder " + *plan.outFolder + ": " + strerror(error));
            return 2;
        }
        plan.outFolderFd = outFolder->fd();
        // Debris of earlier runs, in the folders this one writes to.
        std::set<std::string> folders;
        for (const Picture& picture : plan.pictures) folders.insert(SplitPath(OutputName(picture.relative, plan.format)).first);
        OutputTree tree(plan.outFolderFd, *plan.outFolder);
        for (const std::string& folder : folders) {
            std::string ignored;
            if (const std::optional<int> fd = tree.Open(folder, false, &ignored))
                RemoveDebrisOfEarlierRuns(*fd, tree.Path(folder), "");
        }
    }

    // The report is made unnamed beside its place from the spools, unnamed
    // files too, and named when whole. Only a regular file is replaced.
    std::optional<Folder> reportFolder;
    std::string reportName;
    std::vector<Fd> spools;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> parentSpool(nullptr, &std::fclose);
    if (options.report) {
        const std::string& report = *options.report;
        std::string folderPath;
        std::tie(folderPath, reportName) = SplitPath(report);
        int error = 0;
        if (reportName.empty()) return Usage("--report " + report + " names a folder; it takes a file");
        reportFolder = Folder::Open(folderPath, &error);
        if (!reportFolder) {
            Complain("cannot write the report " + report + ": " + strerror(error));
            return 2;
        }
        switch (Inspect(reportFolder->fd(), reportName, &error)) {
        case Existing::none:
        case Existing::regular: break;
        case Existing::link: return Usage("will not write the report to " + report + ": it is a symbolic link");
        case Existing::other:
            if (error != 0) {
                Complain("cannot write the report " + report + ": " + strerror(error));
                return 2;
            }
            return Usage("will not write the report to " + report + ": it is not a regular file");
        }
        RemoveDebrisOfEarlierRuns(reportFolder->fd(), folderPath, reportName);
        // One spool for the parent and one for each worker place.
        const size_t places = 1 + std::min<size_t>(static_cast<size_t>(plan.workers), plan.pictures.size());
        for (size_t i = 0; i < places; ++i) {
            spools.push_back(CreateScratch(reportFolder->fd(), &error));
            if (!spools.back()) {
                Complain("cannot write the report " + report + ": " + strerror(error));
                return 2;
            }
            plan.spools.push_back(spools.back().get());
        }
        parentSpool.reset(fdopen(dup(plan.spools[0]), "wb"));
        if (parentSpool == nullptr) {
            Complain("cannot write the report " + report + ": " + strerror(errno));
            return 2;
        }
    }
    if (StopSignal() != 0) return Stopped();

    // The master bitmaps the workers hold at once stay within the budget.
    std::unique_ptr<MemoryBudget> budget;
    if (!plan.pictures.empty()) {
        int error = 0;
        budget = MemoryBudget::Create(options.memory.value_or(DefaultMemoryBudget()),
                                      static_cast<size_t>(plan.workers), &error);
        if (!budget) {
            Complain(std::string("cannot share a memory budget between the workers: ") + strerror(error));
            return 2;
        }
        plan.budget = budget.get();
    }

    uint64_t totalBytes = 0;
    for (const Picture& picture : plan.pictures) totalBytes += picture.size;
    Progress progress(stderr, !options.quiet, plan.pictures.size(), totalBytes);
    std::vector<Outcome> outcomes(plan.pictures.size());
    size_t failedWrites = 0, done = 0;
    int spoolError = 0;  // the first description that could not be spooled
    bool reportFailureSaid = false, noSpaceSaid = false;
    const std::string stops = "; the run stops here, the pictures written so far are complete";

    auto onResult = [&](const FileResult& result) {
        Outcome& outcome = outcomes[result.index];
        const Picture& picture = plan.pictures[result.index];
        outcome.status = result.status;
        outcome.output = result.output;
        outcome.reported = result.reports > 0;
        outcome.spool = result.spool;
        outcome.offset = result.spoolOffset;
        outcome.length = result.spoolLength;
        outcome.done = true;
        ++done;
        if (spoolError == 0 && IsNoSpace(result.spoolError) && !noSpaceSaid) {
            noSpaceSaid = true;
            progress.Clear();
            Complain("cannot write the report " + *options.report + ": " + strerror(result.spoolError) + stops);
            reportFailureSaid = true;
        }
        if (spoolError == 0) spoolError = result.spoolError;
        if (result.status == FileStatus::timedOut || result.status == FileStatus::workerDied) {
            progress.Clear();
            Complain(picture.source + ": " + result.error);
            outcome.spool = 0;
            if (parentSpool) {
                JsonRecord record;
                RecordFacts facts;
                facts.path = picture.source;
                facts.size = picture.size;
                facts.status = StatusName(result.status);
                facts.error = result.error;
                outcome.offset = static_cast<uint64_t>(ftello(parentSpool.get()));
                int error = record.Write(parentSpool.get(), facts);
                if (std::fflush(parentSpool.get()) != 0 && error == 0) error = errno != 0 ? errno : EIO;
                if (spoolError == 0) spoolError = error;
                outcome.length = static_cast<uint64_t>(ftello(parentSpool.get())) - outcome.offset;
            }
        }
        if (result.output == OutputStatus::failed) {
            ++failedWrites;
            progress.Clear();
            // Out of space, the files still in hand fail alike: one message says it.
            const bool noSpace = IsNoSpace(result.writeError);
            if (!noSpace || !noSpaceSaid) Complain(picture.source + ": " + result.error + (noSpace ? stops : ""));
            noSpaceSaid |= noSpace;
        }
        progress.Done(picture.size);
    };
    const RunEnd end = RunWorkers(
        plan, onResult, [&] { progress.Tick(); }, [&] { return progress.SecondsToNextTick(); });
    progress.Clear();
    if (end == RunEnd::stopped) return Stopped();

    if (options.report) {
        // The descriptions, from the spools, in the pictures' order; a report
        // that cannot be written whole is not written at all.
        int error = spoolError;
        std::optional<NewFile> out =
            error == 0 ? NewFile::Create(reportFolder->fd(), reportName, 0666, &error) : std::nullopt;
        for (size_t i = 0; error == 0 && i < outcomes.size(); ++i) {
            if (StopSignal() != 0) return Stopped();
            const Outcome& outcome = outcomes[i];
            error = CopySpool(plan.spools[outcome.spool], outcome.offset, outcome.length, out->stream());
        }
        if (error == 0 && out->Place(true, &error) != NewFile::Placed::placed && error == 0) error = EIO;
        if (error != 0) {
            if (!reportFailureSaid) Complain("cannot write the report " + *options.report + ": " + strerror(error));
            failedWrites++;
        }
    }

    size_t accepted = 0, refused = 0, reported = 0, noBitmap = 0, timedOut = 0, died = 0, kept = 0;
    for (const Outcome& outcome : outcomes) {
        if (!outcome.done) continue;
        accepted += outcome.status == FileStatus::accepted;
        refused += outcome.status != FileStatus::accepted;
        noBitmap += outcome.status == FileStatus::noBitmap;
        timedOut += outcome.status == FileStatus::timedOut;
        died += outcome.status == FileStatus::workerDied;
        reported += outcome.reported;
        kept += outcome.output == OutputStatus::kept;
    }
    std::string details;
    auto detail = [&](size_t count, const char* what) {
        if (count == 0) return;
        details += (details.empty() ? " (" : ", ") + std::to_string(count) + " " + what;
    };
    detail(noBitmap, "without a bitmap");
    detail(timedOut, "timed out");
    detail(died, "worker died");
    detail(kept, "already there, kept");
    detail(failedWrites, "not written");
    detail(outcomes.size() - done, "not done for want of space");
    if (!details.empty()) details += ")";
    std::fprintf(stderr, "%zu accepted, %zu refused, %zu with reports%s\n", accepted, refused, reported, details.c_str());
    return refused == 0 && failedWrites == 0 && end == RunEnd::finished && walk.errors.empty() ? 0 : 1;
}

}  // namespace kelvo::collection
