// The pictures of a collection: the files named on the command line and every
// file whose name ends in .gif, in any letter case, under the folders named
// there. Symbolic links are followed only to places inside the folder being
// walked, and never back into a folder the walk is already inside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::collection {

// A file or folder to decode: named on the command line, or listed in a
// --files-from list (and then placed below the output folder at its path as listed).
struct Input {
    std::string path;
    bool listed = false;
};

struct Picture {
    std::string source;    // the path to open: the input joined with the names below it
    std::string relative;  // the path below the input folder (a named file: its name; a listed one: its place)
    // The folder below the output folder that `relative` is placed in: a
    // folder given keeps its own name there ("" for a file given one by one).
    std::string under;
    std::string output;    // the picture's path below the output folder, once the batch has chosen it
    uint64_t size = 0;
    // The file itself (device and inode): the program opens a file for itself
    // alone, so one file under two names is never decoded twice at once.
    uint64_t device = 0;
    uint64_t inode = 0;
};

struct Walk {
    std::vector<Picture> pictures;    // sorted by place (under, relative), each source and place once
    std::vector<std::string> errors;  // inputs that could not be read, folders that could not be listed
};

Walk FindPictures(const std::vector<Input>& inputs);

// The place of a picture below the output folder before its extension changes: under/relative.
std::string Place(const Picture& picture);

// The name a folder given keeps below the output folder: its last name as
// given; none for ".", ".." and "/", whose files go to the output folder itself.
std::string FolderName(const std::string& path);

bool HasGifExtension(const std::string& name);

}  // namespace kelvo::collection
