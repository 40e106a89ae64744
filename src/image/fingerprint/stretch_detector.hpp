#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "settings/ext/image_parameters.hpp"

namespace VORNSDK {

// Reads the rows of a pipeline as one stream, and notes where it finds stretches: runs of a given length that differ
// from the marker byte on both their sides. After each it skips ahead and takes the byte there as the next marker.
class CDAlgo {
public:
    explicit CDAlgo(const StretchParameters& parameters) : parameters_(parameters), searchStart_(parameters.offset) {}

    uint32_t Id() const { return parameters_.id; }

    // The limit on stretches is applied between rows, so the row that reaches it may exceed it.
    void Scan(std::span<const uint8_t> row);

    // The fingerprints; none when there are too few stretches.
    std::vector<std::string> Emit() const;

private:
    struct Stretch {
        uint32_t end;  // The position of the marker that closed it.
        uint32_t run;
    };

    void Take(uint8_t byte, uint64_t position);

    StretchParameters parameters_;
    uint64_t rowStart_ = 0;
    uint64_t searchStart_;
    uint8_t marker_ = 0;
    uint32_t run_ = 0;  // 0 among marker bytes.
    std::vector<Stretch> stretches_;
};

}  // namespace VORNSDK
