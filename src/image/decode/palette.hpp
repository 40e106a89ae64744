#pragma once

#include <array>
#include <cstdint>

namespace ImageLib {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// Has room for every index, so that none needs a check. Entries that a file leaves out are black.
using Palette = std::array<Rgb, 256>;

// Returns the place of the next pixel.
inline uint8_t* PutPixel(uint8_t* pixel, Rgb color) {
    pixel[0] = color.red;
    pixel[1] = color.green;
    pixel[2] = color.blue;
    return pixel + 3;
}

// What a BMP of 1, 4 or 8 bits shows where its own palette is short.
Palette StandardPalette(unsigned depth);

}  // namespace ImageLib
