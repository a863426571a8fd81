// kelvo-monkey SEED SECONDS: one monkey run (tests/viewer/monkey.h) with that
// seed for at most that long, in a temporary folder. Prints the steps run;
// on a broken rule prints the seed and the step and exits 1. A run that the
// input itself ends (Exit) exits 0 and says so; a crash or a hang ends the
// process with a signal or the automation API's own report. KELVO_MONKEY_SCALE
// in the environment runs it on a headless screen of that UI scale.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/display.h"
#include "support/temp_dir.h"
#include "tests/viewer/monkey.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvo-monkey SEED SECONDS\n");
        return 2;
    }
    const uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    const long seconds = std::strtol(argv[2], nullptr, 10);
    if (const char* scale = std::getenv("KELVO_MONKEY_SCALE"); scale != nullptr) {
        if (!platform::host::SetHeadlessScale(std::atoi(scale))) {
            std::fprintf(stderr, "kelvo-monkey: KELVO_MONKEY_SCALE is 1 to 8\n");
            return 2;
        }
    }
    kelvo::test::MonkeyOutcome outcome;
    {
        kelvo::test::TempDir dir;
        outcome = kelvo::test::RunMonkey({.seed = seed, .duration = std::chrono::seconds(seconds)}, dir.path().string());
    }
    if (!outcome.failure.empty()) {
        std::printf("monkey: seed %llu failed at step %zu: %s\n", static_cast<unsigned long long>(seed), outcome.steps,
                    outcome.failure.c_str());
        return 1;
    }
    std::printf("monkey: seed %llu ran %zu steps, %zu files decoded, %zu reports%s\n",
                static_cast<unsigned long long>(seed), outcome.steps, outcome.decodes, outcome.reports,
                outcome.programExited ? " (the input chose Exit)" : "");
    return 0;
}
