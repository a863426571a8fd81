// giflib's DGifSlurp reads the whole file and hands back every image's indices
// in image order (it has put interlaced rows in place since giflib 5); the
// images are then drawn onto the screen here. The file is opened once: its
// signature is read from the descriptor that giflib then reads the file from.
#include "support/oracle.h"

#include <fcntl.h>
#include <unistd.h>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <string_view>

static_assert(GIFLIB_MAJOR >= 5, "DGifSlurp de-interlaces from giflib 5 on");

namespace kelvo::test {
namespace {

// Lets GifHandle close the file on every way out of ComposeWithGiflib. The error is dropped, as
// the picture or the reason is settled by then.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

constexpr int kMaxCoordinate = 32767;
constexpr std::string_view kSignature = "GIF87a";

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "giflib error";
}

class Composer {
public:
    explicit Composer(GifFileType* gif) : gif_(gif) {}

    // False, with the reason in why(), when the file cannot be composed.
    bool Run() {
        const ColorMapObject* map = gif_->SColorMap;
        if (map == nullptr) return Fail("no global colour map");
        if (gif_->SWidth <= 0 || gif_->SHeight <= 0 || gif_->SWidth > kMaxCoordinate ||
            gif_->SHeight > kMaxCoordinate)
            return Fail("screen size out of range");
        if (DGifSlurp(gif_) != GIF_OK && !OnlyNoImages()) {
            const int images = gif_->ImageCount;
            if (images > 0 && (gif_->SavedImages[images - 1].ImageDesc.Width <= 0 ||
                               gif_->SavedImages[images - 1].ImageDesc.Height <= 0))
                return Fail("image side of 0");
            return Fail(GifError(gif_->Error));
        }
        palette_.fill(0xFFFFFF);
        for (int i = 0; i < map->ColorCount && i < 256; ++i) {
            const GifColorType& c = map->Colors[i];
            palette_[static_cast<size_t>(i)] = uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
        }
        background_ = palette_[static_cast<uint8_t>(gif_->SBackGroundColor)];
        picture_.width = gif_->SWidth;
        picture_.height = gif_->SHeight;
        picture_.pels.assign(static_cast<size_t>(picture_.width) * static_cast<size_t>(picture_.height), background_);
        for (int i = 0; i < gif_->ImageCount; ++i)
            if (!DrawImage(gif_->SavedImages[i])) return false;
        return true;
    }

    Picture& picture() { return picture_; }
    const std::string& why() const { return why_; }

private:
    // Returns false so that a caller can note the reason and leave in one statement.
    bool Fail(std::string reason) {
        why_ = std::move(reason);
        return false;
    }

    // DGifSlurp refuses a file that reaches its trailer without an image; to
    // the oracle that is a screen of the background colour.
    bool OnlyNoImages() const { return gif_->Error == D_GIF_ERR_NO_IMAG_DSCR && gif_->ImageCount == 0; }

    // The padding after the image's own pels keeps the background index: the
    // decoder fills it so before every store.
    bool DrawImage(const SavedImage& image) {
        const GifImageDesc& desc = image.ImageDesc;
        const int width = desc.Width;
        const int paddedWidth = (width + 7) / 8 * 8;
        if (width <= 0 || desc.Height <= 0) return Fail("image side of 0");
        if (desc.Left + paddedWidth > kMaxCoordinate || desc.Top + desc.Height > kMaxCoordinate)
            return Fail("image place out of range");
        const int columns = std::clamp(picture_.width - desc.Left, 0, width);
        const int padded = std::clamp(picture_.width - desc.Left, 0, paddedWidth);
        const int rows = std::clamp(picture_.height - desc.Top, 0, desc.Height);
        for (int y = 0; y < rows; ++y) {
            const GifByteType* in = image.RasterBits + static_cast<size_t>(y) * static_cast<size_t>(width);
            uint32_t* out = picture_.pels.data() +
                            static_cast<size_t>(desc.Top + y) * static_cast<size_t>(picture_.width) +
                            static_cast<size_t>(desc.Left);
            for (int x = 0; x < columns; ++x) out[x] = palette_[in[x]];
            for (int x = width; x < padded; ++x) out[x] = background_;
        }
        return true;
    }

    GifFileType* gif_;
    std::array<uint32_t, 256> palette_{};
    uint32_t background_ = 0;
    Picture picture_;
    std::string why_;
};

}  // namespace

bool StartsWithGif87a(const std::string& path) {
    std::array<char, kSignature.size()> signature{};
    std::ifstream in(path, std::ios::binary);
    in.read(signature.data(), signature.size());
    return in && std::string_view(signature.data(), signature.size()) == kSignature;
}

std::optional<Picture> ComposeWithGiflib(const std::string& path, std::string* why) {
    std::string reason;
    std::optional<Picture> picture;
    std::array<char, kSignature.size()> signature{};
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        reason = GifError(D_GIF_ERR_OPEN_FAILED);
    } else if (pread(fd, signature.data(), signature.size(), 0) != static_cast<ssize_t>(signature.size()) ||
               std::string_view(signature.data(), signature.size()) != kSignature) {
        reason = "not a GIF87a file";
        close(fd);
    } else {
        int error = 0;
        // giflib owns the descriptor from here, also when it fails.
        GifHandle gif(DGifOpenFileHandle(fd, &error));
        if (!gif) {
            reason = GifError(error);
        } else {
            Composer composer(gif.get());
            if (composer.Run())
                picture = std::move(composer.picture());
            else
                reason = composer.why();
        }
    }
    if (why != nullptr) *why = reason;
    return picture;
}

}  // namespace kelvo::test
