/*
 * Builds a histogram of grey levels for each coarse cell of the picture, smooths it over
 * neighbouring cells and levels, and reads it back at each pixel. AddRow collects pixel rows into
 * a row of cells. When that is full, CompleteCellRow blurs it and combines it with the two before
 * it into a layer. MarkPixels interpolates between the last two layers, so it has to follow the
 * AddRow call for the newest row.
 */
#include "image/pipeline/bilateral_grid.hpp"

#include <algorithm>
#include <utility>

namespace VORNSDK {

namespace {

// The default parameters need 360.
constexpr size_t kMaxCellsPerPlane = 1 << 20;

constexpr size_t kBorderCells = 2;
constexpr uint32_t kMaxLevel = 255;

// Positions 0 to 255 in cells of 16 need 255 / 16 + 1 = 16 cells, and 18 with the borders.
size_t CellsUpTo(size_t lastPosition, uint32_t cellSize) { return lastPosition / cellSize + 1 + kBorderCells; }

// In cells, from the border cell on.
float Coordinate(size_t position, uint32_t cellSize) {
    // A cell's value belongs to its centre, hence the half: with cells of 16, position 24 is the
    // middle of the second cell and gives 2. Position 0 would give 0.5, in the border, and is
    // raised to 1.
    return std::max(1.0F, static_cast<float>(1 + (static_cast<double>(position) / cellSize - 0.5)));
}

// The weights add up to 1, so an even area keeps its value.
float BlurInSpace(double before, double centre, double after) {
    return static_cast<float>(0.4286 * centre + 0.2857 * (before + after));
}

// These weights add up to 2.3332, not 1: a lone 1 stays 1 in its own bin and adds 0.6666 to each
// neighbour. The density bounds are compared on this scale.
float BlurInLevel(double before, double centre, double after) {
    return static_cast<float>(0.6666 * (before + after) + centre);
}

double Blend(double lower, double upper, double fraction) { return (1 - fraction) * lower + fraction * upper; }

}  // namespace

// The length must be at least 1, since 0 - 1 would wrap. A sigmaY of 0, by which AddRow would
// divide, makes Depth 0 and is refused too.
bool BilateralGrid::IsFeasible(size_t length, const BilateralParameters& parameters) {
    if (parameters.sigmaX == 0 || parameters.sigmaR == 0 || Depth(parameters) == 0) return false;
    return CellsUpTo(length - 1, parameters.sigmaX) * CellsUpTo(kMaxLevel, parameters.sigmaR) <= kMaxCellsPerPlane;
}

BilateralGrid::BilateralGrid(size_t length, const BilateralParameters& parameters)
    : parameters_(parameters),
      columns_(CellsUpTo(length - 1, parameters.sigmaX)),
      bins_(CellsUpTo(kMaxLevel, parameters.sigmaR)),
      blended_(columns_ * bins_) {
    // Resizing fills with zeros, which the first cell rows rely on.
    for (Plane* plane : {&accumulating_, &scratch_, &newest_, &middle_, &oldest_, &earlierLayer_, &laterLayer_}) {
        plane->resize(columns_ * bins_);
    }
    PlaceColumns(length);
    PlaceLevels();
}

void BilateralGrid::PlaceColumns(size_t length) {
    columnPositions_.reserve(length);
    for (size_t x = 0; x < length; ++x) {
        // With 112 pixels in cells of 16 there are 9 columns, and pixel 111 comes to 7.4375. It is
        // held at 7, the last inner column, so that no border is blended in.
        const float coordinate = std::min(Coordinate(x, parameters_.sigmaX), static_cast<float>(columns_ - 2));
        columnPositions_.push_back(Locate(coordinate, columns_, bins_));
    }
}

void BilateralGrid::PlaceLevels() {
    for (uint32_t level = 0; level <= kMaxLevel; ++level) {
        binOfLevel_[level] = static_cast<uint16_t>(level / parameters_.sigmaR + 1);
        float coordinate = Coordinate(level, parameters_.sigmaR);
        // The bound of the columns, not of the bins: the fingerprints that the Center knows were made so.
        if (coordinate > static_cast<float>(bins_ - 2)) coordinate = static_cast<float>(columns_ - 2);
        levelPositions_[level] = Locate(coordinate, bins_, 1);
    }
}

// Offsets are already multiplied by the stride, so a column's and a bin's can simply be added. The
// clamps matter for levels that take the column bound: at 38 with 18 bins, both ends are cell 17,
// and the fraction of 21 cancels out.
BilateralGrid::Between BilateralGrid::Locate(float coordinate, size_t cells, size_t stride) {
    const size_t lower = std::min(static_cast<size_t>(coordinate), cells - 1);
    const size_t upper = std::min(lower + 1, cells - 1);
    return {static_cast<uint32_t>(lower * stride), static_cast<uint32_t>(upper * stride),
            coordinate - static_cast<float>(lower)};
}

// Leaving out the border lets a visitor read the cells one bin or one column away without a check.
template <class Visit>
void BilateralGrid::ForEachInnerCell(Visit visit) const {
    for (size_t column = 1; column + 1 < columns_; ++column) {
        for (size_t bin = 1; bin + 1 < bins_; ++bin) visit(column * bins_ + bin);
    }
}

void BilateralGrid::AddRow(std::span<const uint8_t> grey) {
    Splat(grey);
    if (++rowCount_ % parameters_.sigmaY == 0) CompleteCellRow();
    // With a sigmaY of 4, row 12 completes the third cell row and the first usable layer. Both
    // layers are made equal, so rows 12 to 15 do not blend with one built from too few rows.
    if (rowCount_ == Depth(parameters_)) earlierLayer_ = laterLayer_;
}

// The pixels of a cell weigh 1 together, also in a narrower last column.
void BilateralGrid::Splat(std::span<const uint8_t> grey) {
    // Starts behind the border column. The row must not be longer than the length given to the
    // constructor, or the cells run out.
    for (float* column = &accumulating_[bins_]; !grey.empty(); column += bins_) {
        const size_t width = std::min<size_t>(parameters_.sigmaX, grey.size());
        // With a sigmaX of 16 and a sigmaY of 4, a pixel weighs 1/64, but 1/16 in a last column 4
        // pixels wide.
        const auto weight = static_cast<float>(1 / (static_cast<double>(width) * parameters_.sigmaY));
        for (const uint8_t level : grey.first(width)) column[binOfLevel_[level]] += weight;
        grey = grey.subspan(width);
    }
}

// Across columns and then across bins, each time with the border repeating its neighbour.
void BilateralGrid::BlurCellRow() {
    Plane& cells = accumulating_;
    std::copy_n(&cells[bins_], bins_, &cells[0]);
    std::copy_n(&cells[(columns_ - 2) * bins_], bins_, &cells[(columns_ - 1) * bins_]);
    ForEachInnerCell([&](size_t i) { scratch_[i] = BlurInSpace(cells[i - bins_], cells[i], cells[i + bins_]); });

    for (size_t first = 0; first < scratch_.size(); first += bins_) {
        scratch_[first] = scratch_[first + 1];
        scratch_[first + bins_ - 1] = scratch_[first + bins_ - 2];
    }
    // Reads the scratch plane and writes back, so no cell is blurred from one that is already
    // done.
    ForEachInnerCell([&](size_t i) { cells[i] = BlurInLevel(scratch_[i - 1], scratch_[i], scratch_[i + 1]); });
}

void BilateralGrid::CompleteCellRow() {
    BlurCellRow();
    // The order matters: each plane moves one place back, and the buffer of the oldest comes round
    // to accumulate the next row. It still holds old cells, hence the fill.
    std::swap(oldest_, middle_);
    std::swap(middle_, newest_);
    std::swap(newest_, accumulating_);
    std::ranges::fill(accumulating_, 0.0F);

    // The former later layer becomes the earlier one, and its partner's buffer is overwritten.
    std::swap(earlierLayer_, laterLayer_);
    ForEachInnerCell([&](size_t i) { laterLayer_[i] = BlurInSpace(newest_[i], middle_[i], oldest_[i]); });
}

// The whole row shares its position between the layers, so that axis of the interpolation is done once for each cell.
void BilateralGrid::BlendLayers() {
    // With a sigmaY of 4 and a Depth of 12, row count 15 gives 3, a fraction of 0.75. Fewer rows
    // than Depth would wrap the subtraction.
    const uint32_t rowInCell = (rowCount_ - Depth(parameters_)) % parameters_.sigmaY;
    const auto fraction = static_cast<float>(static_cast<double>(rowInCell) / parameters_.sigmaY);
    ForEachInnerCell([&](size_t i) { blended_[i] = Blend(earlierLayer_[i], laterLayer_[i], fraction); });
}

void BilateralGrid::MarkPixels(std::span<const uint8_t> grey, std::span<uint8_t> marks) {
    BlendLayers();
    const auto low = static_cast<float>(parameters_.dLow);
    const auto high = static_cast<float>(parameters_.dHigh);
    const double* const cells = blended_.data();
    const Between* const columns = columnPositions_.data();
    for (size_t x = 0; x < grey.size(); ++x) {
        const Between& bin = levelPositions_[grey[x]];
        const auto densityIn = [&](const double* column) {
            return Blend(column[bin.lower], column[bin.upper], bin.fraction);
        };
        // Interpolates over levels in two columns, then between the columns. The density is
        // narrowed to float before the comparison, and one equal to either bound gives 0.
        const auto density = static_cast<float>(
            Blend(densityIn(cells + columns[x].lower), densityIn(cells + columns[x].upper), columns[x].fraction));
        marks[x] = low < density && density < high ? 255 : 0;
    }
}

}  // namespace VORNSDK
