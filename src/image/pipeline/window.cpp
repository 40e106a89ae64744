/*
 * Turns crop percentages and size limits into the pixel window of a frame, or refuses them.
 */
#include "image/pipeline/window.hpp"

#include <algorithm>

namespace VORNSDK {

namespace {

constexpr uint32_t kPercent = 100;
constexpr size_t kMinLength = 2;

// Sizes and positions are 16-bit numbers wherever fingerprints are made, so larger ones wrap.
uint32_t Low16(uint32_t value) { return value & 0xFFFF; }

}  // namespace

std::optional<Window> PlaceWindow(ImageLib::ImageSize frame, const ImageWindow& settings, MarginArithmetic arithmetic) {
    const uint32_t width = Low16(frame.width);
    const uint32_t height = Low16(frame.height);
    const uint32_t maxRows = Low16(settings.height);
    const uint32_t largestCrop =
        std::max({settings.cropLeft, settings.cropRight, settings.cropTop, settings.cropBottom});
    // Crops of at most 100 keep the subtraction from kPercent below from wrapping.
    if (largestCrop > kPercent || maxRows == 0) return std::nullopt;

    uint32_t margins = (settings.cropLeft + settings.cropRight) * width;
    // At a width of 4000 with 10 percent off each side, 80000 becomes 14464, a margin of 144
    // instead of 800.
    if (arithmetic == MarginArithmetic::SixteenBits) margins = Low16(margins);

    Window window;
    window.left = width * settings.cropLeft / kPercent;
    window.length = std::min(Low16(width - margins / kPercent), Low16(settings.width));
    window.topRow = height * settings.cropTop / kPercent;
    // Inclusive: 1000 rows, 10 percent off both ends and at most 500 rows give 100 to 599.
    window.lastRow = std::min(height * (kPercent - settings.cropBottom) / kPercent, window.topRow + maxRows - 1);
    // Compared with the unwrapped width, which is what a row really holds.
    if (window.length < kMinLength || window.left + window.length > frame.width) return std::nullopt;
    return window;
}

}  // namespace VORNSDK
