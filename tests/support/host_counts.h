// The entries of the platform's tables that a run can leave behind: open
// files, segments, searches and drawing objects, and, where the run asks for
// them, live threads or windows. A run compares them from moment to moment
// and prints them when they differ.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/host/graphics.h"
#include "platform/host/kernel.h"
#include "platform/host/window.h"

namespace kelvo::test {

struct HostCounts {
    size_t files = 0;
    size_t segments = 0;
    size_t searches = 0;
    std::optional<size_t> threads = std::nullopt;
    std::optional<size_t> windows = std::nullopt;
    size_t deviceContexts = 0;
    size_t presentationSpaces = 0;
    size_t bitmaps = 0;

    friend bool operator==(const HostCounts&, const HostCounts&) = default;
};

// The counts a run takes beside the tables every run counts.
struct AlsoCount {
    bool threads = false;
    bool windows = false;
};

inline HostCounts CountHost(AlsoCount also) {
    HostCounts counts;
    counts.files = platform::host::OpenFileCount();
    counts.segments = platform::host::SegmentCount();
    counts.searches = platform::host::OpenSearchCount();
    if (also.threads) counts.threads = platform::host::LiveThreadCount();
    if (also.windows) counts.windows = platform::host::QueryWindowCounts().windows;
    const platform::host::GraphicsCounts graphics = platform::host::QueryGraphicsCounts();
    counts.deviceContexts = graphics.deviceContexts;
    counts.presentationSpaces = graphics.presentationSpaces;
    counts.bitmaps = graphics.bitmaps;
    return counts;
}

inline std::ostream& operator<<(std::ostream& out, const HostCounts& c) {
    out << "files " << c.files << ", segments " << c.segments << ", searches " << c.searches;
    if (c.threads) out << ", threads " << *c.threads;
    if (c.windows) out << ", windows " << *c.windows;
    return out << ", DCs " << c.deviceContexts << ", PSs " << c.presentationSpaces << ", bitmaps " << c.bitmaps;
}

inline std::string Describe(const HostCounts& c) {
    std::ostringstream out;
    out << c;
    return out.str();
}

}  // namespace kelvo::test
