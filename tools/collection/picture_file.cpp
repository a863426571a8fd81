#include "tools/collection/picture_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <filesystem>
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

std::string TemporaryName(const std::string& target, long owner) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(owner) + ".tmp";
}

WriteOutcome WritePictureFile(const std::string& target, const Pels& picture, Format format, bool overwrite) {
    WriteOutcome outcome;
    std::error_code code;
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, code);
    if (code) {
        outcome.error = "cannot make the folder " + parent.string() + ": " + code.message();
        return outcome;
    }
    if (!overwrite && access(target.c_str(), F_OK) == 0) {
        outcome.status = WriteOutcome::Status::kept;
        return outcome;
    }

    const std::string temporary = TemporaryName(target, static_cast<long>(getpid()));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (out == nullptr) {
        outcome.error = "cannot write " + temporary + ": " + strerror(errno);
        if (fd >= 0) close(fd);
        return outcome;
    }
    std::string error;
    bool ok = format == Format::png ? WritePng(out, picture, &error) : WritePicturePpm(out, picture);
    if (!ok && error.empty()) error = strerror(errno);
    if (std::fflush(out) != 0 && ok) {
        ok = false;
        error = strerror(errno);
    }
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        error = strerror(errno);
    }
    if (ok) {
        // Without overwriting, a picture that appeared meanwhile still stays.
        const int moved = overwrite ? rename(temporary.c_str(), target.c_str())
                                    : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved == 0) {
            outcome.status = WriteOutcome::Status::written;
            return outcome;
        }
        if (!overwrite && errno == EEXIST) {
            unlink(temporary.c_str());
            outcome.status = WriteOutcome::Status::kept;
            return outcome;
        }
        error = strerror(errno);
    }
    unlink(temporary.c_str());
    outcome.error = "cannot write " + target + ": " + error;
    return outcome;
}

}  // namespace kelvo::collection
