#pragma once

#include <string_view>

#include "image/decode/decoded_image_handler.hpp"

namespace ImageLib {

// Reads one file from memory, holding one row at a time. A decoder serves either one Decode or one Open, and the data
// must outlive it. Bad data gives Result::Error; nothing is ever printed.
class ImageDecoder {
public:
    ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    virtual ~ImageDecoder() = default;

    // Hands the whole file to the handler.
    Result Decode(std::string_view data, DecodedImageHandler& handler);

    // Reads the header. Size() is known once this and then NextImage have given Ok.
    virtual Result Open(std::string_view data) = 0;
    virtual Result NextImage();
    ImageSize Size() const { return size_; }

protected:
    virtual Result PushImages(DecodedImageHandler& handler) = 0;
    virtual Result ReadRow(Row& row) = 0;

    // Hands over the rows of the current image and then its end, whose reason it returns.
    Result PushRows(DecodedImageHandler& handler);

    ImageSize size_;

private:
    bool imageTaken_ = false;
};

}  // namespace ImageLib
