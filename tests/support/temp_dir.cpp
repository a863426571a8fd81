// mkdtemp under the system's temporary folder, so parallel test processes
// never share a folder.
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"

namespace kelvo::test {

std::string WithBackslashes(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string PathUnderC(const std::filesystem::path& hostPath) { return "C:" + WithBackslashes(hostPath.string()); }

TempDir::TempDir() {
    // mkdtemp needs the six X at the end and overwrites them in place, hence the writable copy.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // The iterators copy no terminator, which mkdtemp needs.
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = std::filesystem::canonical(name.data());
}

TempDir::~TempDir() {
    // With an error code a failed removal does not throw; an exception leaving a destructor ends
    // the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::PathUnderC(const std::string& name) const {
    // Joining an empty name would leave a separator at the end of the folder's path.
    return kelvo::test::PathUnderC(name.empty() ? path_ : path_ / name);
}

void TempDir::Write(const std::string& name, std::span<const uint8_t> bytes) const {
    // A failed ASSERT returns from Write only; the calling test runs on.
    ASSERT_TRUE(SaveBytes(File(name), bytes)) << "cannot write " << File(name);
}

}  // namespace kelvo::test
