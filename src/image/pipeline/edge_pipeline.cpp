/*
 * Reduces a window's pixels to a few grey levels, removes specks and measures how sharply the
 * levels change. Each row passes through three steps in a fixed order, since each reads the newest
 * row of the step before: grey, filtered, edges. Two histories of three rows supply the neighbours
 * above and below. Rows above the window never enter them, so the window's first row meets black
 * ones.
 */
#include "image/pipeline/edge_pipeline.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace VORNSDK {

namespace {

constexpr int kMinGradient = 26;
constexpr int kOutputThreshold = 20;

// To 0, 128 or 255.
uint8_t Quantise(int level) { return static_cast<uint8_t>(std::min(255, (2 * level + 128) >> 8 << 7)); }

// Channels up to 63 become 0, up to 191 become 128, and the rest 255. The weights add up to 32765,
// and 16384 rounds the shift by 15. Mixed colours still fall between the three levels: pure red
// gives 76, which is why the filtered row is quantised again.
uint8_t QuantisedGrey(const uint8_t* pixel) {
    const int weighted = 9794 * Quantise(pixel[0]) + 19235 * Quantise(pixel[1]) + 3736 * Quantise(pixel[2]);
    return static_cast<uint8_t>((weighted + 16384) >> 15);
}

// The last three rows of a stage. Those before the first are black.
struct RowHistory {
    explicit RowHistory(size_t length) : newest(length), middle(length), oldest(length) {}

    // Makes `newest` free for the next row.
    void Advance() {
        // Only buffers are exchanged, so `newest` now holds the former oldest row and must be
        // overwritten completely.
        std::swap(oldest, middle);
        std::swap(middle, newest);
    }

    std::vector<uint8_t> newest;
    std::vector<uint8_t> middle;
    std::vector<uint8_t> oldest;
};

// The middle row's pixel, unless it stands out from all eight neighbours: then the nearest of their levels.
int Despeckled(const uint8_t* above, const uint8_t* middle, const uint8_t* below) {
    const int highest = std::max({above[-1], above[0], above[1], middle[-1], middle[1], below[-1], below[0], below[1]});
    const int lowest = std::min({above[-1], above[0], above[1], middle[-1], middle[1], below[-1], below[0], below[1]});
    int level = *middle;
    // Among neighbours of 128, the bounds are 152 and 104: a 255 or a 76 becomes 128.
    if (level > 19 * highest / 16) level = highest;
    if (level < 13 * lowest / 16) level = lowest;
    return level;
}

class EdgePipeline final : public RowPipeline {
public:
    explicit EdgePipeline(const Window& window)
        : RowPipeline(window), grey_(window.length), filtered_(window.length), edges_(window.length) {}

private:
    std::span<const uint8_t> Process(uint32_t number, std::span<uint8_t> row) override {
        if (number < window_.topRow) return {};
        AddGreyRow(WindowOf(row));
        AddFilteredRow();
        FindEdges();
        // The view is of a member that the next row overwrites.
        return edges_;
    }

    void AddGreyRow(const uint8_t* pixel) {
        grey_.Advance();
        for (uint8_t& level : grey_.newest) {
            level = QuantisedGrey(pixel);
            pixel += ImageLib::kBytesPerPixel;
        }
    }

    // It lags one row behind, except at its two ends.
    void AddFilteredRow() {
        filtered_.Advance();
        // PlaceWindow gives at least two pixels, so both ends exist. Inner pixels need a row below
        // them and so come from the middle grey row; the ends lack a side neighbour and skip the
        // despeckling.
        const size_t last = window_.length - 1;
        for (size_t x = 1; x < last; ++x) {
            filtered_.newest[x] = Quantise(Despeckled(&grey_.oldest[x], &grey_.middle[x], &grey_.newest[x]));
        }
        filtered_.newest[0] = Quantise(grey_.newest[0]);
        filtered_.newest[last] = Quantise(grey_.newest[last]);
    }

    void FindEdges() {
        const std::vector<uint8_t>& row = filtered_.newest;
        const size_t last = window_.length - 1;
        for (size_t x = 1; x < last; ++x) {
            // Both differences span two pixels, across and down. As levels are 0, 128 or 255, a
            // result other than 0 lies between 127 / 4 = 31 and 510 / 4 = 127.
            const int gradient = (std::abs(row[x + 1] - row[x - 1]) + std::abs(row[x] - filtered_.oldest[x])) / 4;
            edges_[x] = gradient < kMinGradient ? 0 : static_cast<uint8_t>(gradient);
        }
        // The last pixel has no right neighbour, so only the step from its left one counts,
        // undivided. The first pixel is never written and stays 0.
        const auto lastStep = static_cast<uint8_t>(row[last] - row[last - 1]);
        edges_[last] = lastStep < kOutputThreshold ? 0 : lastStep;
    }

    RowHistory grey_;
    RowHistory filtered_;
    std::vector<uint8_t> edges_;
};

}  // namespace

std::unique_ptr<RowPipeline> CreateEdgePipeline(ImageLib::ImageSize frame, const ImageParameters& parameters) {
    const std::optional<Window> window = PlaceWindow(frame, parameters.window, MarginArithmetic::Wide);
    return window ? std::make_unique<EdgePipeline>(*window) : nullptr;
}

}  // namespace VORNSDK
