// Writing a decoded picture: PNG (libpng, lossless: an 8-bit palette when the
// picture has at most 256 colours, RGB otherwise) or binary PPM, the same pels
// as the one-file PPM. A picture is written under a temporary name beside its
// place and renamed into it when complete, so no half-written picture ever
// bears the final name; an existing picture is kept unless overwriting is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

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

// The temporary name of `target` while worker `owner` writes it.
std::string TemporaryName(const std::string& target, long owner);

struct WriteOutcome {
    enum class Status { written, kept, failed };
    Status status = Status::failed;
    std::string error;
};

// Makes the folders up to the target, writes the temporary file and renames it.
WriteOutcome WritePictureFile(const std::string& target, const Pels& picture, Format format, bool overwrite);

}  // namespace kelvo::collection
