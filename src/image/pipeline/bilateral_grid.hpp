#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "settings/ext/image_parameters.hpp"

namespace VORNSDK {

// Estimates how common each grey level is around each pixel, on a coarse grid over column, row and level. Only the last
// few rows of cells are kept, so the estimate is for the row that was added Depth() - 1 rows ago.
//
// Cells are floats and sums are made in double. Fingerprints depend on both.
class BilateralGrid {
public:
    // The pixel rows that three rows of cells span, counted in 8 bits.
    static uint32_t Depth(const BilateralParameters& parameters) { return 3 * parameters.sigmaY % 256; }

    // The constructor needs this to hold.
    static bool IsFeasible(size_t length, const BilateralParameters& parameters);

    BilateralGrid(size_t length, const BilateralParameters& parameters);

    void AddRow(std::span<const uint8_t> grey);

    // Writes 255 for each pixel whose density lies between the two bounds, else 0. Needs Depth() rows before it.
    void MarkPixels(std::span<const uint8_t> grey, std::span<uint8_t> marks);

private:
    // One row of cells, column by column, with a border of one cell on each side.
    using Plane = std::vector<float>;

    // A position between two cells of a plane, along one axis.
    struct Between {
        uint32_t lower;  // Offsets into the plane.
        uint32_t upper;
        double fraction;
    };

    static Between Locate(float coordinate, size_t cells, size_t stride);
    void PlaceColumns(size_t length);
    void PlaceLevels();
    void Splat(std::span<const uint8_t> grey);
    void BlurCellRow();
    void CompleteCellRow();
    void BlendLayers();

    template <class Visit>
    void ForEachInnerCell(Visit visit) const;

    const BilateralParameters parameters_;
    const size_t columns_;
    const size_t bins_;
    uint32_t rowCount_ = 0;

    std::array<uint16_t, 256> binOfLevel_;
    std::array<Between, 256> levelPositions_;
    std::vector<Between> columnPositions_;

    Plane accumulating_;
    Plane scratch_;
    Plane newest_;
    Plane middle_;
    Plane oldest_;
    Plane earlierLayer_;  // The two smoothed cell rows between which the pixel row lies.
    Plane laterLayer_;
    std::vector<double> blended_;
};

}  // namespace VORNSDK
