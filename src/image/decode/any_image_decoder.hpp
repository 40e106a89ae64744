#pragma once

#include <memory>
#include <string_view>

#include "image/decode/image_decoder.hpp"

namespace ImageLib {

// By the first eight bytes.
ImageFormat SniffImageFormat(std::string_view data);

// Nothing for TooShort and Unknown.
std::unique_ptr<ImageDecoder> CreateDecoder(ImageFormat format);

// Decodes a file of any of the four formats.
class AnyImageDecoder {
public:
    explicit AnyImageDecoder(DecodedImageHandler& handler) : handler_(handler) {}

    // A lack of memory is an Error like any other.
    Result Decode(std::string_view data);

private:
    DecodedImageHandler& handler_;
};

}  // namespace ImageLib
