// Which of the files a walk finds a run decodes: --include and --exclude
// patterns, matched against a file's path below the folder given, and
// --shard K/N, the K-th of N parts by a hash of that same path, so that the
// parts are disjoint, together whole, and the same on every machine and in
// every run. And the names of --files-from, one a line or NUL-separated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::collection {

// The K-th of N parts of a walk, 1 <= K <= N.
struct Shard {
    uint32_t part = 1;
    uint32_t parts = 1;
};

struct Selection {
    std::vector<std::string> include;  // none: every file
    std::vector<std::string> exclude;
    Shard shard;
};

// Whether the file whose path below its folder is `below` is selected: it
// matches an include pattern (when there is one) and no exclude pattern
// (shell patterns: * ? [..], '*' matching '/' too), and falls in the shard.
bool Selected(const Selection& selection, const std::string& below);

// The shard, 1 to N, a path falls in: FNV-1a of its bytes, modulo N.
uint32_t ShardOf(const std::string& below, uint32_t parts);

// The names in a list, each ended by a newline (a carriage return before it
// dropped) or, with `nullSeparated`, by a NUL byte; empty names are skipped.
std::vector<std::string> ReadNames(std::FILE* in, bool nullSeparated);

// Where a name from a list goes below the output folder: its path as listed,
// without a leading '/', "." folders, or anything up to a "..".
std::string ListedPlace(const std::string& name);

}  // namespace kelvo::collection
