#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "settings/ext/image_parameters.hpp"

// What can be told from a frame's row profile: the sum of the bytes of each row that a pipeline has produced.
namespace VORNSDK {

using RowProfile = std::span<const uint32_t>;

// The strength of each line of text, relative to the strongest row. Empty when there are too few lines.
std::vector<uint8_t> ProfilePeaks(RowProfile profile, const TextLineParameters& parameters);

// By order, from 0 to the last record's and at most to 9: a hundred times the root of the central moment, or 0 where
// no record asks for it. A blank profile gives NaN.
std::vector<double> ProfileMoments(RowProfile profile, std::span<const MomentRecord> records);

// True when the profile repeats at regular distances, as lines of text do.
bool IsTextProfile(RowProfile profile, const TextTestParameters& parameters);

}  // namespace VORNSDK
