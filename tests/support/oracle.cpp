// Walks the file with giflib's record reader rather than DGifSlurp: the reader
// hands back an interlaced image's lines in file order on every giflib version,
// so the rows are put in place here, by the one interlace order of the format.
#include "support/oracle.h"

#include <gif_lib.h>

#include <array>
#include <fstream>
#include <memory>
#include <string_view>

#include "support/interlace.h"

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

// Composes one file in a single Run: palette, background and empty screen first, then the records
// in file order, so that later images cover earlier ones. It borrows the giflib handle, which must
// outlive it. After a failed Run the picture may be half drawn and only why() counts.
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
        // White goes in first, so the indices that the map does not reach stay white: a map of 4
        // colours leaves 4 to 255 at 0xFFFFFF.
        palette_.fill(0xFFFFFF);
        for (int i = 0; i < map->ColorCount && i < 256; ++i) {
            const GifColorType& c = map->Colors[i];
            palette_[static_cast<size_t>(i)] = uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
        }
        background_ = static_cast<uint8_t>(gif_->SBackGroundColor);
        picture_.width = gif_->SWidth;
        picture_.height = gif_->SHeight;
        // The background goes through the palette as well, so an index past the map gives a white
        // screen.
        picture_.pels.assign(static_cast<size_t>(picture_.width) * static_cast<size_t>(picture_.height),
                             palette_[background_]);

        // Each record has to be read to its end before the next type is asked for, or giflib would
        // take leftover data for a record type. Only the trailer ends the loop with success; a
        // file that stops earlier fails in DGifGetRecordType.
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_, &record) == GIF_ERROR) return Fail(GifError());
            switch (record) {
                case IMAGE_DESC_RECORD_TYPE:
                    if (!DrawImage()) return false;
                    break;
                case EXTENSION_RECORD_TYPE:
                    if (!SkipExtension()) return Fail(GifError());
                    break;
                case TERMINATE_RECORD_TYPE:
                    return true;
                default:
                    return Fail("unexpected record");
            }
        }
    }

    Picture& picture() { return picture_; }
    const std::string& why() const { return why_; }

private:
    // Returns false so that a caller can note the reason and leave in one statement.
    bool Fail(std::string reason) {
        why_ = std::move(reason);
        return false;
    }

    std::string GifError() const {
        const char* text = GifErrorString(gif_->Error);
        return text != nullptr ? text : "giflib error";
    }

    // giflib hands back a null block at the extension's terminator, which is what ends the loop.
    bool SkipExtension() {
        int function = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &function, &block) == GIF_ERROR) return false;
        while (block != nullptr)
            if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
        return true;
    }

    bool DrawImage() {
        if (DGifGetImageDesc(gif_) == GIF_ERROR) return Fail(GifError());
        const GifImageDesc& desc = gif_->Image;
        const int width = desc.Width;
        const int height = desc.Height;
        // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
        const int paddedWidth = (width + 7) / 8 * 8;
        if (width <= 0 || height <= 0) return Fail("image side of 0");
        // The padded width counts here, not the image's own: a 1-pel image at left 32760 reaches
        // 32768 and is refused.
        if (desc.Left + paddedWidth > kMaxCoordinate || desc.Top + height > kMaxCoordinate)
            return Fail("image place out of range");

        // rows[k] is the image row that the k-th line of the file belongs to.
        std::vector<int> rows(static_cast<size_t>(height));
        if (desc.Interlace)
            rows = InterlacedRows(height);
        else
            for (int r = 0; r < height; ++r) rows[static_cast<size_t>(r)] = r;

        // One buffer serves all lines. DGifGetLine writes only the first width pels, so the
        // background indices behind them last for the whole image.
        std::vector<GifPixelType> line(static_cast<size_t>(paddedWidth), background_);
        for (int row : rows) {
            // Lines below the screen are decoded too and dropped in DrawLine, since the reader has
            // to get past them to reach the next record.
            if (DGifGetLine(gif_, line.data(), width) == GIF_ERROR) return Fail(GifError());
            DrawLine(line, desc.Left, desc.Top + row);
        }
        return true;
    }

    // The padding after the image's own pels keeps the background index: the
    // decoder fills it so before every store.
    void DrawLine(const std::vector<GifPixelType>& line, int left, int y) {
        if (y >= picture_.height) return;
        for (size_t c = 0; c < line.size(); ++c) {
            const int x = left + static_cast<int>(c);
            if (x >= picture_.width) break;
            picture_.pels[static_cast<size_t>(y) * static_cast<size_t>(picture_.width) + static_cast<size_t>(x)] =
                palette_[line[c]];
        }
    }

    GifFileType* gif_;
    std::array<uint32_t, 256> palette_{};
    uint8_t background_ = 0;
    Picture picture_;
    std::string why_;
};

}  // namespace

// A missing file or one shorter than 6 bytes leaves the stream in a failed state, which gives
// false.
bool StartsWithGif87a(const std::string& path) {
    std::array<char, 6> signature{};
    std::ifstream in(path, std::ios::binary);
    in.read(signature.data(), signature.size());
    return in && std::string_view(signature.data(), signature.size()) == "GIF87a";
}

std::optional<Picture> ComposeWithGiflib(const std::string& path, std::string* why) {
    std::string reason;
    std::optional<Picture> picture;
    // Checked before giflib opens the file, because giflib reads GIF89a as well.
    if (!StartsWithGif87a(path)) {
        reason = "not a GIF87a file";
    } else {
        int error = 0;
        GifHandle gif(DGifOpenFileName(path.c_str(), &error));
        if (!gif) {
            const char* text = GifErrorString(error);
            reason = text != nullptr ? text : "giflib cannot open the file";
        } else {
            Composer composer(gif.get());
            if (composer.Run())
                picture = std::move(composer.picture());
            else
                reason = composer.why();
        }
    }
    // Written on success too, so a reason left from an earlier call is replaced by an empty
    // string.
    if (why != nullptr) *why = reason;
    return picture;
}

}  // namespace kelvo::test
