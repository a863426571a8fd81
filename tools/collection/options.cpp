/*
 * Turns the command line into an Options value, or into an exit status when the run should end
 * there. Most options are bound straight to fields of Options and filled while CLI11 parses; the
 * format, shard and memory texts go through locals and are converted afterwards. CLI11 reports
 * help, version and errors as exceptions, which are mapped to status 0 or 2. Rules that involve
 * several options are checked last, once all values are known, and the first one broken is the one
 * reported.
 */
#include "tools/collection/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "tools/collection/memory_budget.h"
#include "tools/collection/record.h"

namespace kelvo::collection {
namespace {

constexpr const char* kHint = "kelvo-decode --help lists the options";

// Replaces only the usage lines of the help; the option list and the footer still come from
// CLI11's own formatter.
class Help : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return "usage: kelvo-decode INPUT.gif OUTPUT.ppm\n"
               "       kelvo-decode [OPTIONS] INPUT... --out DIR\n"
               "       kelvo-decode [OPTIONS] INPUT... --report FILE.jsonl\n"
               "       kelvo-decode --info INPUT...\n";
    }
};

// "K/N" with 1 <= K <= N.
std::string ReadShard(const std::string& text, Shard& shard) {
    // Returns the empty string on success, otherwise words that the caller puts after "--shard ".
    // `shard` is written only on success.
    unsigned part = 0, parts = 0;
    char end = 0;
    // The final %c catches trailing text: "2/8" converts two items and passes, "2/8x" converts
    // three and "2" only one, so both are refused.
    if (std::sscanf(text.c_str(), "%u/%u%c", &part, &parts, &end) != 2 || part < 1 || part > parts || parts > 1000000)
        return "takes K/N, 1 <= K <= N";
    shard = {part, parts};
    return "";
}

