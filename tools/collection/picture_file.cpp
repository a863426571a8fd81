#include "tools/collection/picture_file.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/host/png.h"
#include "tools/collection/walk.h"
#include "tools/ppm_writer.h"

namespace kelvo::collection {
namespace {

// The colours of a picture, in the order of their first pel, when there are
// at most 256 of them, found through a small open hash of 24-bit RGB (a run
// of one colour looks it up once). Rows are turned into indices one at a
// time as they are written, so no picture-sized buffer is needed beside the
// master bitmap.
class Palette {
public:
    // False at the 257th colour.
    bool Build(const Pels& picture) {
        if (picture.Indexed()) return BuildFromIndices(picture);
        for (int y = 0; y < picture.height; ++y) {
            const uint32_t* row = picture.Row(y);
            uint32_t last = ~0u;
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t rgb = row[x] & 0xFFFFFF;
                if (rgb == last) continue;
                last = rgb;
                if (Slot(rgb, true) < 0) return false;
            }
        }
        return true;
    }

    // One row of the picture as indices; every colour in it has been seen by Build.
    void Indices(const Pels& picture, int y, uint8_t* out) const {
        if (picture.Indexed()) {
            picture.indexRow(y, out);
            for (int x = 0; x < picture.width; ++x) out[x] = slots_[out[x]];
            return;
        }
        const uint32_t* row = picture.Row(y);
        uint32_t last = ~0u;
        uint8_t index = 0;
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t rgb = row[x] & 0xFFFFFF;
            if (rgb != last) {
                last = rgb;
                index = static_cast<uint8_t>(places_[Find(rgb)] - 1);
            }
            out[x] = index;
        }
    }

    const std::vector<uint32_t>& colours() const { return colours_; }

private:
    // Twice the most colours kept, so that a probe ends soon.
    static constexpr size_t kHashSize = 512;

    static size_t Home(uint32_t rgb) { return (rgb * 2654435761u) >> 23 & (kHashSize - 1); }

    // The colour's place among colours_, or the empty entry where it would go.
    size_t Find(uint32_t rgb) const {
        size_t at = Home(rgb);
        while (places_[at] != 0 && keys_[at] != rgb) at = (at + 1) & (kHashSize - 1);
        return at;
    }

    // The colour's place among colours_, added when `add` and it is new; -1
    // when it is not there and cannot be.
    int Slot(uint32_t rgb, bool add) {
        const size_t at = Find(rgb);
        if (places_[at] != 0) return places_[at] - 1;
        if (!add || colours_.size() == 256) return -1;
        colours_.push_back(rgb);
        keys_[at] = rgb;
        places_[at] = static_cast<uint16_t>(colours_.size());
        return places_[at] - 1;
    }

    // The same colours in the same order from the indices: each index met
    // for the first time brings its colour, and rows go out through the
    // index's place among the colours.
    bool BuildFromIndices(const Pels& picture) {
        std::array<bool, 256> seen{};
        std::vector<uint8_t> row(static_cast<size_t>(picture.width));
        for (int y = 0; y < picture.height; ++y) {
            picture.indexRow(y, row.data());
            for (const uint8_t index : row) {
                if (seen[index]) continue;
                seen[index] = true;
                const uint32_t rgb = picture.table[index] & 0xFFFFFF;
                const auto known = std::find(colours_.begin(), colours_.end(), rgb);
                slots_[index] = static_cast<uint8_t>(known - colours_.begin());
                if (known == colours_.end()) colours_.push_back(rgb);
            }
        }
        return true;
    }

    std::vector<uint32_t> colours_;
    std::array<uint32_t, kHashSize> keys_{};
    std::array<uint16_t, kHashSize> places_{};  // place + 1 among colours_, 0 for an empty entry
    std::array<uint8_t, 256> slots_{};  // an index's place among colours_
};

// Each row straight from the indices through the table, or packed from the
// 32-bit pels.
bool WritePicturePpm(std::FILE* out, const Pels& picture) {
    if (!picture.Indexed()) return WritePpm(out, picture.width, picture.height, picture.topRow, picture.rowStep);
    std::array<uint32_t, 256> rgb;
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = __builtin_bswap32(picture.table[i]) >> 8;  // R, G, B, 0
    std::vector<uint8_t> indices(static_cast<size_t>(picture.width));
    return WritePpm(out, picture.width, picture.height, [&](int y, unsigned char* at) {
        picture.indexRow(y, indices.data());
        for (const uint8_t index : indices) {
            std::memcpy(at, &rgb[index], 3);
            at += 3;
        }
    });
}

}  // namespace

