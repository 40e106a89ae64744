#include <png.h>

#include <cstring>
#include <vector>

#include "image/decode/format_decoders.hpp"
#include "image/decode/jump_guard.hpp"

namespace ImageLib {

namespace {

// A palette with transparency expands to four bytes a pixel. Such a row is still read as RGB, since the fingerprints
// that the Center knows were made so.
constexpr size_t kMaxBytesPerPixel = 4;

// To png_set_keep_unknown_chunks: every chunk that has no bearing on the pixels.
constexpr int kAllAncillaryChunks = -1;

[[noreturn]] void JumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep target, size_t count) {
    std::string_view& unread = *static_cast<std::string_view*>(png_get_io_ptr(png));
    if (unread.size() < count) png_error(png, "Not enough data");
    std::memcpy(target, unread.data(), count);
    unread.remove_prefix(count);
}

class PngImageDecoder final : public ImageDecoder {
public:
    ~PngImageDecoder() override { png_destroy_read_struct(&png_, &info_, nullptr); }

    Result Open(std::string_view data) override {
        unread_ = data;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
        info_ = png_create_info_struct(png_);
        if (!info_ || !RunGuarded(png_jmpbuf(png_), [this] { ReadHeader(); })) return Result::Error;
        size_ = {png_get_image_width(png_, info_), png_get_image_height(png_, info_)};
        return Result::Ok;
    }

private:
    void ReadHeader() {
        png_set_read_fn(png_, &unread_, ReadBytes);
        // Compressed texts and profiles would otherwise be inflated and kept, a thousand times their size.
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, kAllAncillaryChunks);
        png_read_info(png_, info_);
        RequestRgb(png_get_color_type(png_, info_), png_get_bit_depth(png_, info_));
        png_set_interlace_handling(png_);
    }

    void RequestRgb(int colorType, int bitDepth) {
        if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
        if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png_);
        if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
        if (bitDepth == 16) png_set_strip_16(png_);
        if (colorType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png_);
    }

    Result PushImages(DecodedImageHandler& handler) override {
        if (!handler.OnImageBegin(ImageFormat::Png, size_)) return Result::Ok;
        pixels_.resize(size_.width * kMaxBytesPerPixel);
        return PushRows(handler);
    }

    // Of an interlaced image only the first pass is read. Where it has no pixel, the row keeps what it held.
    Result ReadRow(Row& row) override {
        if (rowsRead_ == size_.height) return Result::EndOfRows;
        if (!RunGuarded(png_jmpbuf(png_), [this] { png_read_row(png_, pixels_.data(), nullptr); })) {
            return Result::Error;
        }
        row = {++rowsRead_, std::span(pixels_).first(size_.width * kBytesPerPixel)};
        return Result::Ok;
    }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::string_view unread_;
    std::vector<uint8_t> pixels_;
    uint32_t rowsRead_ = 0;
};

}  // namespace

std::unique_ptr<ImageDecoder> CreatePngDecoder() { return std::make_unique<PngImageDecoder>(); }

}  // namespace ImageLib
