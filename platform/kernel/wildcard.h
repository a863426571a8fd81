// Matching of one name against a search pattern's last component: `*` stands
// for any run of characters (dots included), `?` for exactly one, and ASCII
// letters match regardless of case; other bytes must be equal.
#pragma once

#include <string_view>

namespace platform::kernel {

bool MatchWildcard(std::string_view pattern, std::string_view name);

}  // namespace platform::kernel
