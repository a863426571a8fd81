// The benchmark programs' command lines, through CLI11 as kelvo-decode's:
// --help on standard output with status 0, an unknown option or a wrong value
// one line on standard error with a hint, status 2. CLI11 is compiled once,
// in bench_options.cpp, rather than in every program.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kelvo::bench {

// A program's options, each bound to the variable it sets. A name without
// dashes is a positional argument. A `type` of "" keeps CLI11's own word for
// the value in the help.
class Options {
public:
    Options(const std::string& description, const std::string& program);
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // A whole number from `least` to `most`.
    void Number(const std::string& name, int& value, const std::string& help, int least, int most,
                const std::string& type = "N");
    void Text(const std::string& name, std::string& value, const std::string& help, const std::string& type);
    void Text(const std::string& name, std::filesystem::path& value, const std::string& help,
              const std::string& type);
    // One of `choices`, which the help shows as its type ("a|b|c").
    void OneOf(const std::string& name, std::string& value, const std::string& help,
               const std::vector<std::string>& choices);
    void Required(const std::string& name);

    // nullopt when the program goes on; else its exit status.
    std::optional<int> Parse(int argc, char** argv);

private:
    std::unique_ptr<CLI::App> app_;
};

}  // namespace kelvo::bench
