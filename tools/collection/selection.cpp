/*
 * Decides which files a run takes and reads lists of names. Selected tests a path against the
 * include patterns, the exclude patterns and the shard, in that order. ReadNames splits a stream
 * into names, and ListedPlace reduces a name to a plain relative path.
 */
#include "tools/collection/selection.h"

#include <fnmatch.h>

namespace kelvo::collection {
namespace {

// With flags of 0 a * also matches slashes, so *.gif takes a/b.gif.
bool MatchesAny(const std::vector<std::string>& patterns, const std::string& path) {
    for (const std::string& pattern : patterns)
        if (fnmatch(pattern.c_str(), path.c_str(), 0) == 0) return true;
    return false;
}

}  // namespace

// FNV-1a over the bytes of the path, giving a part from 1 to parts; parts must not be 0.
uint32_t ShardOf(const std::string& below, uint32_t parts) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (const unsigned char byte : below) {
        hash ^= byte;
        hash *= 0x100000001b3u;
    }
    return static_cast<uint32_t>(hash % parts) + 1;
}

bool Selected(const Selection& selection, const std::string& below) {
    if (!selection.include.empty() && !MatchesAny(selection.include, below)) return false;
    if (MatchesAny(selection.exclude, below)) return false;
    return selection.shard.parts <= 1 || ShardOf(below, selection.shard.parts) == selection.shard.part;
}

std::vector<std::string> ReadNames(std::FILE* in, bool nullSeparated) {
    std::vector<std::string> names;
    std::string name;
    const int end = nullSeparated ? '\0' : '\n';
    auto add = [&] {
        if (!nullSeparated && !name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(std::move(name));
        name.clear();
    };
    for (int c; (c = std::getc(in)) != EOF;) {
        if (c == end) add();
        else name.push_back(static_cast<char>(c));
    }
    // Takes in a last name that has no separator after it.
    add();
    return names;
}

std::string ListedPlace(const std::string& name) {
    std::string place;
    size_t at = 0;
    while (at <= name.size()) {
        size_t slash = name.find('/', at);
        if (slash == std::string::npos) slash = name.size();
        const std::string part = name.substr(at, slash - at);
        // A .. drops everything gathered so far, not just one folder: a/b/../c gives c.
        if (part == "..") place.clear();
        else if (!part.empty() && part != ".") place += (place.empty() ? "" : "/") + part;
        at = slash + 1;
    }
    return place;
}

}  // namespace kelvo::collection
