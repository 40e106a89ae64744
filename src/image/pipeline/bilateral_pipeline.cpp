#include "image/pipeline/bilateral_pipeline.hpp"

#include <algorithm>
#include <vector>

#include "image/pipeline/bilateral_grid.hpp"

namespace VORNSDK {

namespace {

void ConvertToGrey(const uint8_t* pixel, std::span<uint8_t> grey) {
    for (uint8_t& level : grey) {
        level = static_cast<uint8_t>((3U * pixel[0] + 6U * pixel[1] + pixel[2]) / 10);
        pixel += ImageLib::kBytesPerPixel;
    }
}

class BilateralPipeline final : public RowPipeline {
public:
    BilateralPipeline(const Window& window, const BilateralParameters& parameters)
        : RowPipeline(window),
          depth_(BilateralGrid::Depth(parameters)),
          ring_(depth_ * window.length),
          grid_(window.length, parameters) {}

private:
    std::span<const uint8_t> Process(uint32_t number, std::span<uint8_t> row) override {
        if (number + depth_ <= window_.topRow) return {};
        ConvertToGrey(WindowOf(row), GreyRow(number));
        if (number < window_.topRow) return {};

        const uint32_t oldest = number + 1 - depth_;
        if (number == window_.topRow) {
            // This includes the current row, which so enters the grid twice. Fingerprints depend on it.
            for (uint32_t earlier = oldest; earlier <= number; ++earlier) grid_.AddRow(GreyRow(earlier));
        }
        grid_.AddRow(GreyRow(number));

        // An interlaced PNG does not fill its next row anew, so where the marks go shows in its fingerprints.
        const std::span<uint8_t> marks = row.first(window_.length);
        grid_.MarkPixels(GreyRow(oldest), marks);
        return marks;
    }

    std::span<uint8_t> GreyRow(uint32_t number) { return {&ring_[number % depth_ * window_.length], window_.length}; }

    const uint32_t depth_;
    std::vector<uint8_t> ring_;  // The last `depth_` rows of the window, in grey.
    BilateralGrid grid_;
};

}  // namespace

std::unique_ptr<RowPipeline> CreateBilateralPipeline(ImageLib::ImageSize frame, const ImageParameters& parameters) {
    std::optional<Window> window = PlaceWindow(frame, parameters.window, MarginArithmetic::SixteenBits);
    if (!window || !BilateralGrid::IsFeasible(window->length, parameters.bilateral)) return nullptr;
    window->topRow = std::max(window->topRow, BilateralGrid::Depth(parameters.bilateral));
    if (window->topRow >= window->lastRow) return nullptr;
    return std::make_unique<BilateralPipeline>(*window, parameters.bilateral);
}

}  // namespace VORNSDK
