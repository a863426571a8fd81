/*
 * Reads a file's blocks one at a time, in order, and turns each image block into the list of
 * places where its drawing departs from the file. The same calls gather three flags and a running
 * image number, from which the verdict is taken at the end. The screen has to be set before the
 * first image, since departures in drawing are measured against it, and the flags carry over until
 * the object is cleared.
 */
#include "tools/collection/verdict.h"

#include <algorithm>

namespace kelvo::collection {

const char* DepartureName(Departure::Kind kind) {
    switch (kind) {
    case Departure::Kind::localColorMapIgnored: return "local_color_map_ignored";
    case Departure::Kind::paddingColumnsDrawn: return "padding_columns_drawn";
    case Departure::Kind::imageCutShortNotDrawn: return "image_cut_short_not_drawn";
    case Departure::Kind::dataReadPastCount0Block: return "data_read_past_count_0_block";
    case Departure::Kind::codeSize1Refused: return "code_size_1_refused";
    case Departure::Kind::linesNotReachedDrawnInColor0: return "lines_not_reached_drawn_in_color_0";
    }
    return "";
}

std::vector<Departure> Assessment::Block(const BlockInfo& block) {
    using Kind = BlockInfo::Kind;
    // Set by any block, even a stray one: a refused file with no block at all becomes
    // "unreadable".
    read_ = true;
    std::vector<Departure> departures;
    switch (block.kind) {
    case Kind::stray:
    case Kind::endOfFile: damaged_ = true; return departures;
    case Kind::trailer: trailer_ = true; return departures;
    case Kind::extension: damaged_ |= block.cutShort; return departures;
    case Kind::image: break;
    default: return departures;
    }
    damaged_ |= block.cutShort;
    // Counted before any early return, so an image that is not drawn still takes a number.
    const int image = images_++;
    const auto add = [&](Departure::Kind kind, uint64_t count, uint64_t at = 0) {
        departures.push_back({kind, image, block.offset, count, at});
    };
    if (block.localColorMap) add(Departure::Kind::localColorMapIgnored, static_cast<uint64_t>(block.mapEntries));
    if (block.emptySubBlocks != 0)
        add(Departure::Kind::dataReadPastCount0Block, block.emptySubBlocks, block.firstEmptySubBlockAt);
    if (block.refusedCodeSize == 1) add(Departure::Kind::codeSize1Refused, 0);
    // Only a file with a picture is drawn at all.
    if (!screen_ || screen_->width <= 0 || screen_->height <= 0) return departures;
    if (block.cutShort && !block.drawn) add(Departure::Kind::imageCutShortNotDrawn, 0);
    if (!block.drawn) return departures;
    // Data that end before the image's last line leave it short of its pels.
    damaged_ |= block.linesNotReached > 0 && block.width > 0;
    // The added columns show where they land on the screen, on the lines the
    // data reached.
    const int64_t firstRow = std::max<int64_t>(block.top, 0);
    const int64_t endRow = std::min<int64_t>(int64_t{block.top} + block.height, screen_->height);
    // Padding begins where the image's own width ends. With left 0, width 13, 3 padding columns
    // and a screen 14 wide, columns 13 to 15 are clipped to 13 alone, so the count is 1. The sums
    // are made in 64 bits so they cannot overflow.
    const int64_t firstColumn = std::max<int64_t>(int64_t{block.left} + block.width, 0);
    const int64_t endColumn = std::min<int64_t>(int64_t{block.left} + block.width + block.paddingColumns, screen_->width);
    if (block.paddingColumns > 0 && endRow > firstRow && endColumn > firstColumn && block.linesNotReached < block.height)
        add(Departure::Kind::paddingColumnsDrawn, static_cast<uint64_t>(endColumn - firstColumn));
    if (block.linesNotReached > 0 && block.width > 0)
        add(Departure::Kind::linesNotReachedDrawnInColor0, static_cast<uint64_t>(block.linesNotReached));
    return departures;
}

const char* Assessment::Verdict(const std::string& status) const {
    if (status == "refused") return read_ ? "refused" : "unreadable";
    // Without a trailer an otherwise undamaged file still counts as damaged.
    if (status == "accepted" || status == "no bitmap") return damaged_ || !trailer_ ? "damaged" : "valid";
    return "skipped";
}

}  // namespace kelvo::collection
