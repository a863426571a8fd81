// A composed picture as the tests compare it: the master bitmap's pels, top row
// first, each 0x00RRGGBB, and a comparison that names the first pel that differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Only declared here: the benchmarks' giflib decode (oracle.h) takes the
// picture without GoogleTest, whose streams would start up with it; a test
// that compares pictures has GoogleTest's header already.
namespace testing {
class AssertionResult;
}

namespace kelvo::test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pels;

    uint32_t At(int x, int y) const { return pels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Coordinates in the message count from the top-left corner.
testing::AssertionResult SamePicture(const Picture& expected, int width, int height,
                                     const std::vector<uint32_t>& pels);

}  // namespace kelvo::test
