#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "image/decode/decoded_image_handler.hpp"
#include "settings/ext/image_parameters.hpp"

namespace VORNSDK {

// The part of a frame that a pipeline looks at. Rows count from 0, in the order in which the decoder delivers them.
struct Window {
    size_t left = 0;
    size_t length = 0;
    uint32_t topRow = 0;
    uint32_t lastRow = 0;

    bool operator==(const Window&) const = default;
};

// The bilateral pipeline works out its side margins in 16 bits, which narrows them from 3277 pixels on.
enum class MarginArithmetic { Wide, SixteenBits };

// Nothing unless the window lies within the rows and is at least two pixels wide.
std::optional<Window> PlaceWindow(ImageLib::ImageSize frame, const ImageWindow& settings, MarginArithmetic arithmetic);

}  // namespace VORNSDK
