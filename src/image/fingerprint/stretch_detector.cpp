/*
 * Searches a byte stream for runs enclosed by a marker byte and turns their positions and lengths
 * into fingerprints. Scan feeds Take byte by byte and carries marker, run and position over from
 * row to row, so a stretch may span rows.
 */
#include "image/fingerprint/stretch_detector.hpp"

#include <algorithm>

#include "image/fingerprint/tolerance_variants.hpp"

namespace VORNSDK {

void CDAlgo::Scan(std::span<const uint8_t> row) {
    if (stretches_.size() >= parameters_.maxSamples) return;
    const uint64_t rowEnd = rowStart_ + row.size();
    // searchStart_ moves when Take closes a stretch, so the loop jumps over the skipped bytes, or
    // over whole rows.
    for (uint64_t at = std::max(rowStart_, searchStart_); at < rowEnd; at = std::max(at + 1, searchStart_)) {
        Take(row[at - rowStart_], at);
    }
    rowStart_ = rowEnd;
}

void CDAlgo::Take(uint8_t byte, uint64_t position) {
    if (position == searchStart_) {
        marker_ = byte;
    } else if (byte == marker_) {
        // With lengths 2 to 4 allowed, the bytes 7 1 2 7 give a run of 2 ending at position 3. A
        // run of the wrong length is dropped and the marker stays.
        if (run_ != 0 && run_ >= parameters_.minLine && run_ <= parameters_.maxLine) {
            stretches_.push_back({static_cast<uint32_t>(position), run_});
            searchStart_ = position + 1 + parameters_.skip;
        }
        run_ = 0;
    } else if (run_ > parameters_.maxLine) {
        // The run is already too long to count, so the search starts over with this byte as
        // marker.
        marker_ = byte;
        run_ = 0;
    } else {
        ++run_;
    }
}

std::vector<std::string> CDAlgo::Emit() const {
    if (stretches_.size() < parameters_.minSamples || parameters_.denom == 0) return {};
    ToleranceVariants variants;
    for (const Stretch& stretch : stretches_) {
        const auto text = [&](uint32_t end) {
            // The two decimals are joined directly: end 1234, denom 100 and run 7 give "127".
            return std::to_string(end / parameters_.denom) + std::to_string(stretch.run);
        };
        // An end below the delta wraps around.
        variants.Add(text(stretch.end), text(stretch.end + parameters_.delta), text(stretch.end - parameters_.delta));
    }
    return variants.Digest(parameters_.maxFingerprints);
}

}  // namespace VORNSDK
