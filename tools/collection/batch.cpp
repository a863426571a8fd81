#include "tools/collection/batch.h"

#include <stdio_ext.h>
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
#include <unordered_set>
#include <vector>

#include "tools/collection/description.h"
#include "tools/collection/memory_budget.h"
#include "tools/collection/options.h"
#include "tools/collection/progress.h"
#include "tools/collection/record.h"
#include "tools/collection/selection.h"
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
    // The affinity mask can be smaller than the machine, for instance under taskset, so it is
    // asked before the count of online processors.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 && online <= 4096 ? static_cast<int>(online) : 1;
}

int Info(const Walk& walk) {
    bool allAccepted = walk.errors.empty();
    for (const Picture& picture : walk.pictures) {
        if (!picture.Decoded()) {
            std::printf("%s: not decoded, %s: %s\n", EscapeLine(picture.source).c_str(), picture.verdict.c_str(),
                        EscapeLine(picture.why).c_str());
            allAccepted &= picture.verdict != "unreadable";
            continue;
        }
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

// "a/P.png" with the suffix ~N before its extension: "a/P~2.png".
std::string Suffixed(const std::string& name, size_t n) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    const size_t at = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
    return name.substr(0, at) + "~" + std::to_string(n) + name.substr(at);
}

// The picture's path below the output folder of each file: its place with
// the extension of the format, and where two would share one, a suffix.
void ChooseOutputNames(std::vector<Picture>& pictures, Format format) {
    // First every picture that is first to its name takes it; then each
    // other one, in order, takes the first free suffix from ~2 on.
    std::unordered_set<std::string> taken;
    std::vector<size_t> others;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i].Decoded()) continue;  // an entry not decoded has no picture
        pictures[i].output = OutputName(Place(pictures[i]), format);
        if (!taken.insert(pictures[i].output).second) others.push_back(i);
    }
    for (const size_t i : others) {
        for (size_t n = 2;; ++n) {
            std::string name = Suffixed(pictures[i].output, n);
            if (taken.insert(name).second) {
                pictures[i].output = std::move(name);
                break;
            }
        }
    }
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// What a run would do: each file and where its picture would go, on
// standard output; nothing is made, removed or written.
int DryRun(const Walk& walk, const Options& options) {
    size_t decoded = 0;
    for (const Picture& picture : walk.pictures) {
        if (!picture.Decoded()) continue;
        ++decoded;
        std::string line = EscapeLine(picture.source);
        if (options.outFolder) line += "\t" + EscapeLine(JoinPath(*options.outFolder, picture.output));
        std::puts(line.c_str());
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%zu files would be decoded%s%s; nothing was written\n", decoded,
                 options.outFolder ? ", their pictures below " : "",
                 options.outFolder ? EscapeLine(*options.outFolder).c_str() : "");
    return walk.errors.empty() ? 0 : 1;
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
    bool done = false;
    FileStatus status = FileStatus::refused;
    OutputStatus output = OutputStatus::none;
    bool reported = false;
    uint32_t spool = 0;  // 0: the description is in the parent's own spool
    uint64_t offset = 0;
    uint64_t length = 0;
    int spoolError = 0;  // the errno of a description that could not be spooled whole
};

// Says what earlier runs that were killed left in the folder and is now removed.
void RemoveDebrisOfEarlierRuns(int folder, const std::string& folderPath, const std::string& report) {
    for (const std::string& name : RemoveDebris(folder, report))
        Complain("removed " + (folderPath.empty() ? name : folderPath + "/" + name) +
                 ", left by an earlier run that was stopped");
}

// Exit status of a batch that a signal stopped: 128 + its number, as a shell gives it.
int Stopped(bool withReport = false) {
    const int signal = StopSignal();
    Complain(std::string("interrupted (") + strsignal(signal) + "); the pictures written so far are complete" +
             (withReport ? ", and the report holds every file finished" : ""));
    return 128 + signal;
}

}  // namespace

