#include "tools/collection/picture_file.h"

#include <png.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <vector>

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
        for (int y = 0; y < picture.height; ++y) {
            const uint32_t* row = picture.Row(y);
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t rgb = row[x] & 0xFFFFFF;
                if (table_[rgb] != 0) continue;
                if (colours_.size() == 256) return false;
                colours_.push_back(rgb);
                table_[rgb] = static_cast<uint16_t>(colours_.size());
            }
        }
        return true;
    }

    // One row of the picture as indices; every colour in it has been seen by Build.
    void Indices(const uint32_t* row, int width, uint8_t* out) const {
        for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(table_[row[x] & 0xFFFFFF] - 1);
    }

    const std::vector<uint32_t>& colours() const { return colours_; }

private:
    uint16_t* table_ = nullptr;
    std::vector<uint32_t> colours_;
};

struct PngError {
    std::string* text;
    std::jmp_buf jump;
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    if (error->text != nullptr) *error->text = message;
    std::longjmp(error->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// What the rows are written from. It lives in WritePng's frame, which libpng's
// long jump returns to, so nothing with a destructor is left behind by the jump.
struct PngJob {
    const Pels& picture;
    const Palette& palette;
    bool indexed;
    std::vector<png_color> colours;
    std::vector<png_byte> row;
};

void WritePngRows(png_structp png, png_infop info, PngJob& job) {
    const Pels& picture = job.picture;
    const size_t width = static_cast<size_t>(picture.width);
    std::vector<png_color>& colours = job.colours;
    for (uint32_t rgb : job.palette.colours())
        colours.push_back({static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)});
    // zlib's fastest level: on these pictures (palette indices of old
    // photographs and graphics) level 3 saves 6 % of the bytes for 40 % more
    // time, level 6 13 % for three times the time.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 job.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job.indexed) {
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_write_info(png, info);
    std::vector<png_byte>& row = job.row;
    row.resize(width * (job.indexed ? 1 : 3));
    for (int y = 0; y < picture.height; ++y) {
        const uint32_t* pels = picture.Row(y);
        if (job.indexed) {
            job.palette.Indices(pels, picture.width, row.data());
        } else {
            PackRow(pels, width, row.data());
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
}

}  // namespace

bool WritePng(std::FILE* out, const Pels& picture, std::string* error) {
    Palette palette;
    PngJob job{picture, palette, palette.Build(picture), {}, {}};
    PngError failure{error, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        if (error != nullptr) *error = "out of memory for the PNG writer";
        return false;
    }
    png_init_io(png, out);
    // libpng reports its errors by a long jump back here.
    if (setjmp(failure.jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    WritePngRows(png, info, job);
    png_destroy_write_struct(&png, &info);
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
    auto fail = [&](const std::string& why) {
        outcome.error = "cannot write " + target + ": " + why;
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
    if (!file) return fail(strerror(error));
    std::string why;
    errno = 0;
    const bool ok = format == Format::png
                        ? WritePng(file->stream(), picture, &why)
                        : WritePpm(file->stream(), picture.width, picture.height, picture.topRow, picture.rowStep);
    if (!ok) {
        // A failed write says why in errno; libpng's own errors in their text.
        const int cause = errno;
        return fail(std::ferror(file->stream()) && cause != 0 ? strerror(cause)
                    : !why.empty()                            ? why
                                                              : strerror(cause != 0 ? cause : EIO));
    }
    switch (file->Place(overwrite, &error)) {
    case NewFile::Placed::placed: outcome.status = WriteOutcome::Status::written; break;
    // Without overwriting, a picture that appeared meanwhile still stays.
    case NewFile::Placed::existed: outcome.status = WriteOutcome::Status::kept; break;
    case NewFile::Placed::failed: return fail(strerror(error));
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
