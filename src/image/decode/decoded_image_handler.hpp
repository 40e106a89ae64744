#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ImageLib {

enum class Result {
    Ok = 0,
    UnknownFormat = 1,
    Error = 2,
    Stopped = 3,  // By the handler.
    EndOfRows = 4,
    EndOfImages = 5,
    TooShort = 6,
};

enum class ImageFormat { TooShort = 0, Unknown = 1, Jpeg = 2, Gif = 3, Bmp = 4, Png = 5 };

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const ImageSize&) const = default;
};

inline constexpr size_t kBytesPerPixel = 3;

// Red, green and blue for each pixel. The bytes are the decoder's and last until its next row; they may be overwritten.
//
// Each format numbers its rows in its own way: JPEG from 0, PNG and GIF from 1, BMP from the height downwards. The
// handler drops rows by their number, so fingerprints depend on it.
struct Row {
    uint32_t index = 0;
    std::span<uint8_t> pixels;
};

// Is given the images of a file, one row at a time.
class DecodedImageHandler {
public:
    virtual ~DecodedImageHandler() = default;

    // False refuses the image. A BMP is announced as ImageFormat::Gif.
    virtual bool OnImageBegin(ImageFormat /*format*/, ImageSize size) { return size.width != 0 && size.height != 0; }
    // False stops the image.
    virtual bool OnRow(const Row& row) = 0;
    // GIF and BMP also end an image that was refused.
    virtual void OnImageEnd(Result /*result*/) {}

    // Asked after each frame of an animation.
    virtual bool WantsMoreImages() const { return true; }
};

}  // namespace ImageLib
