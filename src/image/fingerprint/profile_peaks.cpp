#include <algorithm>
#include <numeric>

#include "image/fingerprint/row_profile.hpp"

namespace VORNSDK {

namespace {

// To 0..256, rounded.
std::vector<uint32_t> Normalise(RowProfile profile) {
    std::vector<uint32_t> values(profile.begin(), profile.end());
    const uint64_t largest = values.empty() ? 0 : std::ranges::max(values);
    if (largest == 0) return values;
    for (uint32_t& value : values) value = static_cast<uint32_t>((512 * uint64_t{value} + largest) / (2 * largest));
    return values;
}

// `rows` holds one row more than the run, and the result wraps at 256. Fingerprints depend on both.
uint8_t LineStrength(std::span<const uint32_t> rows, uint32_t run) {
    const auto sum = static_cast<uint16_t>(std::accumulate(rows.begin(), rows.end(), 0U));
    return static_cast<uint8_t>((2 * sum + run) / (2 * run));
}

// A line is reported as soon as it is high enough. The next one can only begin after an empty row, and so can the
// first.
std::vector<uint8_t> PeakFinder(std::span<const uint32_t> values, const TextLineParameters& parameters) {
    const auto threshold = static_cast<uint16_t>(parameters.emptyLineThreshold);
    const auto lineHeight = static_cast<uint16_t>(parameters.numPixLines);
    const auto maxLines = static_cast<uint16_t>(parameters.maxTextLines);
    if (lineHeight == 0) return {};

    std::vector<uint8_t> lines;
    bool waiting = true;
    uint32_t run = 0;
    uint32_t dips = 0;
    for (size_t i = 0; i < values.size() && lines.size() < maxLines; ++i) {
        const bool filled = values[i] > threshold;
        if (waiting) {
            run = dips = 0;
            waiting = filled;
        } else if (!filled) {
            if (++dips > 1) run = 0;
        } else if (++run == lineHeight) {
            lines.push_back(LineStrength(values.subspan(i - run, run + 1), run));
            waiting = true;
        }
    }
    return lines;
}

}  // namespace

std::vector<uint8_t> ProfilePeaks(RowProfile profile, const TextLineParameters& parameters) {
    std::vector<uint8_t> lines = PeakFinder(Normalise(profile), parameters);
    if (lines.size() < static_cast<uint16_t>(parameters.minTextLines)) lines.clear();
    return lines;
}

}  // namespace VORNSDK
