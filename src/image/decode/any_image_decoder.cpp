#include "image/decode/any_image_decoder.hpp"

#include <new>

#include "image/decode/format_decoders.hpp"

namespace ImageLib {

namespace {

constexpr size_t kSniffedBytes = 8;

constexpr struct {
    ImageFormat format;
    std::string_view signature;
    std::unique_ptr<ImageDecoder> (*createDecoder)();
} kFormats[] = {
    {ImageFormat::Jpeg, "\xFF\xD8", CreateJpegDecoder},
    {ImageFormat::Gif, "GIF", CreateGifDecoder},
    {ImageFormat::Bmp, "BM", CreateBmpDecoder},
    {ImageFormat::Png, "\x89PNG\r\n\x1A\n", CreatePngDecoder},
};

}  // namespace

ImageFormat SniffImageFormat(std::string_view data) {
    if (data.size() < kSniffedBytes) return ImageFormat::TooShort;
    for (const auto& known : kFormats) {
        if (data.starts_with(known.signature)) return known.format;
    }
    return ImageFormat::Unknown;
}

std::unique_ptr<ImageDecoder> CreateDecoder(ImageFormat format) {
    for (const auto& known : kFormats) {
        if (known.format == format) return known.createDecoder();
    }
    return nullptr;
}

Result AnyImageDecoder::Decode(std::string_view data) {
    const ImageFormat format = SniffImageFormat(data);
    if (format == ImageFormat::TooShort) return Result::TooShort;
    if (format == ImageFormat::Unknown) return Result::UnknownFormat;
    try {
        return CreateDecoder(format)->Decode(data, handler_);
    } catch (const std::bad_alloc&) {
        return Result::Error;
    }
}

}  // namespace ImageLib
