// Wildcard matching with one level of backtracking: on a mismatch the last
// `*` takes one more character. Linear in practice, and at worst
// pattern length times name length.
#include "kernel/wildcard.h"

#include <cstddef>

#include "common/ascii.h"

namespace platform::kernel {

bool MatchWildcard(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || ascii::EqualIgnoringCase(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace platform::kernel
