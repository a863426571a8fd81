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
#include "tools/collection/progress.h"
#include "tools/collection/record.h"
#include "tools/collection/walk.h"
#include "tools/collection/workers.h"
#include "tools/output_file.h"

namespace kelvo::collection {
namespace {

constexpr const char* kUsage =
    "usage: kelvo-decode INPUT.gif OUTPUT.ppm\n"
    "       kelvo-decode [OPTIONS] INPUT... --out DIR\n"
    "       kelvo-decode [OPTIONS] INPUT... --report FILE.jsonl\n"
    "       kelvo-decode --info INPUT...\n"
    "INPUT is a file or a folder (every *.gif below it, in any letter case).\n"
    "  --out DIR          write each accepted picture to DIR at its relative path\n"
    "  --format png|ppm   the pictures' format (png)\n"
    "  --force            redo pictures that are there already and whole\n"
    "  --keep-times       give each picture its source's modification time\n"
    "  --report FILE      one JSON object per input: screen, blocks, reports\n"
    "  --info             describe each input as text on standard output\n"
    "  -j N               worker processes (all cores)\n"
    "  --timeout S        give up a file after S seconds (60)\n"
    "  --memory SIZE      memory for the workers' pictures, as 512M or 4G\n"
    "                     (half the available memory)\n"
    "  --quiet            no progress\n";

struct Options {
    std::vector<std::string> inputs;
    std::optional<std::string> outFolder;
    Format format = Format::png;
    bool overwrite = false;
    bool keepTimes = false;
    std::optional<uint64_t> memory;
    std::optional<std::string> report;
    bool info = false;
    bool quiet = false;
    int workers = 0;
    double timeout = 60;
};

int Usage(const std::string& problem) {
    if (!problem.empty()) Complain(problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// The cores this process may run on.
int Cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 && online <= 4096 ? static_cast<int>(online) : 1;
}

bool ParseNumber(const std::string& text, double minimum, double* value) {
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0 || errno != 0 || !(parsed >= minimum) || parsed > 1e9) return false;
    *value = parsed;
    return true;
}

// Options and inputs in any order; "--" ends the options.
std::optional<std::string> Parse(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--out") {
            const auto folder = value();
            if (!folder || folder->empty()) return "--out needs a folder";
            options.outFolder = *folder;
        } else if (arg == "--format") {
            const auto format = value();
            if (format == "png") options.format = Format::png;
            else if (format == "ppm") options.format = Format::ppm;
            else return "--format takes png or ppm";
        } else if (arg == "--force") {
            options.overwrite = true;
        } else if (arg == "--keep-times") {
            options.keepTimes = true;
        } else if (arg == "--memory") {
            const auto size = value();
            options.memory = size ? ParseSize(*size) : std::nullopt;
            if (!options.memory) return "--memory takes a size, as 512M or 4G";
        } else if (arg == "--report") {
            const auto report = value();
            if (!report || report->empty()) return "--report needs a file";
            options.report = *report;
        } else if (arg == "--info") {
            options.info = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--timeout") {
            const auto seconds = value();
            if (!seconds || !ParseNumber(*seconds, 0.001, &options.timeout)) return "--timeout takes a number of seconds";
        } else if (arg.rfind("-j", 0) == 0) {
            std::optional<std::string> count = arg.size() > 2 ? std::optional<std::string>(arg.substr(2)) : value();
            double workers = 0;
            if (!count || !ParseNumber(*count, 1, &workers) || workers != static_cast<int>(workers) || workers > 4096)
                return "-j takes a number of workers, 1 or more";
            options.workers = static_cast<int>(workers);
        } else if (arg == "--help" || arg == "-h") {
            return std::string();
        } else {
            return "unknown option " + arg;
        }
    }
    if (options.inputs.empty()) return "no input given";
    if (options.info && (options.outFolder || options.report)) return "--info describes files; it takes no --out or --report";
    if (!options.info && !options.outFolder && !options.report) return "say where the results go: --out DIR, --report FILE or --info";
    return std::nullopt;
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
    if (const auto problem = Parse(argc, argv, options)) return Usage(*problem);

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
    Progress progress(stdout, !options.quiet, plan.pictures.size(), totalBytes);
    std::vector<Outcome> outcomes(plan.pictures.size());
    size_t failedWrites = 0, done = 0;
    int spoolError = 0;  // the first description that could not be spooled
    bool reportFailureSaid = false;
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
        if (spoolError == 0 && IsNoSpace(result.spoolError)) {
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
            Complain(picture.source + ": " + result.error + (IsNoSpace(result.writeError) ? stops : ""));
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
    std::printf("%zu accepted, %zu refused, %zu with reports%s\n", accepted, refused, reported, details.c_str());
    std::fflush(stdout);
    return refused == 0 && failedWrites == 0 && end == RunEnd::finished && walk.errors.empty() ? 0 : 1;
}

}  // namespace kelvo::collection
