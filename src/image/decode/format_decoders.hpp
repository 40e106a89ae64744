#pragma once

#include <memory>

#include "image/decode/image_decoder.hpp"

// The classes stay in their source files, and with them the headers of their libraries.
namespace ImageLib {

std::unique_ptr<ImageDecoder> CreateBmpDecoder();
std::unique_ptr<ImageDecoder> CreateGifDecoder();
std::unique_ptr<ImageDecoder> CreateJpegDecoder();
std::unique_ptr<ImageDecoder> CreatePngDecoder();

}  // namespace ImageLib
