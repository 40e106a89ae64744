#include <gmock/gmock.h>

#include "image/decode/any_image_decoder.hpp"

namespace ImageLib {
namespace {

using namespace std::string_literals;

// Says whether the first row of a file was decoded, and stops there.
struct FirstRow : DecodedImageHandler {
    bool OnRow(const Row&) override {
        decoded = true;
        return false;
    }

    bool decoded = false;
};

std::string Big16(uint16_t value) { return {static_cast<char>(value >> 8), static_cast<char>(value)}; }

// A grey progressive JPEG of one scan that holds no data. The library buffers the coefficients of the whole image
// before it gives a row: 128 bytes for each block of 8 by 8 pixels.
std::string EmptyProgressiveGrey(uint16_t width, uint16_t height) {
    std::string file = "\xFF\xD8\xFF\xDB\0\x43\0"s + std::string(64, '\1');
    file += "\xFF\xC4\0\x14\0\1"s + std::string(16, '\0');
    file += "\xFF\xC2\0\x0B\x08"s + Big16(height) + Big16(width) + "\1\1\x11\0"s;
    return file + "\xFF\xDA\0\x08\1\1\0\0\0\0"s + "\xFF\xD9";
}

TEST(JpegMemoryBound, DecodesAProgressiveImageThatItCanBufferIn64MiBAndNoLarger) {
    constexpr uint16_t kWidth = 8192;  // 1,024 blocks a row of blocks: 128 KiB
    const struct {
        uint16_t height;
        bool decodes;
    } cases[] = {
        {508 * 8, true},   // 63.5 MiB of coefficients
        {516 * 8, false},  // 64.5 MiB
    };
    for (const auto& c : cases) {
        FirstRow firstRow;
        AnyImageDecoder(firstRow).Decode(EmptyProgressiveGrey(kWidth, c.height));
        EXPECT_EQ(firstRow.decoded, c.decodes) << kWidth << " by " << c.height;
    }
}

}  // namespace
}  // namespace ImageLib
