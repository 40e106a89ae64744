#pragma once

#include <cstdint>
#include <span>

#include "image/pipeline/window.hpp"

namespace VORNSDK {

// Turns the RGB rows of one frame into rows of one byte for each pixel of a window.
class RowPipeline {
public:
    RowPipeline(const RowPipeline&) = delete;
    virtual ~RowPipeline() = default;

    // Takes the frame's next row, which it may overwrite. The result is empty outside the window, and lasts as long as
    // the row does, or until the next call.
    std::span<const uint8_t> ProcessRow(std::span<uint8_t> row) {
        const uint32_t number = rowCount_++;
        finished_ = number > window_.lastRow && number >= window_.topRow;
        return finished_ ? std::span<const uint8_t>() : Process(number, row);
    }

    // True once a row has come from beyond the window.
    bool IsFinished() const { return finished_; }

protected:
    explicit RowPipeline(const Window& window) : window_(window) {}

    // Also gets the rows before the window.
    virtual std::span<const uint8_t> Process(uint32_t number, std::span<uint8_t> row) = 0;

    const uint8_t* WindowOf(std::span<const uint8_t> row) const {
        return &row[window_.left * ImageLib::kBytesPerPixel];
    }

    const Window window_;

private:
    uint32_t rowCount_ = 0;
    bool finished_ = false;
};

}  // namespace VORNSDK
