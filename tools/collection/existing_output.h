// Whether a picture an earlier run left can stand for this run's, so that a
// rerun over a collection redoes only what changed: it must be a whole
// picture of the format asked for, as this program writes it, of the
// source's screen size, and no older than its source. Anything else there (a
// file cut short or damaged, another size, a stale picture of a source that
// has been replaced since) is redone.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "tools/collection/picture_file.h"

namespace kelvo::collection {

// What a source's own bytes and its file say, without decoding it.
struct SourceFacts {
    bool gif87a = false;     // it begins with the only signature the program accepts
    int width = 0;           // the logical screen's, from the screen descriptor
    int height = 0;
    timespec modified{};
};

// Nullopt when the source cannot be opened or read that far.
std::optional<SourceFacts> ReadSourceFacts(const std::string& path);

// Whether the regular file `name` in the open `folder` (never what a link
// names) is a whole picture of `format` of the source's screen size,
// modified no earlier than the source. A PNG is whole when every chunk's
// checksum holds, from its header to its end chunk at the end of the file; a
// PPM when its header is the one this program writes and its pels fill the
// rest of the file exactly.
bool IsWholePictureOf(int folder, const std::string& name, Format format, const SourceFacts& source);

}  // namespace kelvo::collection
