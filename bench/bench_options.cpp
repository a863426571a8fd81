/*
 * Binds command-line options to the caller's variables and turns the outcome of parsing into
 * either a go-ahead or an exit status. The declaring calls pass CLI11 references, which Parse
 * fills, so the variables must outlive it. Required finds its option by name, so that option has
 * to be declared before it, and all declarations come before Parse.
 */
#include "bench/bench_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace kelvo::bench {

Options::Options(const std::string& description, const std::string& program)
    : app_(std::make_unique<CLI::App>(description, program)) {}

// Defined here, where CLI::App is complete, as the unique_ptr's deleter needs; the header only
// declares the class.
Options::~Options() = default;

void Options::Number(const std::string& name, int& value, const std::string& help, int least, int most,
                     const std::string& type) {
    CLI::Option* option = app_->add_option(name, value, help);
    if (!type.empty()) option->type_name(type);
    // The empty description keeps the range check's own text out of the help.
    option->check(CLI::Range(least, most).description(""));
}

void Options::Text(const std::string& name, std::string& value, const std::string& help, const std::string& type) {
    CLI::Option* option = app_->add_option(name, value, help);
    if (!type.empty()) option->type_name(type);
}

void Options::Text(const std::string& name, std::filesystem::path& value, const std::string& help,
                   const std::string& type) {
    CLI::Option* option = app_->add_option(name, value, help);
    if (!type.empty()) option->type_name(type);
}

void Options::OneOf(const std::string& name, std::string& value, const std::string& help,
                    const std::vector<std::string>& choices) {
    std::string type;
    for (const std::string& choice : choices) type += (type.empty() ? "" : "|") + choice;
    app_->add_option(name, value, help)->type_name(type)->check(CLI::IsMember(choices).description(""));
}

void Options::Required(const std::string& name) { app_->get_option(name)->required(); }

std::optional<int> Options::Parse(int argc, char** argv) {
    try {
        app_->parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        // CLI11 reports a request for help as an exception too, with exit code 0, which sets it
        // apart from real errors.
        if (error.get_exit_code() == 0) {
            std::fputs(app_->help().c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", app_->get_name().c_str(), error.what(),
                     app_->get_name().c_str());
        return 2;
    }
}

}  // namespace kelvo::bench
