#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "image/decode/decoded_image_handler.hpp"
#include "image/decode/palette.hpp"

namespace ImageLib {

// Reads uncompressed bottom-up bitmaps of 1, 4, 8, 16, 24 and 32 bits.
class BmpReader {
public:
    // Reads up to the first pixel. False for any other kind of file, and for one that ends before.
    [[nodiscard]] bool Open(std::string_view data);
    ImageSize Size() const { return size_; }

    // Converts the next row of the file, which starts at the bottom of the picture. False when the data ends.
    [[nodiscard]] bool ReadRow(std::span<uint8_t> pixels);

private:
    // One colour's share of a 16-bit pixel. Its five highest bits count.
    class ColorMask {
    public:
        explicit ColorMask(uint16_t mask);
        uint8_t Extract(uint16_t pixel) const { return static_cast<uint8_t>((pixel & mask_) >> shift_ << 3); }

    private:
        uint16_t mask_;
        int shift_;
    };

    std::optional<std::string_view> Take(size_t count);
    bool Skip(int64_t count);
    bool ReadPalette(int64_t bytesBeforePixels);
    bool ReadMasks(int64_t bytesBeforePixels);

    void ConvertIndexed(std::string_view line, uint8_t* pixel) const;
    void ConvertMasked(std::string_view line, uint8_t* pixel) const;
    void ConvertTrueColor(std::string_view line, uint8_t* pixel) const;

    std::string_view unread_;
    ImageSize size_;
    unsigned depth_ = 0;
    Palette palette_;
    ColorMask red_{0x7C00};
    ColorMask green_{0x03E0};
    ColorMask blue_{0x001F};
};

}  // namespace ImageLib
