/*
 * Turns a command line into one decoding run over many GIF files and returns its exit status.
 * Parse fills the options, FindPictures expands the inputs, and then either Info describes each
 * file in this process or RunBatch builds a Plan and hands it to RunWorkers. Results come back
 * through a callback that files them by input index, so they may arrive in any order. Report
 * records stay in spool files, with just worker, offset and length kept in memory, until
 * ReportAssembler copies them out in input order. The output folder and the spool folder are made
 * before the workers start, and the spool is removed after the report is assembled or the run is
 * interrupted.
 */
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
#include <string>
#include <vector>

#include "tools/collection/description.h"
#include "tools/collection/progress.h"
#include "tools/collection/record.h"
#include "tools/collection/walk.h"
#include "tools/collection/workers.h"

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
    "  --force            overwrite pictures that are there already\n"
    "  --report FILE      one JSON object per input: screen, blocks, reports\n"
    "  --info             describe each input as text on standard output\n"
    "  -j N               worker processes (all cores)\n"
    "  --timeout S        give up a file after S seconds (60)\n"
    "  --quiet            no progress\n";

struct Options {
    std::vector<std::string> inputs;
    std::optional<std::string> outFolder;
    Format format = Format::png;
    bool overwrite = false;
    std::optional<std::string> report;
    bool info = false;
    bool quiet = false;
    // Zero means that no -j was given; RunBatch then takes the number from Cores.
    int workers = 0;
    double timeout = 60;
};

// An empty problem, which is what --help yields, prints the usage text alone. The status is 2 in
// either case.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "kelvo-decode: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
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

// Stores the number just when the whole text is accepted, so a rejected option leaves the caller's
// default untouched.
bool ParseNumber(const std::string& text, double minimum, double* value) {
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // The negated comparison also turns away NaN, for which every ordering test is false, and the
    // upper limit turns away infinity. Trailing characters fail too: "60s" stops at the s, where
    // end does not point at the terminator.
    if (text.empty() || *end != 0 || errno != 0 || !(parsed >= minimum) || parsed > 1e9) return false;
    *value = parsed;
    return true;
}

