// The pictures of a collection: the files named on the command line and every
// file whose name ends in .gif, in any letter case, under the folders named
// there. Symbolic links are followed only to places inside the folder being
// walked, and never back into a folder the walk is already inside. Every
// entry the walk meets and does not decode is accounted for: a FIFO, socket
// or device named as a picture, a link to nothing, out of the tree or round a
// loop, a folder or entry that cannot be read. One file reached by several
// names (hard links, links inside the tree) is one picture, under the name
// reached through the fewest links (the first in order of those), with the
// others listed (KeepEachFileOnce, once the files are chosen).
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
    // The file itself (device and inode): it is decoded once, whatever its names.
    uint64_t device = 0;
    uint64_t inode = 0;
    std::vector<std::string> otherNames;  // the other sources of the same file, in order
    // An entry that is not decoded: what it is ("fifo", "socket",
    // "character_device", "block_device", "symbolic_link", "folder",
    // "file", "unknown"), whether it is "skipped" or "unreadable", and why.
    // Empty for a picture to decode.
    std::string entry;
    std::string verdict;
    std::string why;
    int links = 0;  // symbolic links followed to reach it

    bool Decoded() const { return entry.empty(); }
};

struct Walk {
    // Sorted by place (under, relative): the pictures and the entries not decoded.
    std::vector<Picture> pictures;
    std::vector<std::string> errors;  // inputs that could not be read, folders that could not be listed
};

Walk FindPictures(const std::vector<Input>& inputs);

// The place of a picture below the output folder before its extension changes: under/relative.
std::string Place(const Picture& picture);

// The name a folder given keeps below the output folder: its last name as
// given; none for ".", ".." and "/", whose files go to the output folder itself.
std::string FolderName(const std::string& path);

// One file, one picture: of the names of one file (by device and inode)
// the one reached through the fewest links, the first of those, stays, with
// the others in its otherNames.
void KeepEachFileOnce(std::vector<Picture>& pictures);

bool HasGifExtension(const std::string& name);

}  // namespace kelvo::collection
