// The main of a test binary whose cases run the program itself: the program
// keeps its module state and its decoder thread for the whole process, so a
// process runs one case. Listing the cases (--gtest_list_tests, which ctest's
// discovery uses) works as usual; asked to run more than one, the binary says
// so on one line and exits with status 2 before any case starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kelvo::test {
namespace {

class OneCaseAProcess : public ::testing::EmptyTestEventListener {
public:
    explicit OneCaseAProcess(std::string binary) : binary_(std::move(binary)) {}

    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override {
        const int repeat = GTEST_FLAG_GET(repeat);
        if (unit.test_to_run_count() <= 1 && repeat == 1) return;
        std::printf("%s: each case runs in a process of its own (the program keeps module state); "
                    "run one case with --gtest_filter=NAME, or run them all with ctest\n",
                    binary_.c_str());
        std::fflush(stdout);
        std::_Exit(2);
    }

private:
    std::string binary_;
};

std::string BinaryName(const char* path) {
    const std::string name = path == nullptr ? "test" : path;
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace
}  // namespace kelvo::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new kelvo::test::OneCaseAProcess(
        kelvo::test::BinaryName(argc > 0 ? argv[0] : nullptr)));
    return RUN_ALL_TESTS();
}
