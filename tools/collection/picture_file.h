// Writing a decoded picture: PNG (libpng, lossless: an 8-bit palette when the
// picture has at most 256 colours, RGB otherwise) or binary PPM, the same pels
// as the one-file PPM. A picture is made unnamed in its folder and given its
// name when complete, so no half-written picture ever bears it; an existing
// picture is kept unless overwriting is asked for, and only a regular file is
// ever replaced. The folders below the output folder are reached from it by
// descriptor and made where missing; a link where one should be is never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "tools/output_file.h"

namespace kelvo::collection {

enum class Format { png, ppm };

// A picture's pels: as indices into one table of 256 colours where the
// master bitmap keeps them so (each row made straight from them), else as
// 32-bit pels in place.
struct Pels {
    int width = 0;
    int height = 0;
    const uint32_t* table = nullptr;                      // 256 pels 0x00RRGGBB, or none
    std::function<void(int y, uint8_t* out)> indexRow;    // row y, from the top, as `width` indices into it
    const uint32_t* topRow = nullptr;  // 0x??RRGGBB, when there is no table
    std::ptrdiff_t rowStep = 0;        // pels from one row to the next one down

    bool Indexed() const { return table != nullptr; }
    const uint32_t* Row(int y) const { return topRow + static_cast<std::ptrdiff_t>(y) * rowStep; }
};

bool WritePng(std::FILE* out, const Pels& picture, std::string* error);

// The output's relative path: the input's with .png or .ppm in place of its
// .gif extension (added when it has none).
std::string OutputName(const std::string& relative, Format format);

struct WriteOutcome {
    enum class Status { written, kept, failed };
    Status status = Status::failed;
    std::string error;
    int cause = 0;  // the errno of a failed write, where there is one
};

// The output folder and the folders below it. It keeps the last folder it
// opened, since pictures come folder by folder.
class OutputTree {
public:
    // `root` is the open output folder, `rootPath` its name for messages.
    OutputTree(int root, std::string rootPath) : root_(root), rootPath_(std::move(rootPath)) {}

    // The folder of a relative path ("" for the output folder itself), made
    // where missing when `make`; nullopt with the message in `error`.
    std::optional<int> Open(const std::string& relativeFolder, bool make, std::string* error);
    std::string Path(const std::string& relative) const {
        return relative.empty() ? rootPath_ : rootPath_ + "/" + relative;
    }

private:
    int root_;
    std::string rootPath_;
    std::string openPath_;
    std::optional<Folder> open_;
};

// Writes the picture at its relative path below the tree; without
// `overwrite` a picture there already is kept.
WriteOutcome WritePictureFile(OutputTree& tree, const std::string& relative, const Pels& picture, Format format,
                              bool overwrite);

// Removes what a worker that was stopped while writing the picture at
// `relative` below the open output folder left there (the named form of a new file).
void RemoveTemporariesOf(int root, const std::string& relative, pid_t owner);

}  // namespace kelvo::collection
