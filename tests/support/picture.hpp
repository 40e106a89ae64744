#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Pictures, and writers of image files that owe nothing to the libraries that read them.
namespace test {

inline constexpr std::array<uint8_t, 3> kPictureColors[] = {{250, 250, 245}, {10, 10, 20},    {200, 30, 30},
                                                            {30, 60, 190},   {130, 130, 130}, {225, 215, 160},
                                                            {60, 140, 70},   {255, 255, 255}};

// Rows of indices into kPictureColors, from the top.
struct Picture {
    uint32_t width = 0;
    std::vector<std::string> rows;

    std::string RgbRow(size_t y) const;
};

// Lines of coloured blots on paper of two shades, always the same. Tests pin its fingerprints.
Picture TextPicture(uint32_t width, uint32_t height);

enum class Interlaced : bool { No, Yes };

struct BmpHeader {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t depth = 24;
    uint32_t compression = 0;
    uint32_t pixelOffset = 54;
};

std::string BmpFile(const BmpHeader& header, std::string_view rest);
std::string EncodeBmp(const Picture& picture);

struct PngHeader {
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t depth = 8;
    uint8_t colorType = 2;
    Interlaced interlaced = Interlaced::No;
};

std::string PngChunk(std::string_view type, std::string_view content);
// `chunks` go before the pixels. The scanlines come without their filter byte.
std::string PngFile(const PngHeader& header, const std::vector<std::string>& scanlines, std::string_view chunks = {});
std::string EncodePng(const Picture& picture, Interlaced interlaced = Interlaced::No);

std::string GifFrame(const Picture& picture, Interlaced interlaced = Interlaced::No);
std::string GifFile(std::string_view records);
inline std::string EncodeGif(const Picture& picture) { return GifFile(GifFrame(picture)); }

}  // namespace test
