#include "tools/collection/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "tools/collection/memory_budget.h"
#include "tools/collection/record.h"

namespace kelvo::collection {
namespace {

constexpr const char* kHint = "kelvo-decode --help lists the options";

class Help : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return "usage: kelvo-decode INPUT.gif OUTPUT.ppm\n"
               "       kelvo-decode [OPTIONS] INPUT... --out DIR\n"
               "       kelvo-decode [OPTIONS] INPUT... --report FILE.jsonl\n"
               "       kelvo-decode --info INPUT...\n";
    }
};

// The option that was given more than once, for the message.
std::string RepeatedOption(const CLI::App& app) {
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
    app.get_formatter()->column_width(26);
    app.set_version_flag("--version", "kelvo-decode " KELVO_VERSION);
    app.footer("Exit status: 0 every file accepted and written, 1 some refused or not written, 2 a usage error, "
               "128 + N stopped by signal N.");

    std::string format = "png";
    // The table of options, in the order --help lists them.
    app.add_option("INPUT", options.inputs, "files and folders to decode")->type_name("");
    app.add_option("--out", options.outFolder, "write each accepted picture below DIR")->type_name("DIR");
    app.add_option("--format", format, "the pictures' format: png or ppm (png)")
        ->type_name("png|ppm")
        ->check(CLI::IsMember({"png", "ppm"}).description(""));
    app.add_flag("--force", options.overwrite, "redo pictures that are there already, whole and up to date");
    app.add_flag("--keep-times", options.keepTimes, "give each picture its source's modification time");
    app.add_option("--report", options.report, "one JSON line per file, in input order")
        ->type_name("FILE");
    app.add_flag("--info", options.info, "describe each input as text on standard output");
    app.add_option("-j,--jobs", options.workers, "worker processes (one for each core)")
        ->type_name("N")
        ->check(CLI::Range(1, 4096).description(""));
    app.add_option("--timeout", options.timeout, "give up a file after S seconds (60)")
        ->type_name("S")
        ->check(CLI::Range(0.001, 1e9).description(""));
    std::optional<std::string> memory;
    app.add_option("--memory", memory, "memory the workers' pictures may take together, as 512M or 4G "
                                       "(half the available memory)")
        ->type_name("SIZE");
    app.add_flag("--quiet", options.quiet, "no progress on standard error");

    try {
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
        const std::string repeated = RepeatedOption(app);
        Complain((repeated.empty() ? std::string(error.what()) : repeated + " is given more than once; it takes one value") +
                 " (" + kHint + ")");
        return 2;
    } catch (const CLI::ParseError& error) {
        Complain(std::string(error.what()) + " (" + kHint + ")");
        return 2;
    }

    options.format = format == "ppm" ? Format::ppm : Format::png;
    auto usage = [](const std::string& problem) {
        Complain(problem + " (" + kHint + ")");
        return 2;
    };
    if (memory) {
        options.memory = ParseSize(*memory);
        if (!options.memory) return usage("--memory: " + *memory + " is not a size (as 512M, 4G or a number of bytes)");
    }
    if (options.outFolder && options.outFolder->empty()) return usage("--out needs a folder");
    if (options.report && options.report->empty()) return usage("--report needs a file");
    if (options.inputs.empty()) return usage("no input given");
    if (options.info && (options.outFolder || options.report))
        return usage("--info describes files; it takes no --out or --report");
    if (!options.info && !options.outFolder && !options.report)
        return usage("say where the results go: --out DIR, --report FILE or --info");
    return std::nullopt;
}

}  // namespace kelvo::collection
