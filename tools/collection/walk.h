// The pictures of a collection: the files named on the command line and every
// file whose name ends in .gif, in any letter case, under the folders named
// there. Symbolic links are followed only to places inside the folder being
// walked, and never back into a folder the walk is already inside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::collection {

struct Picture {
    std::string source;    // the path to open: the input joined with the names below it
    std::string relative;  // the path below the input folder (a named file: its name)
    uint64_t size = 0;
    // The file itself (device and inode): the program opens a file for itself
    // alone, so one file under two names is never decoded twice at once.
    uint64_t device = 0;
    uint64_t inode = 0;
};

struct Walk {
    std::vector<Picture> pictures;    // sorted by relative path, each source and relative pair once
    std::vector<std::string> errors;  // inputs that could not be read, folders that could not be listed
};

Walk FindPictures(const std::vector<std::string>& inputs);

bool HasGifExtension(const std::string& name);

}  // namespace kelvo::collection