// Options and inputs in any order; "--" ends the options.
std::optional<std::string> Parse(int argc, char** argv, Options& options) {
    // The result is nullopt when the options can be used, otherwise the text for Usage.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like, even one that begins with a dash, and
        // moves the loop index past it so that it is not read again as an option or input.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        // A lone "-" and an empty argument count as inputs, and after "--" so does everything
        // else.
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
            // A missing value is an empty optional, which equals neither literal, so it falls
            // through to the error below.
            if (format == "png") options.format = Format::png;
            else if (format == "ppm") options.format = Format::ppm;
            else return "--format takes png or ppm";
        } else if (arg == "--force") {
            options.overwrite = true;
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
            // Both spellings work: "-j8" carries its count from the third character on, while "-j
            // 8" takes the next argument.
            std::optional<std::string> count = arg.size() > 2 ? std::optional<std::string>(arg.substr(2)) : value();
            double workers = 0;
            // ParseNumber has already capped the value at 1e9, so the cast to int cannot overflow.
            // It drops any fraction, which makes 2.5 differ from its cast 2 and be refused.
            if (!count || !ParseNumber(*count, 1, &workers) || workers != static_cast<int>(workers) || workers > 4096)
                return "-j takes a number of workers, 1 or more";
            options.workers = static_cast<int>(workers);
        } else if (arg == "--help" || arg == "-h") {
            // The empty string is still a value, so RunBatch stops and Usage prints no problem
            // line.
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

// Decodes the files one after another in this process, without the worker count or the timeout.
// Returns 1 if any file was not accepted or the walk had an error, but goes through all of them
// first.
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

// The descriptions, from the workers' spool files, in the pictures' order.
class ReportAssembler {
public:
    // Appends one record to out. Fails if the spool cannot be opened, ends before length bytes
    // were read, or out takes fewer bytes than it was given.
    bool Copy(const std::string& spoolFolder, pid_t worker, uint64_t offset, uint64_t length, std::FILE* out) {
        // The first use of a worker creates a null entry, and the opened file then stays there for
        // later records. A failed open leaves the null, which the destructor passes over.
        std::FILE*& in = open_[worker];
        if (in == nullptr) in = std::fopen(SpoolName(spoolFolder, worker).c_str(), "rb");
        if (in == nullptr || fseeko(in, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        char buffer[1 << 16];
        while (length > 0) {
            // A record longer than the buffer goes in pieces: 100000 bytes are copied as 65536 and
            // then 34464.
            const size_t n = std::fread(buffer, 1, std::min<uint64_t>(length, sizeof buffer), in);
            if (n == 0 || std::fwrite(buffer, 1, n, out) != n) return false;
            length -= n;
        }
        return true;
    }
    ~ReportAssembler() {
        for (auto& [worker, file] : open_)
            if (file != nullptr) std::fclose(file);
    }

private:
    std::map<pid_t, std::FILE*> open_;
};

// What the parent keeps of each file: a few bytes, however many files there are.
struct Outcome {
    // An input for which no result arrives would count as refused, never as accepted.
    FileStatus status = FileStatus::refused;
    OutputStatus output = OutputStatus::none;
    bool reported = false;
    pid_t worker = 0;  // 0: the description is in the parent's own spool
    uint64_t offset = 0;
    uint64_t length = 0;
};

}  // namespace

int RunBatch(int argc, char** argv) {
    Options options;
    if (const auto problem = Parse(argc, argv, options)) return Usage(*problem);

    Walk walk = FindPictures(options.inputs);
    // Walk errors do not stop the run, but they make the final status 1.
    for (const std::string& error : walk.errors) std::fprintf(stderr, "kelvo-decode: %s\n", error.c_str());
    if (options.info) return Info(walk);

    Plan plan;
    // Only the pictures are moved out; walk.errors is read again for the exit status.
    plan.pictures = std::move(walk.pictures);
    plan.outFolder = options.outFolder;
    plan.format = options.format;
    plan.overwrite = options.overwrite;
    plan.workers = options.workers > 0 ? options.workers : Cores();
    plan.timeout = std::chrono::duration<double>(options.timeout);

    if (plan.outFolder) {
        // Two inputs that would become one picture (CAT.GIF and cat.gif, or
        // the same name under two folders) are a mistake in the command.
        std::map<std::string, const Picture*> names;
        for (const Picture& picture : plan.pictures) {
            // emplace leaves an existing entry alone, so on a clash the iterator still gives the
            // first picture for the message. The pointers stay valid because plan.pictures no
            // longer changes. The check comes before the folder is made, so a refused command
            // creates nothing.
            auto [at, fresh] = names.emplace(OutputName(picture.relative, plan.format), &picture);
            if (!fresh)
                return Usage(at->second->source + " and " + picture.source + " would both be written to " +
                             *plan.outFolder + "/" + at->first);
        }
        std::error_code code;
        std::filesystem::create_directories(*plan.outFolder, code);
        if (code || !std::filesystem::is_directory(*plan.outFolder)) {
            std::fprintf(stderr, "kelvo-decode: cannot make the output folder %s: %s\n", plan.outFolder->c_str(),
                         code ? code.message().c_str() : "not a folder");
            return 2;
        }
    }

    // The report is assembled under a temporary name from the workers' spool files.
    std::string reportTemporary;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> parentSpool(nullptr, &std::fclose);
    if (options.report) {
        // The temporary name lies in the report's own folder, so the later rename stays within one
        // directory. With process 42, out/r.jsonl becomes out/.r.jsonl.42.tmp.
        reportTemporary = TemporaryName(*options.report, static_cast<long>(getpid()));
        // mkdtemp replaces the six X characters in place, so the string holds the real folder name
        // afterwards.
        std::string spool = reportTemporary + ".spool-XXXXXX";
        if (mkdtemp(spool.data()) == nullptr) {
            std::fprintf(stderr, "kelvo-decode: cannot write the report %s: %s\n", options.report->c_str(), strerror(errno));
            return 2;
        }
        plan.spoolFolder = spool;
        // Worker number 0 stands for the parent, as no child process can have that id.
        parentSpool.reset(std::fopen(SpoolName(spool, 0).c_str(), "w+b"));
    }
    auto removeSpool = [&] {
        if (plan.spoolFolder) {
            std::error_code ignored;
            std::filesystem::remove_all(*plan.spoolFolder, ignored);
        }
    };

    uint64_t totalBytes = 0;
    for (const Picture& picture : plan.pictures) totalBytes += picture.size;
    Progress progress(stdout, !options.quiet, plan.pictures.size(), totalBytes);
    // Sized once before the workers start, because the callback indexes it directly.
    std::vector<Outcome> outcomes(plan.pictures.size());
    size_t failedWrites = 0;

    auto onResult = [&](const FileResult& result) {
        Outcome& outcome = outcomes[result.index];
        const Picture& picture = plan.pictures[result.index];
        outcome.status = result.status;
        outcome.output = result.output;
        outcome.reported = result.reports > 0;
        outcome.worker = result.worker;
        outcome.offset = result.spoolOffset;
        outcome.length = result.spoolLength;
        // For these two outcomes the parent writes the report record itself and points the outcome
        // at its own spool.
        if (result.status == FileStatus::timedOut || result.status == FileStatus::workerDied) {
            progress.Clear();
            std::fprintf(stderr, "kelvo-decode: %s: %s\n", picture.source.c_str(), result.error);
            outcome.worker = 0;
            if (parentSpool) {
                JsonRecord record;
                RecordFacts facts;
                facts.path = picture.source;
                facts.size = picture.size;
                facts.status = StatusName(result.status);
                facts.error = result.error;
                // The record's place is measured around the write: a start at 400 and an end at
                // 580 give offset 400 and length 180.
                outcome.offset = static_cast<uint64_t>(ftello(parentSpool.get()));
                record.Write(parentSpool.get(), facts);
                // ReportAssembler opens this spool again by name through another stream, which
                // would not see bytes still held in this one's buffer.
                std::fflush(parentSpool.get());
                outcome.length = static_cast<uint64_t>(ftello(parentSpool.get())) - outcome.offset;
            }
        }
        // The decoding status stays as it is, so a picture can count both as accepted and as not
        // written.
        if (result.output == OutputStatus::failed) {
            ++failedWrites;
            progress.Clear();
            std::fprintf(stderr, "kelvo-decode: %s: %s\n", picture.source.c_str(), result.error);
        }
        progress.Done(picture.size);
    };
    const bool finished = RunWorkers(
        plan, onResult, [&] { progress.Tick(); }, [&] { return progress.SecondsToNextTick(); });
    progress.Clear();
    // No report is assembled after an interruption, and its temporary file has not been created
    // yet, so the spool is all there is to remove. 130 is the shell's customary status for an
    // interrupt, 128 plus signal 2.
    if (!finished) {
        removeSpool();
        std::fprintf(stderr, "kelvo-decode: interrupted; the pictures written so far are complete\n");
        return 130;
    }

    if (options.report) {
        std::FILE* out = std::fopen(reportTemporary.c_str(), "wb");
        bool ok = out != nullptr;
        {
            ReportAssembler assembler;
            // Walking the outcomes by index gives the report the order of the inputs; the first
            // failed copy ends the loop.
            for (size_t i = 0; ok && i < outcomes.size(); ++i) {
                const Outcome& outcome = outcomes[i];
                ok = assembler.Copy(*plan.spoolFolder, outcome.worker, outcome.offset, outcome.length, out);
            }
        }
        // Closing writes out what is still buffered, so a full disk may show up only here. It has
        // to come before the rename, which would otherwise put an incomplete report in place.
        if (out != nullptr && std::fclose(out) != 0) ok = false;
        if (ok && std::rename(reportTemporary.c_str(), options.report->c_str()) != 0) ok = false;
        if (!ok) {
            std::fprintf(stderr, "kelvo-decode: cannot write the report %s: %s\n", options.report->c_str(), strerror(errno));
            unlink(reportTemporary.c_str());
            // A failed report joins the failed pictures in the "not written" count and makes the
            // status 1.
            failedWrites++;
        }
        removeSpool();
    }

    size_t accepted = 0, refused = 0, reported = 0, noBitmap = 0, timedOut = 0, died = 0, kept = 0;
    for (const Outcome& outcome : outcomes) {
        accepted += outcome.status == FileStatus::accepted;
        // Everything not accepted is refused, and the counts for no bitmap, timed out and died are
        // parts of that number. Seven accepted, two refused and one timed out print as "7
        // accepted, 3 refused", with "1 timed out" in the brackets.
        refused += outcome.status != FileStatus::accepted;
        noBitmap += outcome.status == FileStatus::noBitmap;
        timedOut += outcome.status == FileStatus::timedOut;
        died += outcome.status == FileStatus::workerDied;
        reported += outcome.reported;
        kept += outcome.output == OutputStatus::kept;
    }
    std::string details;
    // Zero counts are left out; the first one shown opens the bracket and later ones follow a
    // comma, so with none there is no bracket at all.
    auto detail = [&](size_t count, const char* what) {
        if (count == 0) return;
        details += (details.empty() ? " (" : ", ") + std::to_string(count) + " " + what;
    };
    detail(noBitmap, "without a bitmap");
    detail(timedOut, "timed out");
    detail(died, "worker died");
    detail(kept, "already there, kept");
    detail(failedWrites, "not written");
    if (!details.empty()) details += ")";
    std::printf("%zu accepted, %zu refused, %zu with reports%s\n", accepted, refused, reported, details.c_str());
    std::fflush(stdout);
    // Pictures kept because they were already there do not affect the status.
    return refused == 0 && failedWrites == 0 && walk.errors.empty() ? 0 : 1;
}

}  // namespace kelvo::collection
