#include <gif_lib.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "image/decode/format_decoders.hpp"
#include "image/decode/palette.hpp"

namespace ImageLib {

namespace {

// Numbers the lines of a frame in the order of the file. The count runs one line ahead, so each pass of an interlaced
// frame ends on a number beyond the height, and the last pass is never completed.
class LineCounter {
public:
    uint32_t Next(uint32_t height, bool interlaced) {
        if (!interlaced) return ++number_;
        if (number_ < height) return number_ += kPasses[pass_].step;
        if (pass_ + 1 < std::size(kPasses)) number_ = kPasses[++pass_].start;
        return number_;
    }

private:
    static constexpr struct {
        uint32_t start;
        uint32_t step;
    } kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

    uint32_t number_ = 0;
    size_t pass_ = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* target, int count) {
    std::string_view& unread = *static_cast<std::string_view*>(gif->UserData);
    const size_t copied = unread.copy(reinterpret_cast<char*>(target), static_cast<size_t>(count));
    unread.remove_prefix(copied);
    return static_cast<int>(copied);
}

Palette ToPalette(const ColorMapObject& map) {
    Palette palette;
    const size_t count = std::min<size_t>(map.ColorCount, palette.size());
    std::transform(map.Colors, map.Colors + count, palette.begin(), [](const GifColorType& color) {
        return Rgb{color.Red, color.Green, color.Blue};
    });
    return palette;
}

class GifImageDecoder final : public ImageDecoder {
public:
    ~GifImageDecoder() override { DGifCloseFile(gif_, nullptr); }

    Result Open(std::string_view data) override {
        unread_ = data;
        int error = 0;
        gif_ = DGifOpen(&unread_, ReadBytes, &error);
        return gif_ ? Result::Ok : Result::Error;
    }

    Result NextImage() override {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        while (DGifGetRecordType(gif_, &record) == GIF_OK) {
            if (record == IMAGE_DESC_RECORD_TYPE) return BeginFrame();
            if (record == TERMINATE_RECORD_TYPE) return Result::EndOfImages;
            if (record != EXTENSION_RECORD_TYPE || !SkipExtension()) break;
        }
        return Result::Error;
    }

private:
    Result PushImages(DecodedImageHandler& handler) override {
        do {
            if (const Result found = NextImage(); found != Result::Ok) return found;
            if (PushFrame(handler) == Result::Stopped && !frameConsumed_) SkipFrameData();
        } while (handler.WantsMoreImages());
        return Result::EndOfImages;
    }

    Result PushFrame(DecodedImageHandler& handler) {
        if (handler.OnImageBegin(ImageFormat::Gif, size_)) return PushRows(handler);
        handler.OnImageEnd(Result::Stopped);
        return Result::Stopped;
    }

    Result BeginFrame() {
        if (DGifGetImageDesc(gif_) != GIF_OK) return Result::Error;
        size_ = {static_cast<uint32_t>(gif_->Image.Width), static_cast<uint32_t>(gif_->Image.Height)};
        indices_.resize(size_.width);
        pixels_.resize(size_.width * kBytesPerPixel);
        if (const ColorMapObject* map = ColorMap()) palette_ = ToPalette(*map);
        lineCounter_ = {};
        linesRead_ = 0;
        frameConsumed_ = false;
        return Result::Ok;
    }

    Result ReadRow(Row& row) override {
        if (frameConsumed_) return Result::EndOfRows;
        if (DGifGetLine(gif_, indices_.data(), gif_->Image.Width) != GIF_OK || !ColorMap()) return Result::Error;
        frameConsumed_ = ++linesRead_ >= size_.height;

        uint8_t* pixel = pixels_.data();
        for (const GifPixelType index : indices_) pixel = PutPixel(pixel, palette_[index]);
        row = {lineCounter_.Next(size_.height, gif_->Image.Interlace), pixels_};
        return Result::Ok;
    }

    const ColorMapObject* ColorMap() const { return gif_->Image.ColorMap ? gif_->Image.ColorMap : gif_->SColorMap; }

    bool SkipExtension() {
        int code = 0;
        GifByteType* block = nullptr;
        int status = DGifGetExtension(gif_, &code, &block);
        while (status == GIF_OK && block) status = DGifGetExtensionNext(gif_, &block);
        return status == GIF_OK;
    }

    // Without decompressing it. Where the file ends early, the next record fails.
    void SkipFrameData() {
        GifByteType* block = nullptr;
        while (DGifGetCodeNext(gif_, &block) == GIF_OK && block) {
        }
    }

    GifFileType* gif_ = nullptr;
    std::string_view unread_;

    Palette palette_;
    std::vector<GifPixelType> indices_;
    std::vector<uint8_t> pixels_;
    LineCounter lineCounter_;
    uint32_t linesRead_ = 0;
    bool frameConsumed_ = false;  // With the last line the library moves on to the next record by itself.
};

}  // namespace

std::unique_ptr<ImageDecoder> CreateGifDecoder() { return std::make_unique<GifImageDecoder>(); }

}  // namespace ImageLib
