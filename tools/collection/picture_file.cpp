#include "tools/collection/picture_file.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/collection/png_library.h"
#include "tools/collection/walk.h"
#include "tools/ppm_writer.h"

namespace kelvo::collection {
namespace {

// The colours of a picture, in the order of their first pel, when there are
// at most 256 of them. The lookup is a table over every 24-bit RGB (index + 1,
// 0 for a colour not seen): of its 32 MB only the pages of the picture's few
// colours are ever touched, and those stay in the cache; they are cleared
// after each use. Rows are turned into indices one at a time as they are
// written, so no picture-sized buffer is needed beside the master bitmap.
class Palette {
public:
    Palette() {
        static const std::unique_ptr<uint16_t[], decltype(&std::free)> table(
            static_cast<uint16_t*>(std::calloc(size_t{1} << 24, sizeof(uint16_t))), &std::free);
        table_ = table.get();
    }
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;
    ~Palette() {
        for (uint32_t rgb : colours_) table_[rgb] = 0;
    }

    // False at the 257th colour (or when the table could not be had).
    bool Build(const Pels& picture) {
        if (table_ == nullptr) return false;
        if (picture.Indexed()) return BuildFromIndices(picture);
        for (int y = 0; y < picture.height; ++y) {
            const uint32_t* row = picture.Row(y);
            for (int x = 0; x < picture.width; ++x) {
                if (!Note(row[x] & 0xFFFFFF)) return false;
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
        for (int x = 0; x < picture.width; ++x) out[x] = static_cast<uint8_t>(table_[row[x] & 0xFFFFFF] - 1);
    }

    const std::vector<uint32_t>& colours() const { return colours_; }

private:
    bool Note(uint32_t rgb) {
        if (table_[rgb] != 0) return true;
        if (colours_.size() == 256) return false;
        colours_.push_back(rgb);
        table_[rgb] = static_cast<uint16_t>(colours_.size());
        return true;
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
                Note(rgb);
                slots_[index] = static_cast<uint8_t>(table_[rgb] - 1);
            }
        }
        return true;
    }

    uint16_t* table_ = nullptr;
    std::vector<uint32_t> colours_;
    std::array<uint8_t, 256> slots_{};  // an index's place among colours_
};

struct PngError {
    std::string* text;
    std::jmp_buf jump;
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(LoadPngLibrary(nullptr)->get_error_ptr(png));
    if (error->text != nullptr) *error->text = message;
    std::longjmp(error->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// What the rows are written from. It lives in WritePng's frame, which libpng's
// long jump returns to, so nothing with a destructor is left behind by the jump.
struct PngJob {
    const PngLibrary& png;
    const Pels& picture;
    const Palette& palette;
    bool indexed;
    std::vector<png_color> colours;
    std::vector<png_byte> row;
};

void WritePngRows(png_structp png, png_infop info, PngJob& job) {
    const PngLibrary& lib = job.png;
    const Pels& picture = job.picture;
    const size_t width = static_cast<size_t>(picture.width);
    std::vector<png_color>& colours = job.colours;
    for (uint32_t rgb : job.palette.colours())
        colours.push_back({static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)});
    // zlib's fastest level: on these pictures (palette indices of old
    // photographs and graphics) level 3 saves 6 % of the bytes for 40 % more
    // time, level 6 13 % for three times the time.
    lib.set_compression_level(png, 1);
    lib.set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 job.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job.indexed) {
        lib.set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        lib.set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    lib.write_info(png, info);
    std::vector<png_byte>& row = job.row;
    row.resize(width * (job.indexed ? 1 : 3));
    for (int y = 0; y < picture.height; ++y) {
        if (job.indexed)
            job.palette.Indices(picture, y, row.data());
        else
            PackRow(picture.Row(y), width, row.data());
        lib.write_row(png, row.data());
    }
    lib.write_end(png, info);
}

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
    const PngLibrary* lib = LoadPngLibrary(error);
    if (lib == nullptr) return false;
    Palette palette;
    PngJob job{*lib, picture, palette, palette.Build(picture), {}, {}};
    PngError failure{error, {}};
    png_structp png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? lib->create_info_struct(png) : nullptr;
    if (info == nullptr) {
        lib->destroy_write_struct(&png, nullptr);
        if (error != nullptr) *error = "out of memory for the PNG writer";
        return false;
    }
    lib->init_io(png, out);
    // libpng reports its errors by a long jump back here.
    if (setjmp(failure.jump) != 0) {
        lib->destroy_write_struct(&png, &info);
        return false;
    }
    WritePngRows(png, info, job);
    lib->destroy_write_struct(&png, &info);
    return true;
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