int RunBatch(int argc, char** argv) {
    Options options;
    if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;

    std::vector<Input> inputs;
    for (const std::string& input : options.inputs) inputs.push_back({input, false});
    if (options.filesFrom) {
        const bool standardInput = *options.filesFrom == "-";
        std::unique_ptr<std::FILE, decltype(&std::fclose)> list(
            standardInput ? nullptr : std::fopen(options.filesFrom->c_str(), "rb"), &std::fclose);
        std::FILE* in = standardInput ? stdin : list.get();
        if (in == nullptr) {
            Complain("cannot read the list " + *options.filesFrom + ": " + strerror(errno));
            return 2;
        }
        for (std::string& name : ReadNames(in, options.nullSeparated)) inputs.push_back({std::move(name), true});
        if (std::ferror(in)) {
            Complain("cannot read the list " + *options.filesFrom + ": " + strerror(errno));
            return 2;
        }
    }

    if (!options.info) CatchStopSignals();
    Walk walk = FindPictures(inputs);
    for (const std::string& error : walk.errors) Complain(error);
    // The names are chosen over the whole walk, before the selection, so that
    // each shard and each selection gives a picture the same name.
    ChooseOutputNames(walk.pictures, options.format);
    // The patterns choose among the names; of those chosen, one file is one
    // picture, and only then is it given to a shard, by that one name.
    Selection patterns = options.selection;
    patterns.shard = {};
    std::erase_if(walk.pictures, [&](const Picture& picture) { return !Selected(patterns, picture.relative); });
    KeepEachFileOnce(walk.pictures);
    std::erase_if(walk.pictures,
                  [&](const Picture& picture) { return !Selected(options.selection, picture.relative); });
    if (options.info) return Info(walk);
    if (options.dryRun) return DryRun(walk, options);
    if (StopSignal() != 0) return Stopped();

    Plan plan;
    plan.pictures = std::move(walk.pictures);
    plan.outFolder = options.outFolder;
    plan.format = options.format;
    plan.overwrite = options.overwrite;
    plan.keepTimes = options.keepTimes;
    plan.workers = options.workers > 0 ? options.workers : Cores();
    plan.timeout = std::chrono::duration<double>(options.timeout);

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
        for (const Picture& picture : plan.pictures)
            if (picture.Decoded()) folders.insert(SplitPath(picture.output).first);
        OutputTree tree(plan.outFolderFd, *plan.outFolder);
        for (const std::string& folder : folders) {
            std::string ignored;
            if (const std::optional<int> fd = tree.Open(folder, false, &ignored))
                RemoveDebrisOfEarlierRuns(*fd, tree.Path(folder), "");
        }
    }

    // The report is made unnamed beside its place from the spools, unnamed
    // files too, and named when whole. Only a regular file is replaced.
    // The report is written as the files finish, in input order, to standard
    // output or to a new file that takes the report's name before the first
    // file is decoded (only a regular file is replaced). Its spools are
    // unnamed files beside it ($TMPDIR or /tmp for standard output).
    const bool reportToStandardOutput = options.report == "-";
    std::optional<Folder> reportFolder;
    std::string reportName;
    std::vector<Fd> spools;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> parentSpool(nullptr, &std::fclose);
    std::optional<NewFile> newReport;  // until it has its name
    std::unique_ptr<std::FILE, decltype(&std::fclose)> reportFile(nullptr, &std::fclose);
    std::FILE* reportOut = nullptr;
    if (options.report) {
        const std::string& report = *options.report;
        std::string folderPath;
        int error = 0;
        if (reportToStandardOutput) {
            const char* tmp = std::getenv("TMPDIR");
            folderPath = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
        } else {
            std::tie(folderPath, reportName) = SplitPath(report);
            if (reportName.empty()) return Usage("--report " + report + " names a folder; it takes a file");
        }
        reportFolder = Folder::Open(folderPath, &error);
        if (!reportFolder) {
            Complain("cannot write the report " + report + ": " + strerror(error));
            return 2;
        }
        if (!reportToStandardOutput) {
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
        }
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
        if (reportToStandardOutput) {
            reportOut = stdout;
        } else {
            if (std::optional<NewFile> made = NewFile::Create(reportFolder->fd(), reportName, 0666, &error))
                newReport.emplace(std::move(*made));
            // A stream of its own stays open on the file once it has its name.
            if (newReport) reportFile.reset(fdopen(dup(fileno(newReport->stream())), "wb"));
            if (!newReport || reportFile == nullptr) {
                Complain("cannot write the report " + report + ": " + strerror(newReport ? errno : error));
                return 2;
            }
            reportOut = reportFile.get();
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
    size_t failedWrites = 0;
    // The first write that finds no space ends the run, with one message.
    bool noSpaceSaid = false;
    auto noSpace = [&](int error) {
        if (!IsNoSpace(error)) return std::string();
        HandOutNoMore();
        if (noSpaceSaid) return std::string();
        noSpaceSaid = true;
        return std::string("; the run stops here, the pictures written so far are complete");
    };

    // Each record is written once it and every one before it are finished;
    // one that cannot be written whole is cut off again, and none follows it.
    // The report file takes its name with its first record (or at the end of
    // a run of none): until then an older report stays as it was.
    size_t nextRecord = 0;
    int reportError = 0;
    auto reportFailed = [&](int error) {
        reportError = error;
        progress.Clear();
        Complain("cannot write the report " + *options.report + ": " + strerror(error) + noSpace(error));
        ++failedWrites;
    };
    auto nameReport = [&] {
        if (!newReport || reportError != 0) return;
        int error = 0;
        if (newReport->Place(true, &error) != NewFile::Placed::placed) reportFailed(error != 0 ? error : EIO);
        newReport.reset();
    };
    auto writeRecord = [&](size_t index) {
        const Outcome& outcome = outcomes[index];
        if (reportOut == nullptr || reportError != 0) return;
        const off_t before = reportFile ? ftello(reportOut) : 0;
        int error = outcome.spoolError;
        if (error == 0) error = CopySpool(plan.spools[outcome.spool], outcome.offset, outcome.length, reportOut);
        if (error == 0 && std::fflush(reportOut) != 0) error = errno != 0 ? errno : EIO;
        if (error == 0) {
            nameReport();
            return;
        }
        __fpurge(reportOut);
        if (reportFile && before >= 0) (void)!ftruncate(fileno(reportOut), before);
        reportFailed(error);
    };
    // Stopping, the files finished after one still unfinished are written too, in their order.
    auto writeFinished = [&](bool stopping) {
        while (nextRecord < outcomes.size() && outcomes[nextRecord].done) writeRecord(nextRecord++);
        for (size_t i = nextRecord; stopping && i < outcomes.size(); ++i)
            if (outcomes[i].done) writeRecord(i);
    };

    auto onResult = [&](const FileResult& result) {
        Outcome& outcome = outcomes[result.index];
        const Picture& picture = plan.pictures[result.index];
        outcome.done = true;
        outcome.status = result.status;
        outcome.output = result.output;
        outcome.reported = result.reports > 0;
        outcome.spool = result.spool;
        outcome.offset = result.spoolOffset;
        outcome.length = result.spoolLength;
        outcome.spoolError = result.spoolError;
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
                facts.otherNames = picture.otherNames;
                outcome.offset = static_cast<uint64_t>(ftello(parentSpool.get()));
                int error = record.Write(parentSpool.get(), facts);
                if (std::fflush(parentSpool.get()) != 0 && error == 0) error = errno != 0 ? errno : EIO;
                outcome.spoolError = error;
                outcome.length = static_cast<uint64_t>(ftello(parentSpool.get())) - outcome.offset;
            }
        }
        if (result.output == OutputStatus::failed) {
            ++failedWrites;
            progress.Clear();
            // Out of space, the files still in hand fail alike: one message says it.
            const bool said = noSpaceSaid;
            const std::string stops = noSpace(result.writeError);
            if (!IsNoSpace(result.writeError) || !said) Complain(picture.source + ": " + result.error + stops);
        }
        writeFinished(false);
        progress.Done(picture.size, result.bytesRead);
    };
    const RunEnd end = RunWorkers(
        plan, onResult, [&] { progress.Tick(); }, [&] { return progress.SecondsToNextTick(); });
    progress.Clear();
    if (end == RunEnd::stopped) {
        writeFinished(true);
        return Stopped(options.report.has_value());
    }
    if (reportOut != nullptr && reportError == 0) {
        writeFinished(true);
        nameReport();
    }

    size_t accepted = 0, refused = 0, reported = 0, noBitmap = 0, timedOut = 0, died = 0, kept = 0, done = 0,
           skipped = 0, unreadable = 0;
    for (const Outcome& outcome : outcomes) {
        if (!outcome.done) continue;
        ++done;
        skipped += outcome.status == FileStatus::skipped;
        unreadable += outcome.status == FileStatus::unreadable;
        if (outcome.status == FileStatus::skipped || outcome.status == FileStatus::unreadable) continue;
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
    detail(skipped, "skipped");
    detail(unreadable, "unreadable");
    if (!details.empty()) details += ")";
    std::fprintf(stderr, "%zu accepted, %zu refused, %zu with reports%s\n", accepted, refused, reported, details.c_str());
    return refused == 0 && failedWrites == 0 && unreadable == 0 && end == RunEnd::finished && walk.errors.empty() ? 0 : 1;
}

}  // namespace kelvo::collection
