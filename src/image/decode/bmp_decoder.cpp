#include <vector>

#include "image/decode/bmp_reader.hpp"
#include "image/decode/format_decoders.hpp"

namespace ImageLib {

namespace {

class BmpImageDecoder final : public ImageDecoder {
public:
    Result Open(std::string_view data) override {
        if (!reader_.Open(data)) return Result::Error;
        size_ = reader_.Size();
        return Result::Ok;
    }

private:
    // A file that ends among its rows is no failure: only the handler learns of it.
    Result PushImages(DecodedImageHandler& handler) override {
        if (!handler.OnImageBegin(ImageFormat::Gif, size_)) {
            handler.OnImageEnd(Result::Stopped);
            return Result::Stopped;
        }
        pixels_.resize(size_.width * kBytesPerPixel);
        rowsLeft_ = size_.height;
        return PushRows(handler) == Result::Stopped ? Result::Stopped : Result::EndOfImages;
    }

    Result ReadRow(Row& row) override {
        if (rowsLeft_ == 0) return Result::EndOfRows;
        row = {--rowsLeft_, pixels_};
        return reader_.ReadRow(pixels_) ? Result::Ok : Result::Error;
    }

    BmpReader reader_;
    std::vector<uint8_t> pixels_;
    uint32_t rowsLeft_ = 0;
};

}  // namespace

std::unique_ptr<ImageDecoder> CreateBmpDecoder() { return std::make_unique<BmpImageDecoder>(); }

}  // namespace ImageLib
