/*
 * Builds the colour tables that stand in where a BMP's own palette is short. StandardPalette picks
 * by depth: black and white for 1, sixteen colours for 4, and the full 256 for any other value.
 * The larger two start from cube corners and then overwrite some entries, so the order of the
 * writes matters.
 */
#include "image/decode/palette.hpp"

#include <algorithm>
#include <iterator>

namespace ImageLib {

namespace {

constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kSilver = {192, 192, 192};

// The reserved colours of the 8-bit palette: from entry 7 on, and at its end.
constexpr Rgb kLowReserved[] = {kSilver, {192, 220, 192}, {166, 202, 240}};
constexpr Rgb kHighReserved[] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                 {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, kWhite};

// The eight corners of a colour cube.
void PutCorners(Rgb* entries, uint8_t level) {
    const auto channel = [level](unsigned bit) { return bit ? level : uint8_t{0}; };
    for (unsigned i = 0; i < 8; ++i) entries[i] = {channel(i & 1), channel(i & 2), channel(i & 4)};
}

// The bright cube's corner 0 would be a second black at entry 8, so silver replaces it after
// PutCorners. Entries 16 to 255 stay black.
Palette SixteenColors() {
    Palette palette;
    PutCorners(&palette[0], 128);
    PutCorners(&palette[8], 255);
    palette[8] = kSilver;
    return palette;
}

Palette AllColors() {
    Palette palette;
    for (unsigned i = 0; i < palette.size(); ++i) {
        // Red changes fastest, then green, then blue: entry 100 is {128, 128, 64}.
        palette[i] = {static_cast<uint8_t>(i % 8 * 32), static_cast<uint8_t>(i / 8 % 8 * 32),
                      static_cast<uint8_t>(i / 64 * 64)};
    }
    PutCorners(&palette[0], 128);
    // Must follow PutCorners, whose grey at entry 7 gives way to silver; the same grey returns at
    // entry 248 with the high colours.
    std::ranges::copy(kLowReserved, &palette[7]);
    std::ranges::copy(kHighReserved, palette.end() - std::size(kHighReserved));
    return palette;
}

}  // namespace

Palette StandardPalette(unsigned depth) {
    if (depth == 1) return {Rgb{}, kWhite};
    return depth == 4 ? SixteenColors() : AllColors();
}

}  // namespace ImageLib
