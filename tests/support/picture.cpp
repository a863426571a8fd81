// Pel-for-pel comparison of a decoded picture with the expected one.
#include "support/picture.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

// Six digits cover a 0x00RRGGBB pel; a value with a nonzero top byte prints up to eight, which the
// buffer also holds.
std::string Hex(uint32_t pel) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(pel));
    return text;
}

}  // namespace

// Compares size, then pel count, then pels. The count check has to precede the loop, which indexes
// both vectors with the same i.
testing::AssertionResult SamePicture(const Picture& expected, int width, int height,
                                     const std::vector<uint32_t>& pels) {
    if (width != expected.width || height != expected.height)
        return testing::AssertionFailure() << "size " << width << "x" << height << ", expected " << expected.width
                                           << "x" << expected.height;
    if (pels.size() != expected.pels.size())
        return testing::AssertionFailure() << pels.size() << " pels for " << width << "x" << height;
    for (size_t i = 0; i < pels.size(); ++i) {
        if (pels[i] == expected.pels[i]) continue;
        // Counting can start at i because all earlier pels matched.
        size_t differing = 0;
        for (size_t j = i; j < pels.size(); ++j) differing += pels[j] != expected.pels[j];
        const size_t w = static_cast<size_t>(width);
        // Pels run row by row: with width 16, i = 21 is x 5, y 1.
        return testing::AssertionFailure() << "first differing pel at x " << i % w << ", y " << i / w
                                           << " from the top: " << Hex(pels[i]) << ", expected "
                                           << Hex(expected.pels[i]) << " (" << differing << " pels differ)";
    }
    return testing::AssertionSuccess();
}

}  // namespace kelvo::test