// The option that was given more than once, for the message.
std::string RepeatedOption(const CLI::App& app) {
    // Options that collect a list, such as --include, expect more than one item and are passed
    // over. An empty result tells the caller that the mismatch had another cause.
    for (const CLI::Option* option : app.get_options())
        if (option->get_items_expected_max() == 1 && option->count() > 1) return option->get_name();
    return "";
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    CLI::App app("Decodes GIF87a files with KELVO's own decoder: each accepted picture to PNG or PPM, each file "
                 "described in one JSON line.\nINPUT is a file or a folder (every *.gif below it, in any letter "
                 "case); each folder keeps its own name under --out.",
                 "kelvo-decode");
    app.formatter(std::make_shared<Help>());
    // Sets the width on the formatter installed just above, so the two calls must stay in this
    // order.
    app.get_formatter()->column_width(26);
    app.set_version_flag("--version", "kelvo-decode " KELVO_VERSION);
    app.footer("Exit status: 0 every file accepted and written, 1 some refused or not written, 2 a usage error, "
               "128 + N stopped by signal N.");

    std::string format = "png";
    std::string shard;
    // The table of options, in the order --help lists them.
    app.add_option("INPUT", options.inputs, "files and folders to decode")->type_name("");
    app.add_option("--out", options.outFolder, "write each accepted picture below DIR")->type_name("DIR");
    // The check admits exactly these two spellings, which lets the conversion after parsing treat
    // whatever is not "ppm" as PNG. The empty description keeps the validator's own text out of
    // the help.
    app.add_option("--format", format, "the pictures' format: png or ppm (png)")
        ->type_name("png|ppm")
        ->check(CLI::IsMember({"png", "ppm"}).description(""));
    app.add_flag("--force", options.overwrite, "redo pictures that are there already, whole and up to date");
    app.add_flag("--keep-times", options.keepTimes, "give each picture its source's modification time");
    app.add_option("--report", options.report, "one JSON line per file, in input order; - for standard output")
        ->type_name("FILE");
    app.add_flag("--info", options.info, "describe each input as text on standard output");
    // The range starts at 1, so a 0 in options.workers can only mean that the option was not
    // given.
    app.add_option("-j,--jobs", options.workers, "worker processes (one for each core)")
        ->type_name("N")
        ->check(CLI::Range(1, 4096).description(""));
    app.add_option("--timeout", options.timeout, "give up a file after S seconds (60)")
        ->type_name("S")
        ->check(CLI::Range(0.001, 1e9).description(""));
    // Kept as text because the suffixes need ParseSize; the optional tells an option left out from
    // one given.
    std::optional<std::string> memory;
    app.add_option("--memory", memory, "memory the workers' pictures may take together, as 512M or 4G "
                                       "(half the available memory)")
        ->type_name("SIZE");
    app.add_flag("--quiet", options.quiet, "no progress on standard error");
    app.add_option("--files-from", options.filesFrom, "also the inputs named in FILE, one a line, each placed at its "
                                                      "path as listed; - for standard input")
        ->type_name("FILE");
    app.add_flag("-0,--null", options.nullSeparated, "names in --files-from end with a NUL byte, not a newline");
    // Each --include takes a single value. Without allow_extra_args(false) a list option would
    // also swallow the words after it, so in "--include GLOB photos" the folder photos would be
    // lost as an INPUT.
    app.add_option("--include", options.selection.include, "only files whose path below its folder matches GLOB (repeatable)")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    app.add_option("--exclude", options.selection.exclude, "no file whose path below its folder matches GLOB (repeatable)")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    app.add_flag("--dry-run", options.dryRun, "list each file and where its picture would go; write nothing");
    app.add_option("--shard", shard, "only the K-th of N parts of the files, by their path below the folder")
        ->type_name("K/N");

    try {
        // Fills the bound variables and throws for help and version too. Those exceptions and
        // ArgumentMismatch all derive from ParseError, so the handler for ParseError has to come
        // last.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return 0;
    } catch (const CLI::ArgumentMismatch& error) {
        // A repeated option gets a plainer message than CLI11's: "--out a --out b" yields "--out
        // is given more than once; it takes one value" and the hint. Other mismatches keep the
        // library's text.
        const std::string repeated = RepeatedOption(app);
        Complain((repeated.empty() ? std::string(error.what()) : repeated + " is given more than once; it takes one value") +
                 " (" + kHint + ")");
        return 2;
    } catch (const CLI::ParseError& error) {
        Complain(std::string(error.what()) + " (" + kHint + ")");
        return 2;
    }

    options.format = format == "ppm" ? Format::ppm : Format::png;
    // Returns the status along with printing, so that each check below can report and leave in one
    // statement.
    auto usage = [](const std::string& problem) {
        Complain(problem + " (" + kHint + ")");
        return 2;
    };
    if (memory) {
        // When --memory is absent options.memory stays empty, which stands for the default budget.
        options.memory = ParseSize(*memory);
        if (!options.memory) return usage("--memory: " + *memory + " is not a size (as 512M, 4G or a number of bytes)");
    }
    if (!shard.empty()) {
        if (const std::string problem = ReadShard(shard, options.selection.shard); !problem.empty())
            return usage("--shard " + problem);
    }
    if (options.outFolder && options.outFolder->empty()) return usage("--out needs a folder");
    if (options.report && options.report->empty()) return usage("--report needs a file");
    // A list from --files-from counts as input, so INPUT may then be left out.
    if (options.inputs.empty() && !options.filesFrom) return usage("no input given");
    if (options.info && (options.outFolder || options.report))
        return usage("--info describes files; it takes no --out or --report");
    // --dry-run is enough by itself, as it writes no results that would need a place. The clash of
    // --info with --out or --report has been ruled out just before.
    if (!options.info && !options.outFolder && !options.report && !options.dryRun)
        return usage("say where the results go: --out DIR, --report FILE or --info");
    return std::nullopt;
}

}  // namespace kelvo::collection