bool WritePng(std::FILE* out, const Pels& picture, std::string* error) {
    Palette palette;
    platform::host::PngPicture png;
    png.width = picture.width;
    png.height = picture.height;
    if (palette.Build(picture)) {
        png.palette = palette.colours();
        png.row = [&](int y, uint8_t* row) { palette.Indices(picture, y, row); };
    } else {
        png.row = [&](int y, uint8_t* row) { PackRow(picture.Row(y), static_cast<size_t>(picture.width), row); };
    }
    // zlib's fastest level: on these pictures (palette indices of old
    // photographs and graphics) level 3 saves 6 % of the bytes for 40 % more
    // time, level 6 13 % for three times the time.
    png.compressionLevel = 1;
    return platform::host::WritePng(out, png, error);
}

std::string OutputName(const std::string& relative, Format format) {
    const char* extension = format == Format::png ? ".png" : ".ppm";
    const size_t slash = relative.rfind('/');
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    if (HasGifExtension(name)) return relative.substr(0, relative.size() - 4) + extension;
    return relative + extension;
}

std::optional<int> OutputTree::Open(const std::string& relativeFolder, bool make, std::string* error) {
    if (relativeFolder.empty()) return root_;
    if (open_ && openPath_ == relativeFolder) return open_->fd();
    open_.reset();
    std::optional<Folder> folder;
    size_t start = 0;
    while (start <= relativeFolder.size()) {
        const size_t slash = std::min(relativeFolder.find('/', start), relativeFolder.size());
        int failure = 0;
        folder = Folder::Sub(folder ? folder->fd() : root_, relativeFolder.substr(start, slash - start), make, &failure);
        if (!folder) {
            const std::string path = Path(relativeFolder.substr(0, slash));
            if (failure == ELOOP) *error = "cannot make the folder " + path + ": it is a symbolic link, which is never followed";
            else if (failure == ENOENT && !make) *error = path + ": " + strerror(failure);
            else *error = "cannot make the folder " + path + ": " + strerror(failure);
            return std::nullopt;
        }
        start = slash + 1;
    }
    open_ = std::move(folder);
    openPath_ = relativeFolder;
    return open_->fd();
}

WriteOutcome WritePictureFile(OutputTree& tree, const std::string& relative, const Pels& picture, Format format,
                              bool overwrite) {
    WriteOutcome outcome;
    const auto [folderPath, name] = SplitPath(relative);
    const std::optional<int> folder = tree.Open(folderPath, true, &outcome.error);
    if (!folder) return outcome;
    const std::string target = tree.Path(relative);
    auto fail = [&](const std::string& why, int cause = 0) {
        outcome.error = "cannot write " + target + ": " + why;
        outcome.cause = cause;
        return outcome;
    };

    int error = 0;
    const Existing existing = Inspect(*folder, name, &error);
    if (existing != Existing::none && !overwrite) {
        outcome.status = WriteOutcome::Status::kept;
        return outcome;
    }
    if (existing == Existing::link) return fail("it is a symbolic link, which is never written through");
    if (existing == Existing::other) return fail(error != 0 ? strerror(error) : "it is not a regular file");

    std::optional<NewFile> file = NewFile::Create(*folder, name, 0644, &error);
    if (!file) return fail(strerror(error), error);
    std::string why;
    errno = 0;
    const bool ok = format == Format::png
                        ? WritePng(file->stream(), picture, &why)
                        : WritePicturePpm(file->stream(), picture);
    if (!ok) {
        // A failed write says why in errno; libpng's own errors in their text.
        const int cause = errno;
        if (std::ferror(file->stream()) && cause != 0) return fail(strerror(cause), cause);
        return !why.empty() ? fail(why) : fail(strerror(cause != 0 ? cause : EIO), cause != 0 ? cause : EIO);
    }
    switch (file->Place(overwrite, &error)) {
    case NewFile::Placed::placed: outcome.status = WriteOutcome::Status::written; break;
    // Without overwriting, a picture that appeared meanwhile still stays.
    case NewFile::Placed::existed: outcome.status = WriteOutcome::Status::kept; break;
    case NewFile::Placed::failed: return fail(strerror(error), error);
    }
    return outcome;
}

void RemoveTemporariesOf(int root, const std::string& relative, pid_t owner) {
    OutputTree tree(root, "");
    std::string ignored;
    if (const std::optional<int> folder = tree.Open(SplitPath(relative).first, false, &ignored))
        RemoveDebris(*folder, "", owner);
}

}  // namespace kelvo::collection
