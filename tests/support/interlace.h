// The row order of an interlaced GIF image: rows 0, 8, 16, ... (pass 1), then
// 4, 12, ... (pass 2), 2, 6, ... (pass 3) and 1, 3, ... (pass 4).
#pragma once

#include <vector>

namespace kelvo::test {

// Image rows, counted from the top, in the order an interlaced image stores them.
inline std::vector<int> InterlacedRows(int height) {
    struct Pass {
        int first;
        int step;
    };
    constexpr Pass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    std::vector<int> rows;
    for (const Pass& pass : kPasses)
        for (int row = pass.first; row < height; row += pass.step) rows.push_back(row);
    return rows;
}

}  // namespace kelvo::test
