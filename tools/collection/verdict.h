// What a file's description says of it: one verdict, and the places where the
// picture the program draws departs from what the file itself asks for. The
// program draws by its own rules (a local colour map read past, lines padded
// to 8 pels in the background colour, an image cut short not drawn, image
// data read on past an empty sub-block, a code size of 1 refused, the lines
// an image's data did not reach left in colour 0); these are read off the
// description as it is made, never by decoding anything differently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/collection/description.h"

namespace kelvo::collection {

struct Departure {
    enum class Kind {
        localColorMapIgnored,
        paddingColumnsDrawn,
        imageCutShortNotDrawn,
        dataReadPastCount0Block,
        codeSize1Refused,
        linesNotReachedDrawnInColor0,
    };
    Kind kind = Kind::localColorMapIgnored;
    int image = 0;        // the image's place among the file's images, 0 the first
    uint64_t offset = 0;  // where its block begins
    // entries read past, columns drawn, empty sub-blocks read past, lines left
    uint64_t count = 0;
    uint64_t at = 0;      // the first empty sub-block's count byte
};

const char* DepartureName(Departure::Kind kind);

// The verdicts: "valid", "damaged" (a report, stray bytes, a block cut short,
// no trailer, an image whose data end before its last line), "refused" (the program would not read it), "unreadable" (it
// could not be opened or listed), "skipped" (not decoded, or not finished).
class Assessment {
public:
    void Screen(const ScreenInfo& screen) { screen_ = screen; }
    // The block's departures, each once, in the order the block shows them.
    std::vector<Departure> Block(const BlockInfo& block);
    void Report() { damaged_ = true; }

    // `status` as the record gives it; a refused file of which nothing was
    // read could not be opened.
    const char* Verdict(const std::string& status) const;
    void Clear() { *this = Assessment(); }

private:
    std::optional<ScreenInfo> screen_;
    int images_ = 0;
    bool read_ = false;
    bool damaged_ = false;
    bool trailer_ = false;
};

}  // namespace kelvo::collection
