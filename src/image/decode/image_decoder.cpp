#include "image/decode/image_decoder.hpp"

#include <utility>

namespace ImageLib {

Result ImageDecoder::Decode(std::string_view data, DecodedImageHandler& handler) {
    const Result opened = Open(data);
    return opened == Result::Ok ? PushImages(handler) : opened;
}

Result ImageDecoder::NextImage() { return std::exchange(imageTaken_, true) ? Result::EndOfImages : Result::Ok; }

Result ImageDecoder::PushRows(DecodedImageHandler& handler) {
    Result result = Result::Ok;
    while (result == Result::Ok) {
        Row row;
        result = ReadRow(row);
        if (result == Result::Ok && !handler.OnRow(row)) result = Result::Stopped;
    }
    handler.OnImageEnd(result);
    return result;
}

}  // namespace ImageLib
